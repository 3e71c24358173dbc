#!/usr/bin/env bash
# Which back-end libraries a run loads: a headless game only the network's, a run that answers --help
# or rejects a flag none. The window's, sound's, drawing's and text's wait for their first call.
source "$(dirname "$0")/lib/common.sh"
# Every library the dynamic loader maps, at start or later (glibc's LD_DEBUG=files).
loaded() { sed -n 's/.*file=\([^ ]*\) *\[0\];.*/\1/p' "$1" | sed 's#.*/##' | sort -u; }
check() {  # check RUN LIBRARY... : none of the libraries is loaded
  local run="$1" libs
  shift
  libs="$(loaded "$work/$run.txt")"
  for lib in "$@"; do
    if grep -q "^$lib[-.]" <<< "$libs"; then echo "$run run loaded $lib:"; echo "$libs"; exit 1; fi
  done
}
backends=(libSDL2 libSDL2_mixer libX11 libEGL libGLESv2 libharfbuzz libfribidi)
LD_DEBUG=files "$game" --help > /dev/null 2> "$work/help.txt"
check help "${backends[@]}" libcurl libssl libcrypto
if LD_DEBUG=files "$game" --frames x > /dev/null 2> "$work/flag.txt"; then echo "a bad flag must fail"; exit 1; fi
check flag "${backends[@]}" libcurl libssl libcrypto
LD_DEBUG=files "$game" --headless --seed 1 --data-dir "$work/data" --frames 90 > /dev/null 2> "$work/headless.txt"
check headless "${backends[@]}"
loaded "$work/headless.txt" | grep -q '^libcurl\.'
echo "a headless run loads: $(loaded "$work/headless.txt" | tr '\n' ' ')"
