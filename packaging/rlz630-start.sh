#!/bin/sh
# Starts the RLZ630 window in the working directory the site chose, as the desktop menu does.
#
# The site names its working directory in the first line of rlz630/workdir under a system-wide
# configuration directory ($XDG_CONFIG_DIRS, /etc/xdg when unset): /etc/xdg/rlz630/workdir. That
# directory must exist; it is never created here, so an unmounted share cannot be mistaken for an
# empty office. Without the setting each user works in $XDG_DATA_HOME/rlz630 (~/.local/share/rlz630),
# created with its DATA/ on first start. The window then finds KKPATH.SET and DATA/ there as always.
# Every argument goes to the window unchanged.

set -f # no file name expansion: directory lists are split at ':' only

fail() {
  # $1: what happened, $2: what to do. Japanese, for the operator; a dialog when one can be shown.
  printf 'rlz630-start: %s\n%s\n' "$1" "$2" >&2
  if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && command -v zenity >/dev/null 2>&1; then
    zenity --error --title='税率マスタ保守' --no-markup --text="$1

$2" >/dev/null 2>&1
  fi
  exit 1
}

site_setting() {
  old_ifs=$IFS
  IFS=:
  for config_dir in ${XDG_CONFIG_DIRS:-/etc/xdg}; do
    case $config_dir in /*) ;; *) continue ;; esac
    if [ -e "$config_dir/rlz630/workdir" ]; then
      IFS=$old_ifs
      printf '%s\n' "$config_dir/rlz630/workdir"
      return
    fi
  done
  IFS=$old_ifs
}

site_directory() {
  setting=$1
  if ! { [ -f "$setting" ] && [ -r "$setting" ]; }; then
    fail "サイトの設定 $setting を読めません。" \
      "システム管理者に、このファイルを読めるようにするか取り除くよう依頼してください。"
  fi
  # The first line, without a Windows line end or spaces around it.
  directory=$(sed -e '1!d' -e 's/\r$//' -e 's/^[[:space:]]*//' -e 's/[[:space:]]*$//' "$setting")
  case $directory in
    /*) ;;
    '') fail "サイトの設定 $setting に作業ディレクトリが書かれていません。" \
      "1行目に作業ディレクトリを絶対パス（例: /srv/rlz630）で書くよう、システム管理者に依頼してください。" ;;
    *) fail "サイトの設定 $setting の作業ディレクトリ「$directory」が絶対パスではありません。" \
      "1行目を / で始まる絶対パスに直すよう、システム管理者に依頼してください。" ;;
  esac
  [ -d "$directory" ] ||
    fail "サイトの作業ディレクトリ $directory がありません（設定: $setting）。" \
      "共有ディスクがつながっているか確かめ、ディレクトリを作るか設定を直すよう、システム管理者に依頼してください。"
  printf '%s\n' "$directory"
}

user_directory() {
  case ${XDG_DATA_HOME:-} in
    /*) data_home=$XDG_DATA_HOME ;;
    *)
      [ -n "${HOME:-}" ] ||
        fail "ホームディレクトリが分からないため、作業ディレクトリを決められません。" \
          "HOME を設定してからもう一度起動してください。"
      data_home=$HOME/.local/share
      ;;
  esac
  directory=$data_home/rlz630
  reason=$(mkdir -p -- "$directory/DATA" 2>&1) ||
    fail "作業ディレクトリ $directory/DATA を作れません（$reason）。" \
      "そのディレクトリの場所の書き込み権限と空き容量を確かめてから、もう一度起動してください。"
  printf '%s\n' "$directory"
}

setting=$(site_setting)
if [ -n "$setting" ]; then
  directory=$(site_directory "$setting") || exit 1
else
  directory=$(user_directory) || exit 1
fi

# The window beside this launcher, found before the working directory changes.
window=$(cd -- "$(dirname -- "$0")" && pwd)/rlz630
cd -- "$directory" 2>/dev/null ||
  fail "作業ディレクトリ $directory に入れません。" \
    "このディレクトリを開く権限があるか確かめてください。"
exec "$window" "$@"
