#!/usr/bin/env bash
# Sets up, builds, starts the local backend with its sample community and
# opens the app on it. Extra arguments go to the app (e.g. a route: /info).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${LF_BUILD_DIR:-$root/build}

"$root/scripts/setup.sh"
# The app, the local backend, the tools and the benchmarks; the tests are
# built by scripts/test.sh in a folder of their own.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLF_BUILD_TESTS=OFF
cmake --build "$build" -j "$(nproc)"
if [ -x "$root/devstack/start.sh" ]; then
  LF_BUILD_DIR="$build" "$root/devstack/start.sh"
fi
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "run: no display found; starting the app under xvfb-run" >&2
  exec xvfb-run -a -s "-screen 0 1280x900x24" "$build/host/loeffelstern" "$@"
fi
exec "$build/host/loeffelstern" "$@"
