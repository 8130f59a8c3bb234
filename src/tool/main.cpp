// rlz630-master: the operator's tool for the tax-rate master outside the window.

#include <algorithm>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "platform/lang/text_field.h"
#include "tool/commands.h"
#include "tool/exit_status.h"
#include "data/master_location.h"
#include "tool/menu_workdir.h"
#include "tool/messages.h"
#include "tool/process_guards.h"
#include "tool/tool_version.h"

namespace {

using namespace rlz::tool;

void print_overview(std::ostream& out) {
  out << "使い方: rlz630-master [--workdir DIR | --site] [--master PATH] COMMAND [OPTIONS] [ARGS]\n"
         "税率マスタを画面の外で扱います。マスタは画面と同じく KKPATH.SET の\n"
         "データディレクトリ（既定 DATA）の S0000ZR.DAT、または --master PATH です。\n"
         "  --workdir DIR  DIR で実行します（画面の作業ディレクトリを指定するとき）。\n"
         "  --site         メニューの画面と同じ作業ディレクトリ（/etc/xdg/rlz630/workdir の\n"
         "                 1行目、なければ ~/.local/share/rlz630）で実行します。\n\n"
         "コマンド:\n";
  for (const Command& command : commands()) {
    // Pads the name to a column of 10, so `list` gets 6 spaces. A name longer than 10 characters
    // would wrap the unsigned subtraction into a huge count, so names in the table must stay
    // within that width.
    out << "  " << command.name << std::string(10 - command.name.size(), ' ') << command.summary
        << '\n';
  }
  out << "\n"
         "  --help      この説明（COMMAND --help でコマンドごとの説明）\n"
         "  --version   版を示す\n\n"
         "終了状態: 0 成功、1 検査で問題あり・取り込みを拒否、2 使い方の誤り、\n"
         "          3 マスタが使えない（ない、壊れている、使用中）、4 ファイルの読み書きの失敗、メモリ不足\n";
}

const Command* find_command(std::string_view name) {
  const auto& table = commands();
  const auto found = std::find_if(table.begin(), table.end(),
                                  [name](const Command& command) { return command.name == name; });
  // The pointer leads into the table itself and run() uses it until the command returns, so
  // commands() has to hand out a lasting table, not a temporary.
  return found == table.end() ? nullptr : &*found;
}

// `help_hint` is put directly before "--help", so it is either empty or a command name with a
// space after it: "list " gives "rlz630-master list --help".
int usage_error(std::string_view fault, std::string_view help_hint) {
  say_error(fault, std::string("rlz630-master ") + std::string(help_hint) +
                       "--help で使い方を見てください。");
  return kUsageError;
}

// The master named on the command line, else the one the window would open.
std::optional<std::string> master_name(const std::optional<std::string>& given,
                                       rlz::lang::Runtime& runtime) {
  // A given name is passed on unchecked, and KKPATH.SET plays no part in it.
  if (given) return given;
  std::string located = rlz::data::located_master_name(runtime);
  if (rlz::lang::is_all_spaces(located)) {
    say_error("KKPATH.SET のデータディレクトリが長すぎて、マスタのパスを作れません。",
              "KKPATH.SET を直すか、--master PATH でマスタを指定してください。");
    return std::nullopt;
  }
  return located;
}

// The run as the command line asks for it; its exit status.
int run(int argc, char** argv) {
  const std::vector<std::string> words(argv + 1, argv + argc);
  std::optional<std::string> master;
  std::optional<std::string> workdir;
  std::size_t next = 0;
  // Takes the options before the command; the first word without a leading "-" ends the loop and
  // is the command. When --workdir and --site are both given, or one is repeated, the last one
  // wins.
  for (; next < words.size() && words[next].starts_with("-"); ++next) {
    const std::string& word = words[next];
    if (word == "--help" || word == "-h") {
      print_overview(std::cout);
      return kSuccess;
    }
    if (word == "--version") {
      std::cout << "rlz630-master " << kToolVersion << '\n';
      return kSuccess;
    }
    if (word.starts_with("--master=")) {
      master = word.substr(std::string_view("--master=").size());
    } else if (word == "--master" && next + 1 < words.size()) {
      // Steps onto the value here, and the loop's own increment then steps past it. With --master
      // as the last word the length test fails, and the word ends up in the unknown-option branch.
      master = words[++next];
    } else if (word == "--workdir" && next + 1 < words.size()) {
      workdir = words[++next];
    } else if (word == "--site") {
      workdir = menu_working_directory();
      if (!workdir) return usage_error("HOME がないため、画面の作業ディレクトリが分かりません。", "");
    } else {
      return usage_error("知らないオプションです: " + word, "");
    }
  }
  // Options alone name no work to do. Unlike --help, this is an error, so the same text goes to
  // standard error.
  if (next == words.size()) {
    print_overview(std::cerr);
    return kUsageError;
  }
  const Command* command = find_command(words[next]);
  if (command == nullptr) return usage_error("知らないコマンドです: " + words[next], "");

  // A copy, so that the options common to all commands are not added to the command table.
  Grammar grammar = command->grammar;
  grammar.switches.push_back("--help");
  grammar.valued.push_back("--master");
  const std::vector<std::string> rest(words.begin() + static_cast<std::ptrdiff_t>(next) + 1,
                                      words.end());
  const std::string hint = std::string(command->name) + " ";
  // Looked for before the line is parsed, so help is given even when the rest of the line would be
  // refused.
  if (std::find(rest.begin(), rest.end(), "--help") != rest.end()) {
    std::cout << command->summary << "\n" << command->usage;
    return kSuccess;
  }
  ParsedLine parsed = parse_command_line(rest, grammar);
  if (!parsed.fault.empty()) return usage_error(parsed.fault, hint);
  // A --master after the command replaces one given before it.
  if (const auto given = parsed.line.value("--master")) master = given;

  // The runtime settings are read as the window reads them, and refused as it refuses them,
  // before any master is touched.
  rlz::lang::Runtime runtime;
  runtime.start();
  if (runtime.initialise(rlz::lang::OptionBlock{}) != 0) return kUsageError;
  // Must come before the command runs: MasterFile makes a relative name absolute from the current
  // directory, so a relative --master is taken from the directory entered here.
  if (workdir && !enter_working_directory(*workdir)) return kMasterUnusable;
  const auto name = master_name(master, runtime);
  if (!name) return kMasterUnusable;
  return command->run(Invocation{std::move(parsed.line), *name});
}

}  // namespace

int main(int argc, char** argv) {
  guard_process();
  const int status = run(argc, argv);
  // A failed write to standard output has been said already.
  if (status == kFileError) return status;
  // Results that never reached standard output make the run a file error, whatever status the
  // command itself returned.
  return standard_output_written() ? status : kFileError;
}
