# Back-end libraries opened on their first call instead of at process start.
#
# Linked the usual way, SDL, SDL_mixer, curl, GL/EGL and the text shapers bring about a hundred shared
# libraries that the dynamic loader maps and relocates before main, although a headless run uses curl
# alone and a run that only rejects a flag uses none. `lazy_library(name TARGET imported FILE lib
# [EXCEPT function...])` makes `lazy::name`: the imported target's headers, and a stub for each function
# the library exports but those named, which the game defines itself.
# A stub jumps through a table; the first call of a function opens the library (dlopen) and fills its
# entry (LazyLibraries.cpp). `engine::LibraryPreload` opens libraries early on a thread of its own.
#
# Each library also lists its dependencies, each after those it needs: the preload opens them one at a time, since
# the dynamic loader's lock is held for a whole dlopen, and a thread that starts, registers a
# thread-local destructor or looks up a symbol meanwhile waits for it.
#
# The stubs are x86-64 assembly; elsewhere, or with GAME_LAZY_LIBRARIES off, `lazy::name` links the
# library as usual. A library's variables (as opposed to functions) cannot be reached through stubs.
include_guard(GLOBAL)

if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  set(lazy_supported ON)
else()
  set(lazy_supported OFF)
endif()
option(GAME_LAZY_LIBRARIES "Open the back-end libraries on first use" ${lazy_supported})
if(GAME_LAZY_LIBRARIES AND NOT lazy_supported)
  message(FATAL_ERROR "GAME_LAZY_LIBRARIES needs Linux on x86-64")
endif()
if(GAME_LAZY_LIBRARIES)
  enable_language(ASM)
endif()

# The libraries that loading `file` brings, each after those it needs (a depth-first walk of their
# DT_NEEDED entries, paths as ldd finds them); none when ldd cannot say.
function(lazy_needed file out)
  execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${file} OUTPUT_VARIABLE dump RESULT_VARIABLE rc ERROR_QUIET)
  set(needed)
  if(rc EQUAL 0)
    string(REGEX MATCHALL "NEEDED +[^\n ]+" lines "${dump}")
    foreach(line ${lines})
      string(REGEX REPLACE "NEEDED +" "" name "${line}")
      list(APPEND needed ${name})
    endforeach()
  endif()
  set(${out} "${needed}" PARENT_SCOPE)
endfunction()

function(lazy_dependencies file out)
  execute_process(COMMAND ldd ${file} OUTPUT_VARIABLE listing RESULT_VARIABLE rc ERROR_QUIET)
  if(NOT rc EQUAL 0)
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  string(REGEX MATCHALL "[^\n\t ]+ => /[^\n ]+" lines "${listing}")
  set(known)
  foreach(line ${lines})
    string(REGEX REPLACE " => .*" "" name "${line}")
    string(REGEX REPLACE ".* => " "" path "${line}")
    set(path_${name} ${path})
    list(APPEND known ${name})
  endforeach()
  # An explicit stack: (name, state) pairs; a name is written once all it needs has been.
  set(order)
  set(seen)
  lazy_needed(${file} roots)
  set(stack)
  foreach(name ${roots})
    list(PREPEND stack "${name}:enter")
  endforeach()
  list(LENGTH stack depth)
  while(depth GREATER 0)
    list(POP_FRONT stack top)
    string(REGEX REPLACE ":[a-z]+$" "" name "${top}")
    if(top MATCHES ":leave$")
      list(APPEND order ${name})
    elseif(NOT name IN_LIST seen AND name IN_LIST known)
      list(APPEND seen ${name})
      list(PREPEND stack "${name}:leave")
      lazy_needed(${path_${name}} children)
      foreach(child ${children})
        list(PREPEND stack "${child}:enter")
      endforeach()
    endif()
    list(LENGTH stack depth)
  endwhile()
  set(${out} "${order}" PARENT_SCOPE)
endfunction()

# The file's SONAME, which is what the stubs open.
function(lazy_soname file out)
  execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${file} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR NOT dump MATCHES "SONAME +([^\n ]+)")
    message(FATAL_ERROR "cannot read the SONAME of ${file}")
  endif()
  set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()

function(lazy_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "TARGET;FILE" "EXCEPT")
  add_library(lazy_${name} INTERFACE)
  add_library(lazy::${name} ALIAS lazy_${name})
  if(NOT GAME_LAZY_LIBRARIES)
    target_link_libraries(lazy_${name} INTERFACE ${arg_TARGET})
    return()
  endif()
  foreach(prop INTERFACE_INCLUDE_DIRECTORIES INTERFACE_COMPILE_OPTIONS INTERFACE_COMPILE_DEFINITIONS)
    get_target_property(value ${arg_TARGET} ${prop})
    if(value)
      set_property(TARGET lazy_${name} PROPERTY ${prop} "${value}")
    endif()
  endforeach()
  # Headers of a back end are not ours to warn about.
  get_target_property(includes ${arg_TARGET} INTERFACE_INCLUDE_DIRECTORIES)
  if(includes)
    set_property(TARGET lazy_${name} PROPERTY INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${includes}")
  endif()

  find_library(LAZY_${name}_FILE NAMES ${arg_FILE} REQUIRED)
  get_filename_component(real ${LAZY_${name}_FILE} REALPATH)
  lazy_soname(${real} soname)
  set(out ${CMAKE_BINARY_DIR}/lazy/${name}.S)
  # Written anew only when the library changes.
  set(stamp "${real} ${soname} with dependencies in order, except ${arg_EXCEPT}")
  if(NOT EXISTS ${out} OR NOT "${LAZY_${name}_STAMP}" STREQUAL "${stamp}")
    execute_process(COMMAND ${CMAKE_NM} -D --defined-only ${real} OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "cannot list the functions of ${real}")
    endif()
    string(REGEX MATCHALL "[0-9a-f]+ [TWi] [A-Za-z][A-Za-z0-9_]*" lines "${symbols}")
    set(names)
    foreach(line ${lines})
      string(REGEX REPLACE "^[0-9a-f]+ [TWi] " "" fn "${line}")
      list(APPEND names ${fn})
    endforeach()
    list(REMOVE_DUPLICATES names)
    if(arg_EXCEPT)
      list(REMOVE_ITEM names ${arg_EXCEPT})
    endif()
    list(SORT names)
    list(LENGTH names count)
    if(count EQUAL 0)
      message(FATAL_ERROR "${real} exports no functions")
    endif()

    set(dollar "$")
    set(stubs "")
    set(offsets "")
    set(strings "")
    set(index 0)
    set(offset 0)
    foreach(fn ${names})
      math(EXPR slot "${index} * 8")
      string(APPEND stubs
        "\t.globl\t${fn}\n\t.type\t${fn}, @function\n${fn}:\n"
        "\tmovq\t.Ltable+${slot}(%rip), %r11\n\ttestq\t%r11, %r11\n\tje\t1f\n\tjmpq\t*%r11\n"
        "1:\tmovl\t${dollar}${index}, %r11d\n\tjmp\t.Lresolve\n\t.size\t${fn}, .-${fn}\n")
      string(APPEND offsets "\t.long\t${offset}\n")
      string(APPEND strings "\t.asciz\t\"${fn}\"\n")
      string(LENGTH "${fn}" len)
      math(EXPR offset "${offset} + ${len} + 1")
      math(EXPR index "${index} + 1")
    endforeach()
    math(EXPR tableBytes "${count} * 8")
    lazy_dependencies(${real} deps)
    set(depends "")
    foreach(dep ${deps})
      string(APPEND depends "\t.asciz\t\"${dep}\"\n")
    endforeach()
    file(WRITE ${out}.tmp
      "# Generated from ${real} by cmake/LazyLibraries.cmake.\n"
      "\t.text\n"
      # Saves the argument registers, fills the entry, and goes on into the function as called.
      ".Lresolve:\n"
      "\tpushq\t%rdi\n\tpushq\t%rsi\n\tpushq\t%rdx\n\tpushq\t%rcx\n\tpushq\t%r8\n\tpushq\t%r9\n\tpushq\t%rax\n"
      "\tsubq\t${dollar}128, %rsp\n"
      "\tmovdqa\t%xmm0, 0(%rsp)\n\tmovdqa\t%xmm1, 16(%rsp)\n\tmovdqa\t%xmm2, 32(%rsp)\n\tmovdqa\t%xmm3, 48(%rsp)\n"
      "\tmovdqa\t%xmm4, 64(%rsp)\n\tmovdqa\t%xmm5, 80(%rsp)\n\tmovdqa\t%xmm6, 96(%rsp)\n\tmovdqa\t%xmm7, 112(%rsp)\n"
      "\tleaq\t.Llibrary(%rip), %rdi\n\tmovl\t%r11d, %esi\n"
      "\tcall\tengine_lazy_resolve@PLT\n"
      "\tmovq\t%rax, %r11\n"
      "\tmovdqa\t0(%rsp), %xmm0\n\tmovdqa\t16(%rsp), %xmm1\n\tmovdqa\t32(%rsp), %xmm2\n\tmovdqa\t48(%rsp), %xmm3\n"
      "\tmovdqa\t64(%rsp), %xmm4\n\tmovdqa\t80(%rsp), %xmm5\n\tmovdqa\t96(%rsp), %xmm6\n\tmovdqa\t112(%rsp), %xmm7\n"
      "\taddq\t${dollar}128, %rsp\n"
      "\tpopq\t%rax\n\tpopq\t%r9\n\tpopq\t%r8\n\tpopq\t%rcx\n\tpopq\t%rdx\n\tpopq\t%rsi\n\tpopq\t%rdi\n"
      "\tjmpq\t*%r11\n"
      "${stubs}"
      "\t.section\t.data.rel.ro.local,\"aw\"\n\t.p2align\t3\n"
      ".Llibrary:\n"
      "\t.quad\t.Lname\n\t.quad\t.Lsoname\n\t.quad\t.Lhandle\n\t.quad\t.Ltable\n\t.quad\t.Lnames\n"
      "\t.quad\t.Loffsets\n\t.quad\t${count}\n\t.quad\t.Ldepends\n"
      "\t.section\tengine_lazy_libraries,\"aw\"\n\t.p2align\t3\n\t.quad\t.Llibrary\n"
      "\t.bss\n\t.p2align\t3\n.Lhandle:\n\t.zero\t8\n.Ltable:\n\t.zero\t${tableBytes}\n"
      "\t.section\t.rodata\n\t.p2align\t2\n.Loffsets:\n${offsets}"
      ".Lname:\n\t.asciz\t\"${name}\"\n.Lsoname:\n\t.asciz\t\"${soname}\"\n.Lnames:\n${strings}"
      ".Ldepends:\n${depends}\t.byte\t0\n"
      "\t.section\t.note.GNU-stack,\"\",@progbits\n")
    file(RENAME ${out}.tmp ${out})
    set(LAZY_${name}_STAMP "${stamp}" CACHE INTERNAL "")
  endif()
  add_library(lazy_${name}_stubs STATIC ${out})
  # The resolver the stubs call lives in the engine core.
  target_link_libraries(lazy_${name}_stubs PUBLIC engine_core)
  target_link_libraries(lazy_${name} INTERFACE lazy_${name}_stubs)
endfunction()
