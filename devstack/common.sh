# Shared settings of the devstack scripts; sourced, not run.
# Every value can be overridden from the environment.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
devstack="$root/devstack"
data="${LF_DEVSTACK_DATA:-$root/.devstack}"
build="${LF_BUILD_DIR:-$root/build}"
pg_bin="${LF_PG_BIN:-/usr/lib/postgresql/15/bin}"
pg_port=54322
gw_port=54321
db_name=loeffelstern
: "${LF_DEVSTACK_DEMO_PASSWORD:=Loeffelstern1}"
: "${LF_DEVSTACK_DB_PASSWORD:=loeffelstern-local-gateway}"
: "${LF_DEVSTACK_JWT_SECRET:=loeffelstern-local-development-jwt-secret-0000}"
export LF_DEVSTACK_DEMO_PASSWORD LF_DEVSTACK_DB_PASSWORD LF_DEVSTACK_JWT_SECRET

# PostgreSQL refuses to run as root: then the cluster belongs to the
# unprivileged system user that the Debian package creates.
if [ "$(id -u)" -eq 0 ]; then
  pg_user=postgres
  # From / so that the unprivileged user never starts in a folder it cannot enter.
  as_pg() { (cd / && runuser -u "$pg_user" -- "$@"); }
else
  pg_user=$(id -un)
  as_pg() { "$@"; }
fi

pgdata="$data/pg"
pgsock="$data/run"
# Under root the cluster's user must reach the data folder. When a parent
# folder shuts it out (a checkout under /root, say), the cluster and its
# socket live in a private folder under /tmp named after the checkout.
if [ "$(id -u)" -eq 0 ] && ! runuser -u "$pg_user" -- test -x "$(dirname "$data")" 2>/dev/null; then
  pg_base="${TMPDIR:-/tmp}/loeffelstern-devstack-$(printf '%s' "$data" | md5sum | cut -c1-12)"
  mkdir -p "$pg_base"
  chmod 755 "$pg_base"
  pgdata="$pg_base/pg"
  pgsock="$pg_base/run"
fi
gw_pidfile="$data/gateway.pid"

gateway_running() {
  [ -f "$gw_pidfile" ] || return 1
  local pid
  pid=$(cat "$gw_pidfile" 2>/dev/null) || return 1
  [ -n "$pid" ] && [ -r "/proc/$pid/cmdline" ] && tr '\0' ' ' <"/proc/$pid/cmdline" | grep -q lf_devstack_gateway
}

# True when something answers HTTP on the gateway's port.
gateway_answers() {
  local reply
  reply=$( (exec 3<>"/dev/tcp/127.0.0.1/$gw_port" || exit 1
            printf 'GET /auth/v1/health HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n' >&3
            timeout 2 head -c 12 <&3) 2>/dev/null) || return 1
  [[ "$reply" == HTTP/1.1* ]]
}
