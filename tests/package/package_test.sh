#!/usr/bin/env bash
# Builds the Debian package from the build tree, checks it as lintian, the desktop, software centres,
# bash completion and the manual would find it, and starts the unpacked window through its desktop entry's launcher in scratch
# homes: where the site's setting or the user's data directory puts it, and how each failure of
# the launcher is told.
# Usage: xvfb-run -a package_test.sh BUILD_DIR PROJECT_VERSION
set -euo pipefail
build=$(realpath "$1")
version=$2

scratch=$(mktemp -d)
cleanup() {
  if [ -n "${window:-}" ]; then kill "$window" 2>/dev/null || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# The package, and what dpkg and lintian say of it.
cpack -G DEB -B "$scratch/out" --config "$build/CPackConfig.cmake" >"$scratch/cpack.log" ||
  { cat "$scratch/cpack.log" >&2; exit 1; }
deb=$scratch/out/rlz630_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || { echo "no package at $deb" >&2; ls "$scratch/out" >&2; exit 1; }
depends=$(dpkg-deb -f "$deb" Depends)
for needed in fonts-ipafont-gothic libpq5 libqt6widgets6 libsqlite3-0; do
  [[ ", $depends," == *", $needed "* || ", $depends," == *", $needed,"* ]] ||
    fail "Depends lacks $needed: $depends"
done
# Informational tags too: the hardening flags, the stripped programs.
lintian --display-info --fail-on error,warning,info "$deb" 2>/dev/null ||
  fail "lintian: $(lintian --display-info "$deb" 2>/dev/null)"

root=$scratch/root
dpkg-deb -x "$deb" "$root"

# The desktop finds the entry under applications/, its command in the binary directory and its
# icon in the hicolor theme.
entry=$root/usr/share/applications/rlz630.desktop
desktop-file-validate "$entry" || fail "desktop-file-validate rejects $entry"
exec_line=$(sed -n 's/^Exec=//p' "$entry")
command=${exec_line%% *}
launcher=$root/usr/bin/$command
[ -x "$launcher" ] || fail "the entry's command $command is not an installed program"
icon=$(sed -n 's/^Icon=//p' "$entry")
[ -f "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no icon $icon in hicolor"

# Software centres find the program by the metainfo, which names the menu entry.
metainfo=("$root"/usr/share/metainfo/*.metainfo.xml)
if [ -f "${metainfo[0]}" ]; then
  appstreamcli validate --no-net "${metainfo[0]}" >"$scratch/appstream.txt" 2>&1 ||
    fail "appstreamcli rejects ${metainfo[0]}: $(cat "$scratch/appstream.txt")"
  grep -qF '<launchable type="desktop-id">rlz630.desktop</launchable>' "${metainfo[0]}" ||
    fail "the metainfo does not name the menu entry rlz630.desktop"
else
  fail "no metainfo under /usr/share/metainfo"
fi

# bash-completion loads the operator tool's completion from the package on first use, and it
# completes the tool's commands, their options and the files they take.
completions() {
  # Usage: completions WORD... ; the last word is the one being completed.
  XDG_DATA_DIRS="$root/usr/share" PATH="$root/usr/bin:$PATH" bash -c '
    source /usr/share/bash-completion/bash_completion
    _completion_loader rlz630-master
    [[ $(complete -p rlz630-master) == *"-F _rlz630_master "* ]] || exit 1
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    COMP_LINE="$*"
    COMP_POINT=${#COMP_LINE}
    _rlz630_master
    [ ${#COMPREPLY[@]} -eq 0 ] || printf "%s\n" "${COMPREPLY[@]}" | sort | tr "\n" " "' \
    completions "$@"
}
mkdir "$scratch/completing"
touch "$scratch/completing/master.csv"
while IFS='|' read -r line expected; do
  read -ra words <<<"$line"
  [ "${line: -1}" != " " ] || words+=("")
  got=$(cd "$scratch/completing" && completions "${words[@]}") ||
    { fail "bash-completion does not load a completion for rlz630-master"; break; }
  [ "$got" == "$expected" ] || fail "completing '$line': '$got', not '$expected'"
done <<'EOF'
rlz630-master |backup check export history import list restore undo 
rlz630-master --master m.DAT ex|export 
rlz630-master im|import 
rlz630-master import --|--dry-run --fixed --help --master --replace 
rlz630-master import m|master.csv 
rlz630-master list --pdf |master.csv 
rlz630-master history --code |
rlz630-master --|--help --master --site --version --workdir 
rlz630-master export --|--excel --fixed --help --master --sjis 
rlz630-master --workdir d|
EOF

# Every installed program has a manual page where man looks for it, and the page reads cleanly.
for program in "$root"/usr/bin/*; do
  name=$(basename "$program")
  page=$(man -M "$root/usr/share/man" -w "$name" 2>/dev/null) || { fail "no manual page for $name"; continue; }
  [[ $page == "$root"/* ]] || fail "the manual page of $name is $page, not the package's"
  warnings=$(MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null) || true
  [ -z "$warnings" ] || fail "the manual page of $name: $warnings"
done
# The manual pages name every setting and file the programs read or write.
while read -r page words; do
  for word in $words; do
    zgrep -qF -- "$word" "$root/usr/share/man/man1/$page.1.gz" || fail "man $page never names $word"
  done
done <<'EOF'
rlz630 runtime.conf record-manager workdir messages.log XDG_STATE_HOME LANG PGSERVICE pg_service.conf .pgpass root.crt sslrootcert connect_timeout tcp_user_timeout
rlz630-master runtime.conf record-manager workdir LANG PGSERVICE pg_service.conf .pgpass root.crt
EOF
for document in README.md copyright changelog.gz; do
  [ -f "$root/usr/share/doc/rlz630/$document" ] || fail "no /usr/share/doc/rlz630/$document"
done
[[ $(zcat "$root/usr/share/doc/rlz630/changelog.gz" | head -n 1) == "rlz630 ($version) "* ]] ||
  fail "the change log's latest entry is not version $version"

# A stand-in for zenity records the dialogs the launcher shows, so that none waits for a click.
mkdir "$scratch/bin"
printf '#!/bin/sh\nprintf "%%s\\n" "$*" >>"%s"\n' "$scratch/dialogs.txt" >"$scratch/bin/zenity"
chmod +x "$scratch/bin/zenity"

# Runs the launcher in a clean environment with the given variables, in the background.
launch() {
  env -i PATH="$scratch/bin:$PATH" DISPLAY="$DISPLAY" XAUTHORITY="${XAUTHORITY:-}" LANG=C.UTF-8 \
    "$@" "$launcher" -name rlz630-under-test 2>"$scratch/stderr.txt" &
  window=$!
}

# Starts the window through the launcher and waits until its master exists.
# Usage: expect_window MASTER WORKING_DIRECTORY VARIABLE=VALUE...
expect_window() {
  local master=$1 directory=$2
  shift 2
  launch "$@"
  for _ in $(seq 100); do [ -f "$master" ] && break; kill -0 "$window" 2>/dev/null || break; sleep 0.2; done
  if [ ! -f "$master" ]; then
    fail "with $*: no master at $master; the launcher said: $(cat "$scratch/stderr.txt")"
  else
    [ "$(readlink "/proc/$window/cwd")" == "$directory" ] ||
      fail "with $*: the window works in $(readlink "/proc/$window/cwd"), not $directory"
    [ "$(tr '\0' ' ' <"/proc/$window/cmdline")" == "$root/usr/bin/rlz630 -name rlz630-under-test " ] ||
      fail "with $*: the window's command line is $(tr '\0' ' ' <"/proc/$window/cmdline")"
  fi
  kill "$window" 2>/dev/null || true
  wait "$window" 2>/dev/null || true
  window=
}

# The first start for a user creates the working directory with its DATA/ under the data home.
home=$scratch/home
mkdir "$home"
none=$scratch/no-site-setting
expect_window "$home/.local/share/rlz630/DATA/S0000ZR.DAT" "$home/.local/share/rlz630" \
  HOME="$home" XDG_CONFIG_DIRS="$none"
expect_window "$scratch/data/rlz630/DATA/S0000ZR.DAT" "$scratch/data/rlz630" \
  HOME="$home" XDG_DATA_HOME="$scratch/data" XDG_CONFIG_DIRS="$none"

# KKPATH.SET in the user's working directory names the data directory, as anywhere.
mkdir "$scratch/kaikei"
echo "$scratch/kaikei" >"$home/.local/share/rlz630/KKPATH.SET"
expect_window "$scratch/kaikei/S0000ZR.DAT" "$home/.local/share/rlz630" \
  HOME="$home" XDG_CONFIG_DIRS="$none"

# The site's setting wins over the user's directory; its line may end the Windows way.
site=$scratch/site
mkdir -p "$site/DATA" "$scratch/xdg/rlz630"
printf '%s\r\n' "$site" >"$scratch/xdg/rlz630/workdir"
expect_window "$site/DATA/S0000ZR.DAT" "$site" \
  HOME="$scratch/site-user" XDG_CONFIG_DIRS="$none:$scratch/xdg"
[ ! -e "$scratch/site-user" ] || fail "the site's setting still made a directory for the user"

# Each failure of the launcher: exit status 1, no window, a Japanese message on standard error and
# in a dialog.
touch "$scratch/a-file"
while IFS='|' read -r workdir_line data_home expected; do
  mkdir -p "$scratch/case"
  rm -f "$scratch/dialogs.txt"
  config=$none
  if [ "$workdir_line" != "-" ]; then
    mkdir -p "$scratch/case/xdg/rlz630"
    printf '%s\n' "$workdir_line" >"$scratch/case/xdg/rlz630/workdir"
    config=$scratch/case/xdg
  fi
  launch HOME="$scratch/case/home" XDG_DATA_HOME="$data_home" XDG_CONFIG_DIRS="$config"
  status=0
  wait "$window" || status=$?
  window=
  said=$(cat "$scratch/stderr.txt")
  case_name="site '$workdir_line', data home '$data_home'"
  [ "$status" -eq 1 ] || fail "$case_name: exit status $status, not 1"
  [[ $said == *"$expected"* ]] || fail "$case_name: the launcher said '$said', not '$expected'"
  grep -qF "$expected" "$scratch/dialogs.txt" 2>/dev/null || fail "$case_name: no dialog said '$expected'"
  [ -z "$(find "$scratch/case" -name S0000ZR.DAT)" ] || fail "$case_name: a master was created"
  rm -rf "$scratch/case"
done <<EOF
$scratch/missing|$scratch/data|サイトの作業ディレクトリ $scratch/missing がありません
relative/dir|$scratch/data|絶対パスではありません
|$scratch/data|作業ディレクトリが書かれていません
-|$scratch/a-file|作業ディレクトリ $scratch/a-file/rlz630/DATA を作れません
EOF

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed" >&2; exit 1; }
echo "package $(basename "$deb") checked; the launcher started the unpacked window in every working directory"
