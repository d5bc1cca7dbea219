#!/usr/bin/env bash
# Takes the screenshots of every window for the user manual: builds captures_fenetres, runs it under a virtual
# X display and writes the PNG files into manuel/captures/.
# Usage: tools/captures/captures.sh [build folder]   (default: build)
#   SORTIE=folder  writes the pictures there instead of manuel/captures/;
#   SOMBRE=1       renders the windows in a dark palette;
#   ETATS=1        also renders the states the manual does not show.
# The manual's pictures are those of the light palette without ETATS.
set -euo pipefail
racine=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$racine/build}

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$racine" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" --target captures_fenetres --parallel "${PARALLELE:-3}"

programme=$(find "$build" -type f -name captures_fenetres -perm -u+x -print -quit)
if [ -z "$programme" ]; then
  echo "captures_fenetres introuvable dans $build" >&2
  exit 1
fi

sortie=${SORTIE:-$racine/manuel/captures}
options=()
[ "${SOMBRE:-0}" = 1 ] && options+=(--sombre)
[ "${ETATS:-0}" = 1 ] && options+=(--etats)
mkdir -p "$sortie"
# The windows are rendered by the X11 platform of a 1280 x 1024 virtual screen.
env -u QT_QPA_PLATFORM -u QT_STYLE_OVERRIDE LC_ALL=C.UTF-8 \
  xvfb-run -a -s "-screen 0 1280x1024x24" "$programme" "$sortie" "$racine" "${options[@]}"
ls -1 "$sortie"
