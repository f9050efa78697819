#!/usr/bin/env bash
# Set up, build every test with AddressSanitizer and UndefinedBehaviorSanitizer
# and run them all under a virtual X server with the software renderer.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/setup.sh
# The walls between the layers hold, and the changed files are laid out, before anything is built.
bash scripts/check_layers.sh
bash scripts/check_format.sh
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DGAME_SANITIZE=ON -DGAME_WERROR=ON -DGAME_TESTS=ON -DGAME_BENCH=ON >/dev/null
cmake --build build/test --parallel
# The sanitizer runtime of this compiler takes a dynamic TLS block (the GL driver's libraries use them) that
# happens to start 16 bytes into a page for one laid out as glibc did before 2.25, and reads the two words in
# front of it as the block's start and size. The leak checker then scans that made-up range at exit, its
# tracer faults ("Tracer caught signal 11") and a test that passed aborts, now and then, as the heap falls.
# Not following those blocks loses nothing of ours: our own thread data is static TLS, which is still scanned.
export ASAN_OPTIONS="abort_on_error=1:detect_stack_use_after_return=1:intercept_tls_get_addr=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export SDL_AUDIODRIVER=dummy
export LIBGL_ALWAYS_SOFTWARE=1
export GALLIUM_DRIVER=llvmpipe
# The software renderer draws on the test's own thread: ctest already runs one test per
# core, and renderer worker threads coming and going would race the leak checker's stop.
export LP_NUM_THREADS=0
unset DISPLAY
xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir build/test --output-on-failure --parallel "$(nproc)" --no-tests=error
