#!/usr/bin/env bash
# Stops the local backend and throws its data folder away; the next start
# creates the cluster, the schema and the sample community afresh.
set -uo pipefail
source "$(dirname "$0")/common.sh"
"$devstack/stop.sh"
rm -rf "$data"
[ -n "${pg_base:-}" ] && rm -rf "$pg_base"
echo "devstack: reset; run devstack/start.sh to start afresh"
