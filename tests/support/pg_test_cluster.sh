#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for one test run: `start DIR` makes a new cluster in DIR (its Unix
# socket in DIR too, no TCP) with the roles and database the tests use; `stop DIR` stops it and
# removes DIR. Whatever was left in DIR by an earlier run is stopped and removed first.
# `halt DIR` stops the server as a power cut would (no shutdown checkpoint, connections cut) and
# `resume DIR` starts it again on the same data.
#
# The server runs as the `postgres` user when this runs as root (initdb refuses root), else as
# the caller. A watcher stops the cluster when the process that started it (ctest) goes away, so a
# killed test run leaves no server behind.
set -euo pipefail

readonly action=${1:?usage: pg_test_cluster.sh start|stop|halt|resume DIR}
readonly dir=${2:?usage: pg_test_cluster.sh start|stop|halt|resume DIR}
readonly data=$dir/data
readonly port=5432  # only names the socket file in $dir
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
readonly bin

as_server_user() {
  if [[ $(id -u) -eq 0 ]]; then runuser -u postgres -- "$@"; else "$@"; fi
}

stop_cluster() {
  if [[ -f $dir/watcher.pid ]]; then
    kill "$(cat "$dir/watcher.pid")" 2>/dev/null || true
  fi
  if [[ -f $data/postmaster.pid ]]; then
    as_server_user "$bin/pg_ctl" -D "$data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$dir"
}

sql() {
  "$bin/psql" -X -q -v ON_ERROR_STOP=1 -h "$dir" -p "$port" -U postgres "$@"
}

run_server() {
  as_server_user "$bin/pg_ctl" -D "$data" -l "$dir/server.log" -w -t 60 \
    -o "-c listen_addresses='' -c unix_socket_directories='$dir' -p $port -c fsync=off" \
    start >/dev/null
}

start_cluster() {
  stop_cluster
  mkdir -p "$dir"
  [[ $(id -u) -eq 0 ]] && chown postgres: "$dir"
  as_server_user "$bin/initdb" -D "$data" -U postgres --auth-local=trust --auth-host=reject \
    -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; exit 1; }
  # The role with a password is the one case that authenticates; every other role is trusted.
  { echo "local all rlz_password scram-sha-256"; cat "$data/pg_hba.conf"; } >"$data/pg_hba.new"
  mv "$data/pg_hba.new" "$data/pg_hba.conf"
  [[ $(id -u) -eq 0 ]] && chown postgres: "$data/pg_hba.conf"
  run_server
  sql -d postgres <<'SQL'
CREATE ROLE rlz LOGIN;
CREATE ROLE rlz_other LOGIN;
CREATE ROLE rlz_password LOGIN PASSWORD 'right-password';
CREATE DATABASE rlz_test OWNER rlz;
SQL
  # The tests make their own schemas and drop them; they need no other right.
  sql -d rlz_test -c "GRANT CREATE ON DATABASE rlz_test TO rlz_other, rlz_password"
  chmod 755 "$dir"
  local starter=$PPID
  setsid bash -c "while kill -0 $starter 2>/dev/null; do sleep 1; done; \"$0\" stop \"$dir\"" \
    </dev/null >/dev/null 2>&1 &
  echo $! >"$dir/watcher.pid"
}

case $action in
  start) start_cluster ;;
  stop) stop_cluster ;;
  halt) as_server_user "$bin/pg_ctl" -D "$data" -m immediate -w stop >/dev/null ;;
  resume) run_server ;;
  *) echo "unknown action $action" >&2; exit 2 ;;
esac
