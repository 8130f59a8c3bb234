#!/usr/bin/env bash
# Runs the real rlz630 with standard error closed, a pipe without a reader, and a full pipe that
# nobody reads, on a master it cannot open, so that its first act is to report that on standard
# error. Each time the process must neither die nor hang: the message reaches the log, the box
# that says why appears on the X display, and descriptor 2 is /dev/null when it was closed.
# Usage: xvfb-run -a process_hygiene.sh RLZ630_BINARY
set -euo pipefail
binary=$(realpath "$1")
source "$(dirname "$0")/await.sh"

work=$(mktemp -d)
cleanup() {
  [ -n "${app:-}" ] && kill -9 "$app" 2>/dev/null || true
  [ -n "${filler:-}" ] && kill -9 "$filler" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"
mkdir DATA
printf 'a letter to the tax office, not a master' > DATA/S0000ZR.DAT
# A locale that names no language: the words are Japanese.
export XDG_STATE_HOME="$work/state" LANG=C.UTF-8 LC_ALL=
unset QT_QPA_PLATFORM
log="$XDG_STATE_HOME/rlz630/messages.log"

fail() { echo "$case: $*" >&2; exit 1; }

# Waits for the message in the log and the box on the display, then ends the process.
expect_reported_and_alive() {
  for _ in $(seq 100); do [ -s "$log" ] && break; sleep 0.1; done
  grep -q "status 39" "$log" 2>/dev/null || fail "no message in the log"
  # A search can meet the form that closes as the box opens and end with BadWindow: look again,
  # and judge by the looks alone, as a last look on its own can meet the same.
  await xdotool search --name "税率マスタ保守" || fail "no box on the display"
  kill -0 "$app" 2>/dev/null || fail "the process ended"
  [ "$(tr -d '\0' < DATA/S0000ZR.DAT)" = 'a letter to the tax office, not a master' ] ||
    fail "the file under the master's name changed"
  kill -9 "$app"
  wait "$app" 2>/dev/null || true
  app=
  rm -f "$log"
}

case="standard error closed"
"$binary" 2>&- &
app=$!
# The process opens /dev/null on descriptor 2 first of all; on a loaded machine that can take a while.
for _ in $(seq 100); do [ "$(readlink "/proc/$app/fd/2")" = /dev/null ] && break; sleep 0.1; done
descriptor=$(readlink "/proc/$app/fd/2") || true
[ "$descriptor" = /dev/null ] || fail "descriptor 2 is ${descriptor:-closed}"
expect_reported_and_alive

case="standard error a pipe without a reader"
mkfifo dead
exec 3<>dead 4>dead  # a reader, so that the writer can open; then the reader goes
exec 3<&-
"$binary" 2>&4 &
app=$!
exec 4>&-
expect_reported_and_alive

case="standard error a full pipe that nobody reads"
mkfifo full
exec 3<>full
timeout 1 cat /dev/zero >full || true  # fills the pipe; fd 3 keeps it open and unread
"$binary" 2>full &
app=$!
expect_reported_and_alive
exec 3<&-

echo "the process neither died nor hung with standard error closed, dead or full"
