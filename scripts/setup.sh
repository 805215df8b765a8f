#!/usr/bin/env bash
# Installs every Debian 12 package the project needs to build, run and test.
# Idempotent: it asks apt only for what is missing, and runs `apt-get update`
# only when something is missing.
set -euo pipefail

packages=(
  # build tools
  cmake ninja-build g++ pkg-config git ca-certificates
  # Qt 6 and its QML modules
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools
  # Qt Quick's accessibility class, extended for the pop-up triggers' expanded state
  qt6-declarative-private-dev
  qt6-svg-dev qt6-httpserver-dev qt6-websockets-dev qt6-qpa-plugins qt6-image-formats-plugins
  qml6-module-qtqml qml6-module-qtqml-models qml6-module-qtqml-workerscript
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-templates
  qml6-module-qtquick-layouts qml6-module-qtquick-window qml6-module-qtquick-dialogs
  qml6-module-qt-labs-folderlistmodel qml6-module-qtquick-shapes qml6-module-qttest
  qml6-module-qt5compat-graphicaleffects qt6-5compat-dev
  libgl-dev libxkbcommon-dev
  # libraries
  qcoro-qt6-dev qtkeychain-qt6-dev libbrotli-dev brotli libpq-dev
  # tests and benchmarks
  libgtest-dev libbenchmark-dev xvfb xauth
  # the local backend
  postgresql-15 postgresql-contrib
  # fonts: the interface font and a fallback
  fonts-open-sans fonts-dejavu-core
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all ${#packages[@]} packages are installed"
  exit 0
fi

echo "setup: missing packages: ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    SUDO=sudo
  else
    echo "setup: run as root:  apt-get update && apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
else
  SUDO=
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
