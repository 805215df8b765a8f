#!/usr/bin/env bash
# Stops the gateway and the cluster of the local backend. Always succeeds,
# also when nothing runs.
set -uo pipefail
source "$(dirname "$0")/common.sh"

if gateway_running; then
  pid=$(cat "$gw_pidfile")
  kill "$pid" 2>/dev/null
  for _ in $(seq 1 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -9 "$pid" 2>/dev/null
fi
rm -f "$gw_pidfile"

if [ -f "$pgdata/PG_VERSION" ]; then
  as_pg "$pg_bin/pg_ctl" -D "$pgdata" -m fast -w stop >/dev/null 2>&1
fi
exit 0
