#!/usr/bin/env bash
# Runs the real rlz630 under a virtual X display and works it as an operator does, with real X key
# and mouse events: looks a code up, types a Japanese name, a symbol and a rate, stores them with the
# update button, ends with [END], and then checks the record in the master file.
# Usage: xvfb-run -a end_to_end.sh RLZ630_BINARY SCREENSHOT_PNG
set -euo pipefail
binary=$(realpath "$1")
screenshot=$(realpath -m "$2")

work=$(mktemp -d)
cleanup() {
  [ -n "${app:-}" ] && kill "$app" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"
mkdir DATA

unset QT_QPA_PLATFORM

# xdotool types a character that the keyboard map lacks by mapping it to a spare key first; under
# load the window can see the key before the new map and lose the character. Mapping the
# characters to spare keys beforehand, while the window is connected (Xvfb forgets a map when its
# last client leaves), lets xdotool press keys the window already knows.
map_characters() {
  local spare_keys=(103 120 132 149 154 168 178 183) text=$1 i
  for ((i = 0; i < ${#text}; i++)); do
    xmodmap -e "keycode ${spare_keys[i]} = $(printf '0x%x' $((0x1000000 + $(printf '%d' "'${text:i:1}"))))"
  done
  sleep 0.5
}

# Starts the window in the work directory and gives it the keyboard.
start_window() {
  "$binary" 2>"$work/stderr.txt" &
  app=$!
  window=$(xdotool search --sync --name "税率マスタ保守" | head -n 1)
  xdotool windowfocus --sync "$window"
  sleep 0.3
}

start_window
map_characters "課税売上"

# The focus starts in the code field: code, Return, name, Return, symbol, Return, rate, Return.
xdotool type --delay 30 "102"
xdotool key Return
xdotool type --delay 60 "課税売上"
xdotool key Return
xdotool type --delay 60 "課"
xdotool key Return
xdotool type --delay 30 "5.5"
xdotool key Return
sleep 0.3
mkdir -p "$(dirname "$screenshot")"
import -window root "$screenshot"

click() {  # a control by its position in the form
  xdotool mousemove --window "$window" "$1" "$2" click 1
  sleep 0.3
}
click 464 79    # 更新 (update)
click 545 50    # [END]

for _ in $(seq 50); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$app" 2>/dev/null; then echo "the window did not close after [END]" >&2; exit 1; fi
wait "$app" || { echo "rlz630 ended with $?" >&2; cat "$work/stderr.txt" >&2; exit 1; }
app=

name=$(printf '課税売上' | iconv -f UTF-8 -t CP932 | xxd -p)
symbol=$(printf '課' | iconv -f UTF-8 -t CP932 | xxd -p)
expected=$(printf '0102' | xxd -p)${name}$(printf '%12s' '' | xxd -p)$(printf '00550' | xxd -p)${symbol}$(printf '%038d' 0)
expected=${expected^^}
actual=$(sqlite3 DATA/S0000ZR.DAT "SELECT hex(record) FROM records WHERE key = CAST('0102' AS BLOB);")
if [ "$actual" != "$expected" ]; then
  echo "record 0102 in the master:" >&2
  echo "  expected $expected" >&2
  echo "  actual   $actual" >&2
  exit 1
fi
echo "record 0102 stored as typed; screenshot at $screenshot"

# A double-click on 更新 after a change stores the change once: the second press is no click, so no
# blank category 0000 is stored from the fields the first click cleared.
start_window
xdotool type --delay 30 "102"
xdotool key Return
xdotool type --delay 30 "TWICE"  # replaces the name the look-up selected
sleep 0.3
xdotool mousemove --window "$window" 464 79 click --repeat 2 --delay 50 1
sleep 0.3
click 545 50    # [END]
wait "$app" || { echo "rlz630 ended with $?" >&2; cat "$work/stderr.txt" >&2; exit 1; }
app=
blank=$(sqlite3 DATA/S0000ZR.DAT "SELECT count(*) FROM records WHERE key = CAST('0000' AS BLOB);")
changed=$(sqlite3 DATA/S0000ZR.DAT "SELECT substr(record, 5, 20) FROM records WHERE key = CAST('0102' AS BLOB);")
if [ "$blank" != 0 ] || [ "$changed" != "TWICE               " ]; then
  echo "after a double-click on 更新: $blank record(s) 0000, name of 0102 \"$changed\"" >&2
  exit 1
fi
echo "a double-click on 更新 stored the change once"

# A master that cannot be opened: the window still closes, but a box says why first, and so do
# standard error and the operator's log; the process ends with the open's status (39).
(
  failing=$(mktemp -d)
  trap 'rm -rf "$failing"' EXIT
  cd "$failing"
  mkdir DATA
  printf 'a letter to the tax office, not a master' > DATA/S0000ZR.DAT
  export XDG_STATE_HOME="$failing/state" LANG=C.UTF-8 LC_ALL=  # no language named: Japanese
  "$binary" 2>"$failing/stderr.txt" &
  failed_app=$!
  box=$(timeout 20 xdotool search --sync --onlyvisible --name "税率マスタ保守" | head -n 1)
  sleep 0.3
  import -window root "$(dirname "$screenshot")/open-failure.png"
  xdotool windowfocus --sync "$box" key Return
  status=0
  timeout 20 tail --pid="$failed_app" -f /dev/null || { echo "the box did not close on Return" >&2; exit 1; }
  wait "$failed_app" || status=$?
  [ "$status" = 39 ] || { echo "rlz630 on a foreign master ended with $status, not 39" >&2; exit 1; }
  words="ファイル $PWD/DATA/S0000ZR.DAT を開けませんでした。"
  grep -qF "RLZ630: $words" stderr.txt || { echo "standard error does not say why:" >&2; cat stderr.txt >&2; exit 1; }
  grep -qF "status 39" stderr.txt || { echo "standard error lacks the status" >&2; exit 1; }
  grep -qE "^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:]{8} [+-][0-9]{4} \[$failed_app\] $words .*status 39" \
    state/rlz630/messages.log || { echo "the log lacks the line:" >&2; cat state/rlz630/messages.log >&2; exit 1; }
  echo "a master that cannot be opened is reported in a box, on standard error and in the log; exit 39"
)

# A look-up while another program holds the master's write lock is served at once from the last
# committed state, without a message; the change after it waits for the lock only while it is held.
stored=$(sqlite3 DATA/S0000ZR.DAT "SELECT hex(record) FROM records WHERE key = CAST('0102' AS BLOB);")
{ echo "BEGIN IMMEDIATE;"; echo "DELETE FROM records WHERE key = CAST('0102' AS BLOB);"; sleep 4
  echo "ROLLBACK;"; } | sqlite3 DATA/S0000ZR.DAT &
holder=$!
sleep 0.5
start_window
xdotool type --delay 30 "102"
xdotool key Return  # the look-up: the fields show 0102 as committed, while the lock is held
sleep 0.5
if grep -q "^RLZ630:" "$work/stderr.txt"; then
  echo "a look-up under another program's write lock reported:" >&2; cat "$work/stderr.txt" >&2; exit 1
fi
wait "$holder"
click 464 79    # 更新: stores what the look-up showed, so 0102 stays as it was
click 545 50    # [END]
wait "$app" || { echo "rlz630 ended with $?" >&2; cat "$work/stderr.txt" >&2; exit 1; }
app=
after=$(sqlite3 DATA/S0000ZR.DAT "SELECT hex(record) FROM records WHERE key = CAST('0102' AS BLOB);")
if [ "$after" != "$stored" ] || grep -q "^RLZ630:" "$work/stderr.txt"; then
  echo "0102 after a look-up under the lock and an update: $after (was $stored)" >&2
  cat "$work/stderr.txt" >&2
  exit 1
fi
echo "a look-up under another program's write lock was served at once and without a message"
