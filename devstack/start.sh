#!/usr/bin/env bash
# Starts the local backend: a throw-away PostgreSQL cluster under .devstack/
# on 127.0.0.1:54322 with the schema and the sample community, and the
# gateway on 127.0.0.1:54321. Idempotent: what already runs is kept.
# Usage: devstack/start.sh [--quiet]
set -euo pipefail
source "$(dirname "$0")/common.sh"

quiet=0
[ "${1:-}" = "--quiet" ] && quiet=1
say() { [ "$quiet" -eq 1 ] || echo "devstack: $*"; }

gateway_bin="$build/devstack/lf_devstack_gateway"
art_bin="$build/devstack/lf_devstack_art"
if [ ! -x "$gateway_bin" ] || [ ! -x "$art_bin" ]; then
  if [ -f "$build/build.ninja" ] || [ -f "$build/Makefile" ]; then
    say "building the gateway in $build"
    cmake --build "$build" --target lf_devstack_gateway lf_devstack_art -j 2 >/dev/null
  else
    echo "devstack: no gateway binary in $build (set LF_BUILD_DIR to your build folder)" >&2
    exit 1
  fi
fi

mkdir -p "$data"
chmod 755 "$data"

# 1. The cluster.
if [ ! -f "$pgdata/PG_VERSION" ]; then
  say "creating the cluster in $pgdata"
  rm -rf "$pgdata"
  mkdir -p "$pgdata" "$pgsock"
  chown "$pg_user" "$pgdata" "$pgsock"
  chmod 700 "$pgdata" "$pgsock"
  # The socket folder is private to the cluster's user, so local trust only
  # admits that user; TCP on 127.0.0.1 needs a password.
  as_pg "$pg_bin/initdb" -D "$pgdata" -U postgres -E UTF8 --locale=C.UTF-8 \
    --auth-local=trust --auth-host=scram-sha-256 >"$data/initdb.log" 2>&1
fi
if ! as_pg "$pg_bin/pg_ctl" -D "$pgdata" status >/dev/null 2>&1; then
  say "starting PostgreSQL on 127.0.0.1:$pg_port"
  as_pg "$pg_bin/pg_ctl" -D "$pgdata" -w -t 60 -l "$pgdata/postgres.log" start \
    -o "-c listen_addresses=127.0.0.1 -p $pg_port -k $pgsock -c unix_socket_permissions=0700" >/dev/null
fi

psql_pg() { PGOPTIONS="-c client_min_messages=warning" as_pg "$pg_bin/psql" -h "$pgsock" -p "$pg_port" -U postgres -X -q -v ON_ERROR_STOP=1 "$@"; }

# 2. Schema and seed, once per cluster.
if ! psql_pg -d postgres -tAc "SELECT 1 FROM pg_database WHERE datname = '$db_name'" | grep -q 1; then
  say "applying the schema and the sample community"
  psql_pg -d postgres -c "CREATE DATABASE $db_name" >/dev/null
  for f in "$devstack"/sql/*.sql "$devstack"/seed/*.sql; do
    psql_pg -d "$db_name" -v demo_password="$LF_DEVSTACK_DEMO_PASSWORD" -f - <"$f" >/dev/null
  done
  rm -rf "$data/storage"
fi
# The gateway's password follows the setting on every start.
psql_pg -d "$db_name" -v pw="$LF_DEVSTACK_DB_PASSWORD" >/dev/null <<'SQL'
ALTER ROLE lf_gateway PASSWORD :'pw';
SQL

# 3. The seeded pictures, drawn by our own generator.
if [ ! -f "$data/storage/.seeded" ]; then
  say "drawing the sample pictures"
  mkdir -p "$data/storage"
  psql_pg -d "$db_name" -tA -F $'\t' -c \
    "SELECT o.bucket_id, o.name, coalesce(r.title, p.display_name, ''), coalesce(c.name, '')
       FROM storage.objects o
       LEFT JOIN public.recipes r ON o.bucket_id = 'recipe-images' AND r.image_path = o.name
       LEFT JOIN public.categories c ON c.id = r.category_id
       LEFT JOIN public.profiles p ON o.bucket_id = 'avatars' AND p.avatar_path = o.name" \
    | QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$data/run-art" "$art_bin" "$data/storage" 2>>"$data/art.log"
  touch "$data/storage/.seeded"
fi

# 4. The gateway.
if gateway_running && gateway_answers; then
  say "gateway already runs on 127.0.0.1:$gw_port"
else
  if gateway_answers; then
    echo "devstack: port $gw_port is taken by another program" >&2
    exit 1
  fi
  say "starting the gateway on 127.0.0.1:$gw_port"
  LF_DEVSTACK_DB="host=127.0.0.1 port=$pg_port dbname=$db_name user=lf_gateway password=$LF_DEVSTACK_DB_PASSWORD" \
    nohup "$gateway_bin" --port "$gw_port" --storage "$data/storage" >>"$data/gateway.log" 2>&1 &
  echo $! >"$gw_pidfile"
  for _ in $(seq 1 150); do
    gateway_answers && break
    if ! gateway_running; then
      echo "devstack: the gateway stopped; see $data/gateway.log" >&2
      tail -n 20 "$data/gateway.log" >&2 || true
      exit 1
    fi
    sleep 0.2
  done
  gateway_answers || { echo "devstack: the gateway does not answer" >&2; exit 1; }
fi

if [ "$quiet" -eq 0 ]; then
  cat <<TXT

Local backend ready:  http://127.0.0.1:$gw_port  (PostgreSQL on 127.0.0.1:$pg_port)
Demo accounts (password: $LF_DEVSTACK_DEMO_PASSWORD, setting LF_DEVSTACK_DEMO_PASSWORD):
  anna@loeffelstern.test   Anna Berger     (with avatar)
  ben@loeffelstern.test    Ben Krüger
  clara@loeffelstern.test  Clara Hoffmann
  david@loeffelstern.test  David Neumann   (no profile row yet: created on first sign-in)
Invitation code for registering: LSTERN-8F3K-Q2ZP-7MWX-D4RA
Stop with devstack/stop.sh, start afresh with devstack/reset.sh.
TXT
fi
