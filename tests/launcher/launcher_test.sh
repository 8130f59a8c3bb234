#!/usr/bin/env bash
# The desktop launcher on its own, beside a stand-in window that records where and how it was
# started: site settings reached through symbolic links that lead nowhere, a Windows editor's byte
# order mark, a launcher reached through a link elsewhere, and its dialogs shown by the real zenity
# in the C locale (no LANG at all), as a session started without a locale has it.
# Usage: xvfb-run -a launcher_test.sh LAUNCHER
set -euo pipefail
source_launcher=$(realpath "$1")

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# The installed layout: the launcher and the window side by side.
mkdir "$scratch/bin" "$scratch/tools"
cp "$source_launcher" "$scratch/bin/rlz630-start"
cat >"$scratch/bin/rlz630" <<EOF
#!/bin/sh
printf '%s|%s\n' "\$(pwd)" "\$*" >"$scratch/window.txt"
EOF
# zenity itself, closing its dialog after a second (status 5) instead of waiting for a click, so
# that a dialog it refuses to show (status 255) is told apart.
real_zenity=$(command -v zenity) || { echo "zenity is not installed" >&2; exit 1; }
cat >"$scratch/tools/zenity" <<EOF
#!/bin/sh
status=0
"$real_zenity" "\$@" --timeout=1 2>"$scratch/zenity-stderr.txt" || status=\$?
printf '%s\n' "\$status" >>"$scratch/dialogs.txt"
EOF
chmod +x "$scratch/bin/rlz630-start" "$scratch/bin/rlz630" "$scratch/tools/zenity"

site=$scratch/site
mkdir -p "$site/DATA"
home=$scratch/home

# Runs the launcher named by $1 in a clean environment without any locale variable, the site's
# settings under $scratch/xdg, with the arguments after it. Sets status, said, window.
run_launcher() {
  local launcher=$1
  shift
  rm -f "$scratch/window.txt" "$scratch/dialogs.txt"
  status=0
  env -i PATH="$scratch/tools:/usr/bin:/bin" DISPLAY="$DISPLAY" XAUTHORITY="${XAUTHORITY:-}" \
    HOME="$home" XDG_CONFIG_DIRS="$scratch/xdg" "$launcher" "$@" 2>"$scratch/stderr.txt" ||
    status=$?
  said=$(cat "$scratch/stderr.txt")
  window=$(cat "$scratch/window.txt" 2>/dev/null || true)
}

# Settings the site may write, each started through the launcher itself and through a relative
# link to it in another directory; the window starts in the site's directory with every argument.
mkdir -p "$scratch/elsewhere" "$scratch/xdg/rlz630"
ln -s ../bin/rlz630-start "$scratch/elsewhere/税率マスタ"
while IFS='|' read -r name line; do
  printf "$line" "$site" >"$scratch/xdg/rlz630/workdir"
  for launcher in "$scratch/bin/rlz630-start" "$scratch/elsewhere/税率マスタ"; do
    run_launcher "$launcher" -name 'two words'
    [ "$status" -eq 0 ] && [ "$window" == "$site|-name two words" ] ||
      fail "$name through $launcher: status $status, window '$window', said '$said'"
  done
done <<'EOF'
a plain line|%s\n
a byte order mark and a Windows line end|\357\273\277%s\r\n
spaces around the path|  %s  \n
EOF

# Settings that cannot be reached: status 1, no window, no directory of the user's own, and the
# Japanese message on standard error and in a dialog zenity did show (closed by its time-out).
unreachable_cases() {
  # Each case sets the site's settings up under $scratch/xdg and prints what the message must say.
  case $1 in
    workdir-dangling)
      ln -s /nonexistent/share/workdir "$scratch/xdg/rlz630/workdir"
      echo "リンク先 /nonexistent/share/workdir に届きません" ;;
    workdir-loop)
      ln -s workdir "$scratch/xdg/rlz630/workdir"
      echo "$scratch/xdg/rlz630/workdir はシンボリックリンクですが、リンクが循環しています" ;;
    config-directory-dangling)
      rmdir "$scratch/xdg/rlz630"
      ln -s /nonexistent/share/rlz630 "$scratch/xdg/rlz630"
      echo "リンク先 /nonexistent/share/rlz630 に届きません" ;;
    site-dangling)
      ln -s /nonexistent/share/kaikei "$scratch/kaikei"
      echo "$scratch/kaikei" >"$scratch/xdg/rlz630/workdir"
      echo "作業ディレクトリ $scratch/kaikei はシンボリックリンクで、リンク先 /nonexistent/share/kaikei に届きません" ;;
    site-loop)
      ln -s kaikei2 "$scratch/kaikei"
      ln -s kaikei "$scratch/kaikei2"
      echo "$scratch/kaikei" >"$scratch/xdg/rlz630/workdir"
      echo "作業ディレクトリ $scratch/kaikei はシンボリックリンクですが、リンクが循環しています" ;;
    site-missing)
      echo "$scratch/kaikei" >"$scratch/xdg/rlz630/workdir"
      echo "作業ディレクトリ $scratch/kaikei がありません" ;;
    window-missing)
      echo "$site" >"$scratch/xdg/rlz630/workdir"
      rm "$scratch/bin/rlz630"
      echo "画面のプログラム $scratch/bin/rlz630 が見つからないか、実行できません" ;;
  esac
}
cp "$scratch/bin/rlz630" "$scratch/window-program"
for case_name in workdir-dangling workdir-loop config-directory-dangling site-dangling site-loop \
  site-missing window-missing; do
  rm -rf "$scratch/xdg" "$scratch/kaikei" "$scratch/kaikei2" "$home"
  cp "$scratch/window-program" "$scratch/bin/rlz630"
  mkdir -p "$scratch/xdg/rlz630"
  expected=$(unreachable_cases "$case_name")
  run_launcher "$scratch/elsewhere/税率マスタ"
  [ "$status" -eq 1 ] || fail "$case_name: exit status $status, not 1"
  [ -z "$window" ] || fail "$case_name: the window started in $window"
  [ ! -e "$home" ] || fail "$case_name: a directory of the user's own was made instead"
  [[ $said == *"$expected"* ]] || fail "$case_name: the launcher said '$said', not '$expected'"
  [[ $said == *"。"*"。" ]] || fail "$case_name: no next step in Japanese: '$said'"
  dialog=$(cat "$scratch/dialogs.txt" 2>/dev/null || true)
  [ "$dialog" == 5 ] ||
    fail "$case_name: zenity showed no dialog (status '$dialog': $(cat "$scratch/zenity-stderr.txt"))"
done

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed" >&2; exit 1; }
echo "the launcher started the window through every setting and link, and told every unreachable one"
