/*
 * Gives the render passes their GL groundwork: linked programs, offscreen targets, framebuffer
 * copies, and the noise texture and empty vertex array they share. Apart from releaseCompilerCode
 * and fragmentSource, the functions here call GL directly and need a current context, as do the
 * destructors. A shader that fails to build comes back as 0 with the driver's log in err.
 */
#include "platform/render/gl/GlCommon.h"

#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/render/gl/GlShaders.h"

namespace engine::render::gl {

namespace {

// The caller owns the shader returned and must delete it. On failure it is deleted here, and the
// log is cut to fit the buffer.
GLuint compile(GLenum type, const std::string& src, std::string& err) {
    GLuint s = glCreateShader(type);
    const char* p = src.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        err = std::string("shader: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

void releaseCompilerCode() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (!info->dlpi_name || !std::strstr(info->dlpi_name, "/libLLVM")) return 0;
            const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
            for (int i = 0; i < int(info->dlpi_phnum); ++i) {
                const ElfW(Phdr)& ph = info->dlpi_phdr[i];
                // Read-only code only: those pages are clean copies of the file. Rounded inwards, so a page
                // shared with data is never dropped.
                if (ph.p_type != PT_LOAD || !(ph.p_flags & PF_X) || (ph.p_flags & PF_W)) continue;
                // With 4096-byte pages, code from 0x1234 to 0x5678 gives start 0x2000 and end
                // 0x5000. A segment with no whole page inside fails the test below and is left
                // alone.
                uintptr_t start = (info->dlpi_addr + ph.p_vaddr + page - 1) & ~(page - 1);
                uintptr_t end = (info->dlpi_addr + ph.p_vaddr + ph.p_memsz) & ~(page - 1);
                if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_DONTNEED);
            }
            return 0;
        },
        nullptr);
}

GLuint linkProgram(const std::string& vs, const std::string& fs, std::string& err) {
    GLuint v = compile(GL_VERTEX_SHADER, vs, err);
    if (!v) return 0;
    GLuint f = compile(GL_FRAGMENT_SHADER, fs, err);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // GL only marks an attached shader for deletion, so both live on until the program itself is
    // deleted.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        err = std::string("program: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

std::string fragmentSource(const char* body, bool noise) {
    // GLSL ES wants the version line before anything else, so body must not bring its own.
    return std::string("#version 300 es\nprecision highp float;\n") + (noise ? shaders::kNoise : "") + body;
}

// Leaves both framebuffers bound for reading and drawing. An enabled scissor test clips the blit
// too.
void blitColour(GLuint from, int fw, int fh, GLuint to, int tw, int th) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
    glBlitFramebuffer(0, 0, fw, fh, 0, 0, tw, th, GL_COLOR_BUFFER_BIT,
                      fw == tw && fh == th ? GL_NEAREST : GL_LINEAR);
}

bool Target::ensure(int width, int height, Depth withDepth, Format format) {
    // Only the size decides about reuse; withDepth and format take effect when the buffers are
    // made.
    if (fbo && w == width && h == height) return false;
    release();
    w = width;
    h = height;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    if (format == Format::R8)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
    else
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The texture has a single level, while GL's default minifying filter expects mipmaps and
    // would leave it incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
    if (withDepth == Depth::DepthStencil) {
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    }
    return true;
}

void Target::release() {
    if (fbo) glDeleteFramebuffers(1, &fbo);
    if (tex) glDeleteTextures(1, &tex);
    if (depth) glDeleteRenderbuffers(1, &depth);
    // Zeroed names make a second release do nothing and the next ensure allocate anew.
    fbo = tex = depth = 0;
    w = h = 0;
}

std::string Shared::init() {
    glGenVertexArrays(1, &emptyVao);
    std::vector<uint8_t> noise(64 * 64);
    uint32_t seed = 12345;
    for (auto& n : noise) {
        // The fixed seed gives the same texture on each run. The product wraps at 32 bits, and the
        // top byte is kept because the low bits of such a generator repeat soon: the first step
        // leaves 87628868, so the first texel is 5.
        seed = seed * 1664525u + 1013904223u;
        n = uint8_t(seed >> 24);
    }
    glGenTextures(1, &noiseTex);
    glBindTexture(GL_TEXTURE_2D, noiseTex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 64, 64, 0, GL_RED, GL_UNSIGNED_BYTE, noise.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glBindTexture(GL_TEXTURE_2D, 0);
    return "";
}

Shared::~Shared() {
    if (emptyVao) glDeleteVertexArrays(1, &emptyVao);
    if (noiseTex) glDeleteTextures(1, &noiseTex);
}

// No attributes are bound, so the vertex shader has to work out the three corners itself. The
// framebuffer and viewport stay set afterwards.
void Shared::fullscreen(GLuint fbo, int w, int h) {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, w, h);
    state.bindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

}  // namespace engine::render::gl
