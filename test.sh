#!/usr/bin/env bash
# Installs what is missing, checks the format, builds with warnings as errors and runs every test headless, then
# builds again with AddressSanitizer + UndefinedBehaviorSanitizer and runs every test once more. Exits non-zero
# on any failure. QUILLMARE_SANITIZERS=0 skips the second build (for a quicker local run).
set -euo pipefail
cd "$(dirname "$0")"
debut=$SECONDS
etape() { printf '\n=== %s (%d s)\n' "$1" $((SECONDS - debut)); }

# Test-only: fonts that fuller desktops have (the URW fonts that come with printing, Noto). With them installed,
# the tests prove that the documents and the windows do not depend on their absence. Python's Xlib runs the
# stand-in clipboard manager of the X11 tests. The end-to-end walk listens to the accessibility bus as a screen
# reader does: a session bus of its own (dbus-run-session), the accessibility bus and its registry (at-spi2-core)
# and Python's binding to read it (Atspi through GObject introspection); what a blind user hears is asserted on
# what the desktop's screen reader (Orca) says, with a window manager (Openbox) where a case needs one.
tools/installer-dependances.sh fonts-urw-base35 fonts-noto-mono fonts-noto-core python3-xlib \
  dbus-daemon dbus-session-bus-common at-spi2-core python3-gi gir1.2-atspi-2.0 orca openbox

etape "Format"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z '*.cpp' '*.h' | xargs -0 -r clang-format --dry-run -Werror
else
  find src tests bench manuel \( -name '*.cpp' -o -name '*.h' \) -print0 2>/dev/null \
    | xargs -0 -r clang-format --dry-run -Werror
fi

export QT_QPA_PLATFORM=offscreen
paralleles=$(nproc)

etape "Build"
build=${QUILLMARE_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLMARE_WERROR=ON
cmake --build "$build" --parallel "$paralleles"

etape "Tests"
ctest --test-dir "$build" --output-on-failure --parallel "$paralleles" --timeout 600

if [ "${QUILLMARE_SANITIZERS:-1}" != 0 ]; then
  # A finding stops the program with a non-zero status, so the test fails. Leaks are reported at exit; those of
  # third-party libraries are listed in tools/lsan.supp, matched on whole stacks (the slow unwinder walks
  # through Qt, built without frame pointers). Set before the build: listing the tests runs the programs already.
  export ASAN_OPTIONS=detect_leaks=1:fast_unwind_on_malloc=0:detect_stack_use_after_return=1:strict_init_order=1:check_initialization_order=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  export LSAN_OPTIONS=suppressions=$PWD/tools/lsan.supp:print_suppressions=0

  etape "Sanitizer build"
  asan=${QUILLMARE_ASAN_BUILD_DIR:-$build-asan}
  cmake -S . -B "$asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUILLMARE_WERROR=ON -DQUILLMARE_SANITIZERS=ON \
    -DQUILLMARE_BUILD_BENCH=OFF
  cmake --build "$asan" --parallel "$paralleles"

  etape "Sanitizer tests"
  ctest --test-dir "$asan" --output-on-failure --parallel "$paralleles" --timeout 1200
fi

etape "Done"
