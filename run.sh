#!/usr/bin/env bash
# Installs the missing Debian packages, builds Quillmare and starts it from the build tree. The program keeps its
# configuration file quillmare.ini beside the executable (build-app/src/app/) and its data under the home folder.
set -euo pipefail
cd "$(dirname "$0")"

tools/installer-dependances.sh

# A build folder of its own, without tests and benchmarks, so that it never changes the one of test.sh.
build=${QUILLMARE_RUN_BUILD_DIR:-build-app}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLMARE_BUILD_TESTS=OFF \
  -DQUILLMARE_BUILD_BENCH=OFF
cibles=(quillmare)
# The list of targets is read whole before it is searched: a search that stops at its first match would end the
# listing early, which pipefail takes for a failure (and the manual would then not be built).
cibles_connues=$(cmake --build "$build" --target help)
if grep -q '^manuel_utilisateur:' <<<"$cibles_connues"; then
  cibles+=(manuel_utilisateur)
fi
cmake --build "$build" --parallel "$(nproc)" --target "${cibles[@]}"

exec "$build/src/app/quillmare"
