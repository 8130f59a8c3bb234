#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for one test run: `start DIR` makes a new cluster in DIR (its Unix
# socket in DIR too, no TCP) with the roles and database the tests use; `stop DIR` stops it and
# removes DIR. Whatever was left in DIR by an earlier run is stopped and removed first.
# `halt DIR` stops the server as a power cut would (no shutdown checkpoint, connections cut) and
# `resume DIR` starts it again on the same data.
# For failover: `standby DIR PRIMARY` makes DIR anew as a streaming standby of the cluster in
# PRIMARY (a fresh base backup) and has PRIMARY commit only once the standby has the commit
# (synchronous); `promote DIR` makes the standby in DIR a primary, committing on its own until it
# gets a standby of its own; `alone DIR` has the primary in DIR commit without waiting for a
# standby. `hold DIR` has the primary in DIR send its standby nothing more, as a
# link between them that has gone slow, until it is halted: what it did not send is then lost.
#
# The server runs as the `postgres` user when this runs as root (initdb refuses root), else as
# the caller. A watcher stops the cluster when the process that started it (ctest) goes away, so a
# killed test run leaves no server behind.
set -euo pipefail

readonly usage="usage: pg_test_cluster.sh start|stop|halt|resume|promote|alone|hold DIR |
standby DIR PRIMARY"
readonly action=${1:?$usage}
readonly dir=${2:?$usage}
readonly data=$dir/data
readonly port=5432  # only names the socket file in $dir
# The caller's settings for the program's connections must not steer this script's own.
unset PGSERVICE PGTARGETSESSIONATTRS PGOPTIONS
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
readonly bin

as_server_user() {
  if [[ $(id -u) -eq 0 ]]; then runuser -u postgres -- "$@"; else "$@"; fi
}

stop_cluster() {
  # The watcher runs this as its last command, in its own process: it must not stop itself.
  if [[ -f $dir/watcher.pid && $(cat "$dir/watcher.pid") != "$$" ]]; then
    kill "$(cat "$dir/watcher.pid")" 2>/dev/null || true
  fi
  if [[ -f $data/postmaster.pid ]]; then
    halt_cluster >/dev/null 2>&1 || true
  fi
  rm -rf "$dir"
}

# As a power cut: a sender held stopped goes at once, without sending what it holds.
halt_cluster() {
  if [[ -f $dir/held.pids ]]; then
    kill -KILL $(cat "$dir/held.pids") 2>/dev/null || true
    rm -f "$dir/held.pids"
  fi
  as_server_user "$bin/pg_ctl" -D "$data" -m immediate -w stop >/dev/null
}

hold_sending() {
  sql -d postgres -Atc "SELECT pid FROM pg_stat_replication" >"$dir/held.pids"
  kill -STOP $(cat "$dir/held.pids")
}

sql_in() {
  local cluster=$1
  shift
  "$bin/psql" -X -q -v ON_ERROR_STOP=1 -h "$cluster" -p "$port" -U postgres "$@"
}

sql() { sql_in "$dir" "$@"; }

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
  watch_starter
}

# Stops the cluster when the process that started this script goes away.
watch_starter() {
  chmod 755 "$dir"
  local starter=$PPID
  setsid bash -c "while kill -0 $starter 2>/dev/null; do sleep 1; done; \"$0\" stop \"$dir\"" \
    </dev/null >/dev/null 2>&1 &
  echo $! >"$dir/watcher.pid"
}

# The standby is made from what the primary has now; the primary then waits at each commit until
# the standby has it.
start_standby() {
  local primary=${1:?$usage}
  stop_cluster
  mkdir -p "$dir"
  [[ $(id -u) -eq 0 ]] && chown postgres: "$dir"
  as_server_user "$bin/pg_basebackup" -h "$primary" -p "$port" -U postgres -D "$data" -R \
    -X stream -c fast >"$dir/basebackup.log" 2>&1 || { cat "$dir/basebackup.log" >&2; exit 1; }
  run_server
  watch_starter
  sql_in "$primary" -d postgres -c "ALTER SYSTEM SET synchronous_standby_names = '*'" \
    -c "SELECT pg_reload_conf()" >/dev/null
  for _ in $(seq 100); do
    [[ $(sql_in "$primary" -d postgres -Atc \
      "SELECT count(*) FROM pg_stat_replication WHERE sync_state = 'sync'") == 1 ]] && return 0
    sleep 0.1
  done
  echo "the standby in $dir did not become synchronous" >&2
  exit 1
}

commit_alone() {
  sql -d postgres -c "ALTER SYSTEM SET synchronous_standby_names = ''" \
    -c "SELECT pg_reload_conf()" >/dev/null
}

promote_standby() {
  as_server_user "$bin/pg_ctl" -D "$data" -w -t 60 promote >/dev/null
  commit_alone
}

case $action in
  start) start_cluster ;;
  stop) stop_cluster ;;
  halt) halt_cluster ;;
  resume) run_server ;;
  standby) start_standby "${3:-}" ;;
  promote) promote_standby ;;
  alone) commit_alone ;;
  hold) hold_sending ;;
  *) echo "unknown action $action" >&2; exit 2 ;;
esac
