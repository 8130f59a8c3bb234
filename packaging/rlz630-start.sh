#!/bin/sh
# Starts the RLZ630 window in the working directory the site chose, as the desktop menu does.
#
# The site names its working directory in the first line of rlz630/workdir under a system-wide
# configuration directory ($XDG_CONFIG_DIRS, /etc/xdg when unset): /etc/xdg/rlz630/workdir. That
# directory must exist; it is never created here, so an unmounted share cannot be mistaken for an
# empty office. A setting that is there but cannot be reached (a symbolic link into a share that is
# not mounted, a loop of links) is reported too, never taken for no setting. Without the setting
# each user works in $XDG_DATA_HOME/rlz630 (~/.local/share/rlz630), created with its DATA/ on first
# start. The window then finds KKPATH.SET and DATA/ there as always. Every argument goes to the
# window unchanged.

set -f # no file name expansion: directory lists are split at ':' only

fail() {
  # $1: what happened, $2: what to do. Japanese, for the operator; a dialog when one can be shown.
  printf 'rlz630-start: %s\n%s\n' "$1" "$2" >&2
  if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && command -v zenity >/dev/null 2>&1; then
    # GTK refuses the Japanese text outside a UTF-8 locale (LANG unset is the C locale); C.UTF-8
    # is always there and keeps the user's own UTF-8 locale, with its button labels, when set.
    case $(locale charmap 2>/dev/null) in
      UTF-8) dialog_locale=${LC_ALL:-} ;;
      *) dialog_locale=C.UTF-8 ;;
    esac
    LC_ALL=$dialog_locale zenity --error --title='税率マスタ保守' --no-markup --text="$1

$2" >/dev/null 2>&1
  fi
  exit 1
}

# Where a chain of symbolic links starting at $1 ends; fails after 40 links, as the kernel would.
link_end() {
  path=$1
  links=0
  while [ -L "$path" ]; do
    links=$((links + 1))
    [ "$links" -le 40 ] || return 1
    target=$(readlink -- "$path")
    case $target in
      /*) path=$target ;;
      *) path=${path%/*}/$target ;;
    esac
  done
  printf '%s\n' "$path"
}

# Stops when $2, named as $1 in the message, is a symbolic link that leads nowhere: into a share that
# is not mounted, or round in a loop. $3 is said after the path.
fail_if_unreachable_link() {
  [ -L "$2" ] && [ ! -e "$2" ] || return 0
  if end=$(link_end "$2"); then
    why="シンボリックリンクで、リンク先 $end に届きません"
  else
    why="シンボリックリンクですが、リンクが循環しています"
  fi
  fail "$1 $2 は$why${3:-}。" \
    "共有ディスクがつながっているか確かめ、リンクを直すよう、システム管理者に依頼してください。"
}

# Whether the configuration directory $1 holds the site's setting, or hides one: rlz630/ a link
# that leads nowhere, or a directory this user may not search.
holds_setting() {
  [ -e "$1/rlz630/workdir" ] || [ -L "$1/rlz630/workdir" ] ||
    { [ -L "$1/rlz630" ] && [ ! -e "$1/rlz630" ]; } ||
    { [ -d "$1/rlz630" ] && [ ! -x "$1/rlz630" ]; }
}

site_setting() {
  old_ifs=$IFS
  IFS=:
  for config_dir in ${XDG_CONFIG_DIRS:-/etc/xdg}; do
    case $config_dir in /*) ;; *) continue ;; esac
    if holds_setting "$config_dir"; then
      IFS=$old_ifs
      printf '%s\n' "$config_dir/rlz630/workdir"
      return
    fi
  done
  IFS=$old_ifs
}

site_directory() {
  setting=$1
  fail_if_unreachable_link "サイトの設定のディレクトリ" "${setting%/workdir}"
  fail_if_unreachable_link "サイトの設定" "$setting"
  if ! { [ -f "$setting" ] && [ -r "$setting" ]; }; then
    fail "サイトの設定 $setting を読めません。" \
      "システム管理者に、このファイルを読めるようにするか取り除くよう依頼してください。"
  fi
  # The first line, without a UTF-8 byte order mark (Windows editors write one), a Windows line end
  # or spaces around it. Bytes, not characters: the path is whatever the file system holds.
  directory=$(LC_ALL=C sed -e '1!d' -e 's/^\xEF\xBB\xBF//' -e 's/\r$//' \
    -e 's/^[[:space:]]*//' -e 's/[[:space:]]*$//' "$setting")
  case $directory in
    /*) ;;
    '') fail "サイトの設定 $setting に作業ディレクトリが書かれていません。" \
      "1行目に作業ディレクトリを絶対パス（例: /srv/rlz630）で書くよう、システム管理者に依頼してください。" ;;
    *) fail "サイトの設定 $setting の作業ディレクトリ「$directory」が絶対パスではありません。" \
      "1行目を / で始まる絶対パスに直すよう、システム管理者に依頼してください。" ;;
  esac
  fail_if_unreachable_link "サイトの作業ディレクトリ" "$directory" "（設定: $setting）"
  if [ -e "$directory" ] && [ ! -d "$directory" ]; then
    fail "サイトの作業ディレクトリ $directory はディレクトリではありません（設定: $setting）。" \
      "設定の1行目をディレクトリに直すよう、システム管理者に依頼してください。"
  fi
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

# The window beside this launcher's real file, so that a link to the launcher elsewhere (a menu of
# the site's own, ~/bin) starts the same window; found before the working directory changes.
launcher=$(readlink -f -- "$0") || launcher=$0
window=$(cd -- "$(dirname -- "$launcher")" && pwd)/rlz630
[ -x "$window" ] ||
  fail "画面のプログラム $window が見つからないか、実行できません。" \
    "rlz630 パッケージを入れ直すよう、システム管理者に依頼してください。"
cd -- "$directory" 2>/dev/null ||
  fail "作業ディレクトリ $directory に入れません。" \
    "このディレクトリを開く権限があるか確かめてください。"
exec "$window" "$@"
