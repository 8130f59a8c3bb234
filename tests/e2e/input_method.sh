#!/usr/bin/env bash
# Types into the real rlz630 through a real input method, as Japanese operators do: fcitx5 with
# mozc (Qt's fcitx5 plugin), then ibus with mozc (Qt's own ibus plugin); romaji converted with
# Space and committed with Return. Each framework runs on an X display and a D-Bus session of its
# own. After each case of the table the stored record is checked byte for byte. Once, the names
# a screen reader gets through AT-SPI are checked too.
#
# mozc refuses to run as root: run as root, the test creates an unprivileged user of its own
# (rlz630-e2e) and runs the display, the input method and the window as that user, in a scratch
# directory that user owns.
# Usage: input_method.sh RLZ630_BINARY SCREENSHOT_DIRECTORY
set -euo pipefail
readonly operator=rlz630-e2e

if [ "${1:-}" != --as-operator ]; then
  binary=$(realpath "$1")
  screenshots=$(realpath -m "$2")
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  # The operator may not reach the build tree: it runs copies.
  install -m 0755 "$binary" "$work/rlz630"
  install -m 0755 "$0" "$work/input_method.sh"
  install -m 0644 "$(dirname "$0")/at_spi_names.py" "$(dirname "$0")/await.sh" "$work/"
  mkdir -p "$screenshots"
  if [ "$(id -u)" = 0 ]; then
    # Other tests make accounts at the same time; useradd takes one at a time.
    flock /tmp/rlz630-test-accounts.lock sh -c 'id "$1" >/dev/null 2>&1 ||
      useradd --system --user-group --no-create-home --home-dir /nonexistent \
        --shell /usr/sbin/nologin "$1"' sh "$operator"
    chown -R "$operator:" "$work"
    status=0
    runuser -u "$operator" -- "$work/input_method.sh" --as-operator "$work" || status=$?
  else
    status=0
    "$work/input_method.sh" --as-operator "$work" || status=$?
  fi
  cp "$work"/*.png "$screenshots"/ 2>/dev/null || true
  exit "$status"
fi

# ---- from here on as the operator, in the scratch directory ----
work=$2
cd "$work"
export HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
  XDG_CACHE_HOME="$work/cache" XDG_STATE_HOME="$work/state" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$XDG_RUNTIME_DIR" DATA "$XDG_CONFIG_HOME/fcitx5" "$XDG_CONFIG_HOME/mozc"
chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM SESSION_MANAGER
export LANG=C.UTF-8 LC_ALL=

# fcitx5: mozc in the one group, on in every new field.
cat >"$XDG_CONFIG_HOME/fcitx5/profile" <<'EOF'
[Groups/0]
Name=Default
Default Layout=us
DefaultIM=mozc

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name=mozc
Layout=

[GroupOrder]
0=Default
EOF
cat >"$XDG_CONFIG_HOME/fcitx5/config" <<'EOF'
[Behavior]
ActiveByDefault=True
ShareInputState=No
EOF
# ibus: mozc starts in hiragana rather than direct input.
cat >"$XDG_CONFIG_HOME/mozc/ibus_config.textproto" <<'EOF'
engines {
  name : "mozc-jp"
  longname : "Mozc"
  layout : "default"
  layout_variant : ""
  layout_option : ""
  rank : 80
}
active_on_launch: True
EOF

# Every process started from here on carries this mark, also those that the input methods start
# and detach (mozc_server), so that they can all be ended, and only they.
export RLZ630_INPUT_METHOD_TEST="$work"
marked_processes() {
  local process
  for process in $(pgrep -u "$(id -u)"); do
    [ "$process" = $$ ] && continue
    { tr '\0' '\n' <"/proc/$process/environ"; } 2>/dev/null |
      grep -qxF "RLZ630_INPUT_METHOD_TEST=$work" && echo "$process"
  done
  return 0
}
cleanup() {
  local process
  for process in $(marked_processes); do kill "$process" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap cleanup EXIT

exec {displayfd}>"$work/display"
Xvfb -displayfd "$displayfd" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"

framework=
failures=0
fail() { echo "FAILED $framework: $case: $*" >&2; failures=$((failures + 1)); }
source "$work/await.sh"

start_fcitx5() {
  export QT_IM_MODULE=fcitx XMODIFIERS=@im=fcitx
  fcitx5 --disable=ibusfrontend,wayland,waylandim,kimpanel,notificationitem,notifications,emoji,spell,clipboard,quickphrase,unicode \
    >"$work/fcitx5.log" 2>&1 &
  im=$!
  await fcitx5-remote || { cat "$work/fcitx5.log" >&2; echo "fcitx5 did not start" >&2; exit 1; }
}

start_ibus() {
  export QT_IM_MODULE=ibus XMODIFIERS=@im=ibus
  ibus-daemon --single --emoji-extension=disable >"$work/ibus.log" 2>&1 &
  im=$!
  # Whether mozc has become the engine shows in what ibus reports, sooner than in the status of
  # the command that asks for it.
  local _
  for _ in $(seq 50); do
    ibus engine mozc-jp >/dev/null 2>&1 || true
    [ "$(ibus engine 2>/dev/null)" = mozc-jp ] && return 0
    sleep 0.2
  done
  cat "$work/ibus.log" >&2
  echo "ibus did not start mozc" >&2
  exit 1
}

# Ends the framework with everything it started, and its session bus; the display stays.
stop_input_method() {
  local process
  for process in $(marked_processes); do
    [ "$(cat "/proc/$process/comm" 2>/dev/null)" = Xvfb ] || kill "$process" 2>/dev/null || true
  done
  wait "$im" 2>/dev/null || true
}

# Starts the window in the scratch directory and gives it the keyboard.
start_window() {
  "$work/rlz630" 2>"$work/stderr.txt" &
  app=$!
  window=$(timeout 20 xdotool search --sync --name "税率マスタ保守" | head -n 1)
  xdotool windowfocus --sync "$window"
  sleep 0.5
}

end_window() {
  xdotool mousemove --window "$window" 545 50 click 1  # [END]
  if ! timeout 10 tail --pid="$app" -f /dev/null; then
    kill "$app"
    fail "the window did not close after [END]"
    return 1
  fi
  wait "$app" || { fail "rlz630 ended with $?: $(cat "$work/stderr.txt")"; return 1; }
}

# The steps of a case, one word each: text typed, +Key pressed, @control clicked,
# [screenshot] saved.
drive() {
  local step
  for step in "$@"; do
    case "$step" in
      +*) xdotool key "${step#+}" ;;
      @code) xdotool mousemove --window "$window" 130 52 click 1 ;;
      @symbol) xdotool mousemove --window "$window" 115 124 click 1 ;;
      @update) xdotool mousemove --window "$window" 464 79 click 1 ;;
      '[screenshot]') import -window root "$work/input-method-$framework.png" ;;
      *) xdotool type --delay 60 "$step" ;;
    esac
    sleep 0.4
  done
}

# The CP932 bytes of a text in hex, padded with spaces to a width in bytes.
padded_hex() {
  local hex
  hex=$(printf '%s' "$1" | iconv -f UTF-8 -t CP932 | xxd -p | tr -d '\n')
  while [ "${#hex}" -lt $(($2 * 2)) ]; do hex+=20; done
  printf '%s' "$hex"
}
# The 50 bytes of a category in hex: code, name (20), rate as 999V99, symbol (2), 19 zero bytes.
record() {
  printf '%s' "$(padded_hex "$1" 4)$(padded_hex "$2" 20)$(padded_hex "$3" 5)$(padded_hex "$4" 2)$(printf '%038d' 0)" |
    tr a-f A-F
}
stored() { sqlite3 DATA/S0000ZR.DAT "SELECT hex(record) FROM records WHERE key = CAST('$1' AS BLOB);"; }

# What each case starts from: 0102 課税 at 0.50% with the symbol か, and a category whose name
# fills 19 of its 20 bytes; no 0103 and no 0000.
seed() {
  sqlite3 DATA/S0000ZR.DAT "DELETE FROM records WHERE key IN (CAST('0000' AS BLOB), CAST('0103' AS BLOB));
    INSERT OR REPLACE INTO records VALUES (CAST('0102' AS BLOB), X'$(record 0102 課税 00050 か)');
    INSERT OR REPLACE INTO records VALUES (CAST('0104' AS BLOB), X'$(record 0104 ABCDEFGHIJKLMNOPQRS 00800 '')');"
}

# name | steps (the window starts in the code field) | code to check | name | rate | symbol
cases=(
  "a converted name; code and rate take one Return|103 +Return kazei +space [screenshot] +Return +Return ka +Return +Return .5 +Return @update|0103|課税|00050|か"
  "Escape twice over the selected name gives it back|102 +Return menzei +Escape +Escape +Return @update|0102|課税|00050|か"
  "a click in the symbol while converting commits into the name|102 +Return menzei +space @symbol @update|0102|免税|00050|か"
  "a click in the code while converting keeps the code|102 +Return kazei +space @code @update|0102|課税|00050|か"
  "a refused key over the selected code changes nothing|102 +Return +shift+Tab a @update|0102|課税|00050|か"
  "a commit too long for the name is cut at a character|102 +Return aiueoaiueoaiueo +Return @update|0102|あいうえおあいうえお|00050|か"
  "the wave dash and full-width digits are stored as CP932|102 +Return ~12 +Return +Return +Return 8 +Return @update|0102|～１２|00800|か"
  "a half-width voiced letter past the limit is cut before the letter|104 +Return +End de-ta +F8 +Return @update|0104|ABCDEFGHIJKLMNOPQRS|00800|"
)

run_cases() {
  local entry steps code name rate symbol expected actual
  for entry in "${cases[@]}"; do
    IFS='|' read -r case steps code name rate symbol <<<"$entry"
    seed
    start_window
    # shellcheck disable=SC2086  # one word per step
    drive $steps
    end_window || continue
    expected=$(record "$code" "$name" "$rate" "$symbol")
    actual=$(stored "$code")
    [ "$actual" = "$expected" ] || { fail "record $code: expected $expected, stored $actual"; continue; }
    if [ "$(sqlite3 DATA/S0000ZR.DAT "SELECT count(*) FROM records WHERE key = CAST('0000' AS BLOB);")" != 0 ]; then
      fail "a category 0000 was stored"
      continue
    fi
    echo "$framework: $case"
  done
}

# Once, what a screen reader learns through AT-SPI.
check_accessibility() {
  case="accessible names"
  /usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/at-spi.log" 2>&1 &
  await has_owner org.a11y.Bus || { fail "no accessibility bus"; return; }
  QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 start_window
  /usr/bin/python3 "$work/at_spi_names.py" || fail "not as a screen reader needs them"
  end_window && echo "$framework: the form, its fields and their captions as AT-SPI reports them"
}
has_owner() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner "string:$1" | grep -q "boolean true"
}

for framework in fcitx5 ibus; do
  rm -f DATA/S0000ZR.DAT
  start_window
  end_window  # creates the master
  eval "$(dbus-launch --sh-syntax)"  # a session bus of the framework's own
  "start_$framework"
  [ "$framework" = fcitx5 ] && check_accessibility
  run_cases
  stop_input_method
done
[ "$failures" = 0 ] || { echo "$failures case(s) failed" >&2; exit 1; }
