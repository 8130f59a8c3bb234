/*
 * Brings a CSV or fixed-length file into the master, or with --dry-run only tells what that would
 * do. The whole input is read and checked first, and a single bad line stops the command before
 * the master is opened. Then each line is looked up by its code, action_for() picks what to do,
 * and a Tally counts it. A real run ends in one commit(); a failed lookup or write on the way goes
 * to abandon() instead.
 */
#include <algorithm>
#include <iostream>
#include <string>

#include "tool/commands.h"
#include "tool/exit_status.h"
#include "tool/import_input.h"
#include "tool/input_file.h"
#include "tool/master_file.h"
#include "tool/messages.h"
#include "tool/progress.h"

namespace rlz::tool {
namespace {

// The reserved bytes run from here to the end of the record: 31 to 49 in a record of 50 bytes.
constexpr std::size_t kReservedOffset = 31;

struct Tally {
  std::size_t added = 0;
  std::size_t replaced = 0;
  std::size_t unchanged = 0;
  std::size_t kept = 0;
};

// True means the import must stop. Bad lines are listed before the fault of the whole file, as
// both can be present. With 250 bad lines and 100 kept, the second message counts the other 150.
bool refuse_bad_input(const ImportInput& input) {
  for (const BadLine& bad : input.bad_lines) {
    say(std::to_string(bad.number) + std::string(input.numbering) + ": " + bad.reason);
  }
  if (input.bad_line_count > input.bad_lines.size()) {
    say("ほかにも悪い行が " + std::to_string(input.bad_line_count - input.bad_lines.size()) +
        " 行あります（最初の " + std::to_string(input.bad_lines.size()) + " 行だけ示しました）。");
  }
  if (!input.whole_file_fault.empty()) {
    say_error(input.whole_file_fault + "。何も取り込んでいません。");
    return true;
  }
  if (input.bad_line_count == 0) return false;
  say_error("悪い行が " + std::to_string(input.bad_line_count) +
                " 行あるため、何も取り込んでいません。",
            input.hint.empty() ? "示した行を直してから、もう一度 import してください。"
                               : std::string_view(input.hint));
  return true;
}

// What the import does with one line, given the record stored under its code.
enum class Action { kAdd, kReplace, kLeaveUnchanged, kKeep };

// Equality is tested before the replace option, so a line that matches the stored record counts as
// unchanged with or without --replace. The stored record matters only when the lookup found one.
Action action_for(const MasterRecord& incoming, const MasterFile::Lookup lookup,
                  const MasterRecord& stored, bool replace) {
  if (lookup == MasterFile::Lookup::kMissing) return Action::kAdd;
  if (incoming == stored) return Action::kLeaveUnchanged;
  return replace ? Action::kReplace : Action::kKeep;
}

void report(const Tally& tally, bool dry_run, bool replace) {
  std::string summary = "追加 " + std::to_string(tally.added) + " 件、置換 " +
                        std::to_string(tally.replaced) + " 件、変更なし " +
                        std::to_string(tally.unchanged) + " 件";
  if (!replace) summary += "、据え置き " + std::to_string(tally.kept) + " 件（--replace なし）";
  say(dry_run ? "試行のみ（何も変えていません）: " + summary : "取り込みました: " + summary);
}

}  // namespace

int run_import(const Invocation& invocation) {
  const auto& line = invocation.line;
  const bool dry_run = line.has("--dry-run");
  const bool replace = line.has("--replace");
  const auto source = line.arguments.empty() ? std::nullopt : std::optional(line.arguments.front());
  const auto file = InputFile::open(source);
  if (!file) return kFileError;
  const ImportInput input = line.has("--fixed") ? read_fixed_import(*file) : read_csv_import(*file);
  // A read error ends the input just as its normal end does, so it has to be asked for here;
  // without this test the part read before the error could be imported as the whole file.
  if (file->failed()) return kFileError;
  if (refuse_bad_input(input)) return kFaultsFound;

  MasterFile master(invocation.master_name);
  // A trial before there is a master is a trial on an empty one: the import would make it.
  const bool no_master_yet = dry_run && master.missing();
  if (no_master_yet) say("マスタ " + master.path() + " はまだありません。取り込むと作ります。");
  if (!no_master_yet &&
      !master.open(dry_run ? MasterFile::Mode::kRead : MasterFile::Mode::kChangeCreating)) {
    return kMasterUnusable;
  }
  Tally tally;
  Progress progress("取り込み", input.lines.size());
  for (std::size_t i = 0; i < input.lines.size(); ++i) {
    MasterRecord incoming = input.lines[i].record;
    MasterRecord stored{};
    const auto lookup =
        no_master_yet ? MasterFile::Lookup::kMissing : master.read(code_of(incoming), stored);
    if (lookup == MasterFile::Lookup::kFailed) MasterFile::abandon(kMasterUnusable);
    // A CSV line has no reserved bytes: those of the stored record stay as they are.
    if (!line.has("--fixed") && lookup == MasterFile::Lookup::kFound) {
      // This has to come before action_for(): with its reserved bytes still zero, a CSV line equal
      // in all its columns could differ from the stored record and be counted as replaced or kept.
      std::copy(stored.begin() + kReservedOffset, stored.end(), incoming.begin() + kReservedOffset);
    }
    const Action action = action_for(incoming, lookup, stored, replace);
    const std::string code(code_of(incoming));
    switch (action) {
      case Action::kAdd:
        ++tally.added;
        if (dry_run) std::cout << "追加 " << code << '\n';
        if (!dry_run && !master.add(incoming)) MasterFile::abandon(kMasterUnusable);
        break;
      case Action::kReplace:
        ++tally.replaced;
        if (dry_run) std::cout << "置換 " << code << '\n';
        if (!dry_run && !master.replace(incoming)) MasterFile::abandon(kMasterUnusable);
        break;
      case Action::kKeep:
        ++tally.kept;
        if (dry_run) std::cout << "据え置き " << code << '\n';
        break;
      case Action::kLeaveUnchanged: ++tally.unchanged; break;
    }
    progress.advance(i + 1);
  }
  if (dry_run) {
    // A trial has nothing to commit, and with no master yet nothing was opened.
    if (!no_master_yet) master.close();
  } else if (!master.commit()) {
    return kMasterUnusable;
  }
  report(tally, dry_run, replace);
  return kSuccess;
}

}  // namespace rlz::tool
