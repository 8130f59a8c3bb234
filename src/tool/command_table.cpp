/*
 * Describes the tool's subcommands as data: each row joins the name and help texts the operator
 * sees to the grammar that limits the command line and the function that does the work. A new
 * subcommand needs a row here and a run function with the common signature. Usage text and grammar
 * are separate entries that nothing compares, so a changed option has to be changed in both.
 */
#include "tool/commands.h"

namespace rlz::tool {

// The table is built on the first call and lives until the process ends, so callers may keep
// references to its rows. The names and texts are views of string literals, which last as long.
const std::vector<Command>& commands() {
  // The braces in each row fill the grammar in order: switches, options with a value, fewest and
  // most arguments. Export's three switches, empty list, 0 and 1 thus allow one optional file.
  // Options carry their dashes because the parser compares them with the word as typed. Backup,
  // restore and undo require exactly one argument; the first two read it without checking that it
  // is there.
  static const std::vector<Command> table = {
      {"export",
       "マスタをコード順に書き出す（CSV または固定長）",
       "使い方: rlz630-master export [--excel | --sjis | --fixed] [FILE]\n"
       "  FILE がないか - のときは標準出力に書きます。\n"
       "  既定は CSV（UTF-8、RFC 4180、見出し行 code,name,symbol,rate、税率は 0.00 の形）。\n"
       "  --excel  Excel で開く CSV（バイト順マーク付きの UTF-8）を書きます。\n"
       "  --sjis   シフトJIS（CP932）の CSV を書きます。\n"
       "  --fixed  50バイトのレコードを保存されているとおりに（予備のバイトも）書きます。\n",
       {{"--fixed", "--excel", "--sjis"}, {}, 0, 1},
       run_export},
      {"import",
       "CSV または固定長のファイルをマスタに取り込む",
       "使い方: rlz630-master import [--fixed] [--replace] [--dry-run] [FILE]\n"
       "  FILE がないか - のときは標準入力から読みます。\n"
       "  全行を確かめ、悪い行が一つでもあれば行番号と理由を示して何も取り込みません。\n"
       "  取り込みは一つのトランザクションです。ファイルにないコードはそのまま残ります。\n"
       "  --fixed    50バイト固定長レコード（CP932）として読みます。既定は CSV で、\n"
       "             UTF-8（バイト順マークの有無を問わず）とシフトJIS（CP932）を読み分けます。\n"
       "             見出し行は code,name,symbol,rate でも コード,名称,記号,税率 でも構いません。\n"
       "  --replace  マスタにあるコードを置き換えます。既定では既存のコードは変えません。\n"
       "  --dry-run  何も変えず、追加・置換・変更なし・据え置きの件数を示します。\n",
       {{"--fixed", "--replace", "--dry-run"}, {}, 0, 1},
       run_import},
      {"check",
       "マスタを検査する（何も変えません）",
       "使い方: rlz630-master check\n"
       "  ファイルの整合性、各レコードの長さ（50バイト）、キーとレコード先頭4バイトの一致、\n"
       "  数字であるべき所の数字、CP932 として読める名称と記号を確かめます。\n"
       "  問題があれば一つずつ示し、終了状態 1 で終わります。\n",
       {{}, {}, 0, 0},
       run_check},
      {"backup",
       "画面が使用中でも一貫したマスタの写しを取る",
       "使い方: rlz630-master backup FILE\n"
       "  FILE は新しいファイルでなければなりません（既にあるファイルは上書きしません）。\n",
       {{}, {}, 1, 1},
       run_backup},
      {"restore",
       "バックアップをマスタに戻す（画面が閉じているときだけ）",
       "使い方: rlz630-master restore FILE\n"
       "  FILE が税率マスタであることを確かめてから戻します。置き換えたマスタは\n"
       "  S0000ZR.DAT.before-restore-<日時> として同じディレクトリに残します。\n",
       {{}, {}, 1, 1},
       run_restore},
      {"list",
       "税率一覧表を PDF で作る",
       "使い方: rlz630-master list --pdf FILE\n"
       "  コード順の税率一覧表を A4 の PDF に書きます（表題、日付、ページ番号、マスタのパス）。\n",
       {{}, {"--pdf"}, 0, 0},
       run_list},
      {"history",
       "追加・置換・削除の変更履歴を示す",
       "使い方: rlz630-master history [--code CODE] [--since DATE] [--csv]\n"
       "  画面と rlz630-master による変更を古い順に、番号、日時、利用者@ホスト、プログラム、\n"
       "  コード、操作、変更前 → 変更後（名称 / 記号 / 税率）で示します。\n"
       "  --code CODE    そのコードの変更だけ\n"
       "  --since DATE   その日時以後の変更だけ（例: 2026-12-01 または \"2026-12-01 09:00\"）\n"
       "  --csv          CSV（UTF-8、RFC 4180）で書きます。\n",
       {{"--csv"}, {"--code", "--since"}, 0, 0},
       run_history},
      {"undo",
       "変更を一つ取り消す（それ自体も変更として記録されます）",
       "使い方: rlz630-master undo CHANGE\n"
       "  変更番号 CHANGE の前の状態にレコードを戻します。そのレコードがその後も\n"
       "  変わっているときは、理由を示して何もしません。\n",
       {{}, {}, 1, 1},
       run_undo},
  };
  return table;
}

}  // namespace rlz::tool
