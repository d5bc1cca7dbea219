#!/usr/bin/env bash
# Installs the Debian 12 packages Quillmare needs to build, run and test, when any is missing, and the packages
# given as arguments.
# As root it uses apt-get; otherwise sudo; without sudo it prints the command to run and stops.
set -euo pipefail

paquets=(
  build-essential cmake ninja-build pkg-config git clang-format
  qt6-base-dev qt6-pdf-dev libqt6opengl6-dev qt6-translations-l10n libxcb1-dev
  libsqlite3-dev libssl-dev libdw-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-liberation fonts-dejavu-core
  poppler-utils python3 python3-openpyxl unzip sqlite3
  xvfb xauth xdotool xclip
)
# Packages that one caller needs besides these, given as arguments (test.sh names the test-only ones).
paquets+=("$@")

manquants=()
for p in "${paquets[@]}"; do
  # Read whole, then compared: no pipe whose early end pipefail would take for a missing package.
  etat=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  if [ "$etat" != "install ok installed" ]; then
    manquants+=("$p")
  fi
done

if [ ${#manquants[@]} -eq 0 ]; then
  exit 0
fi

commande=(apt-get install -y --no-install-recommends "${manquants[@]}")
if [ "$(id -u)" -eq 0 ]; then
  apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${commande[@]}"
elif command -v sudo >/dev/null 2>&1; then
  sudo apt-get update -q
  sudo DEBIAN_FRONTEND=noninteractive "${commande[@]}"
else
  echo "Paquets manquants. Lancez en tant que root :" >&2
  echo "  apt-get update && ${commande[*]}" >&2
  exit 1
fi
