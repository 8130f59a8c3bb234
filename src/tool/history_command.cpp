/*
 * Lists the recorded changes of a master and takes a single one back. Both commands load the
 * history through read_history() before any listing is printed or the master is opened for change.
 * The listing filters the changes and prints their before and after images. The undo compares the
 * stored record with the change's after image and, only if they agree, puts the before image back
 * and commits.
 */
#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "data/zr_record.h"
#include "platform/files/record_managers.h"
#include "tool/commands.h"
#include "tool/csv.h"
#include "tool/exit_status.h"
#include "tool/master_file.h"
#include "tool/messages.h"

namespace rlz::tool {
namespace {

using files::RecordChange;

// The missing image tells the kind of change: no before image is an addition, no after image a
// deletion, both present a replacement.
std::string_view action_of(const RecordChange& change) {
  if (!change.before) return "追加";
  if (!change.after) return "削除";
  return "置換";
}

// The image's name, symbol and rate; three empty fields for no record.
std::vector<std::string> fields_of(const std::optional<std::string>& image) {
  if (!image) return {"", "", ""};
  MasterRecord record{};
  // A short image leaves zero bytes at the end of the record and a long one is cut. The size test
  // that follows keeps either from being shown as a real record.
  std::copy_n(image->begin(), std::min(image->size(), record.size()), record.begin());
  if (image->size() != record.size() || !faults_of(record).empty()) {
    return {"（読めないレコード）", "", ""};
  }
  const TaxCategory category = category_of(record);
  return {category.name, category.symbol, category.rate};
}

std::string shown(const std::optional<std::string>& image) {
  if (!image) return "なし";
  const auto fields = fields_of(image);
  return fields[0] + " / " + fields[1] + " / " + fields[2];
}

// What makes the image `image` unfit to be stored under `key` as `record`; empty when nothing.
std::string fault_of_restored(const std::string& image, std::string_view key,
                              const MasterRecord& record) {
  // faults_of() sees only the record, which has its full size by now and does not tell which code
  // was wanted, so length and key are compared on the image first.
  if (image.size() != record.size()) return "50バイトでないレコード";
  if (std::string_view(image).substr(0, key.size()) != key) return "コードが変更のコードと違う";
  std::string faults;
  for (const auto& fault : faults_of(record)) faults += (faults.empty() ? "" : "。") + fault;
  return faults;
}

// Says the failure itself, so the callers only return kMasterUnusable.
bool read_history(const std::string& master_name, std::vector<RecordChange>& changes) {
  const files::Outcome outcome =
      files::read_change_history(master_name, data::ZrRec::kLayout, changes);
  if (outcome.ok()) return true;
  say_error("マスタ " + MasterFile(master_name).path() + " の変更履歴を読めません（状態 " +
                std::to_string(static_cast<int>(outcome.status)) + "、" + outcome.detail + "）。",
            "マスタのパスを確かめ、rlz630-master check で確かめてください。");
  return false;
}

}  // namespace

int run_history(const Invocation& invocation) {
  const auto code = invocation.line.value("--code");
  const auto since = invocation.line.value("--since");
  std::vector<RecordChange> changes;
  if (!read_history(invocation.master_name, changes)) return kMasterUnusable;
  const bool csv = invocation.line.has("--csv");
  if (csv) {
    std::cout << csv_line({"change", "at", "user", "host", "program", "code", "action",
                           "name_before", "symbol_before", "rate_before", "name_after",
                           "symbol_after", "rate_after"});
  }
  for (const RecordChange& change : changes) {
    if (code && change.key != *code) continue;
    // Times are compared as text and the bound is inclusive: a change at exactly the given time is
    // shown.
    if (since && change.at < *since) continue;
    const std::string number = std::to_string(change.number);
    if (!csv) {
      std::cout << number << "  " << change.at << "  " << change.user << "@" << change.host << "  "
                << change.program << "  " << change.key << "  " << action_of(change) << "  "
                << shown(change.before) << " → " << shown(change.after) << '\n';
      continue;
    }
    const auto before = fields_of(change.before);
    const auto after = fields_of(change.after);
    std::cout << csv_line({number, change.at, change.user, change.host, change.program, change.key,
                           action_of(change), before[0], before[1], before[2], after[0], after[1],
                           after[2]});
  }
  return kSuccess;
}

int run_undo(const Invocation& invocation) {
  const std::string& wanted = invocation.line.arguments.front();
  std::vector<RecordChange> changes;
  if (!read_history(invocation.master_name, changes)) return kMasterUnusable;
  // The number is matched as text: an argument of 7 finds change 7, while 07 or a word finds none.
  const auto change = std::find_if(changes.begin(), changes.end(), [&](const RecordChange& c) {
    return std::to_string(c.number) == wanted;
  });
  if (change == changes.end()) {
    say_error("変更番号 " + wanted + " は変更履歴にありません。",
              "rlz630-master history で番号を確かめてください。");
    return kFaultsFound;
  }

  MasterFile master(invocation.master_name);
  if (!master.open(MasterFile::Mode::kChange)) return kMasterUnusable;
  MasterRecord current{};
  const auto lookup = master.read(change->key, current);
  if (lookup == MasterFile::Lookup::kFailed) MasterFile::abandon(kMasterUnusable);
  // The undo is allowed only while the change's result still stands. If change 12 turned A into B,
  // the stored record must be B byte for byte; had change 15 made it C, restoring A would lose
  // that. A deletion has no after image, so its code must still be missing.
  const bool unchanged_since =
      change->after ? lookup == MasterFile::Lookup::kFound &&
                          std::string(current.begin(), current.end()) == *change->after
                    : lookup == MasterFile::Lookup::kMissing;
  if (!unchanged_since) {
    master.close();
    say_error(
        "コード " + change->key + " は変更 " + wanted + " の後にも変わっているので、戻しません。",
        "rlz630-master history --code " + change->key +
            " で後の変更を確かめ、新しいものから順に取り消してください。");
    return kFaultsFound;
  }
  bool done = false;
  if (!change->before) {
    done = master.remove(change->key);
  } else {
    MasterRecord before{};
    std::copy_n(change->before->begin(), std::min(change->before->size(), before.size()),
                before.begin());
    // The history is read from the file: the record it would bring back is checked as an
    // imported line is.
    const std::string fault = fault_of_restored(*change->before, change->key, before);
    if (!fault.empty()) {
      master.close();
      say_error("変更 " + wanted + " で戻すレコードは使えません（" + fault + "）。",
                "何も変えていません。rlz630-master check でマスタを確かめてください。");
      return kFaultsFound;
    }
    // Undoing a replacement finds the record in place, undoing a deletion finds none, so the
    // lookup made above picks between replace() and add().
    done = lookup == MasterFile::Lookup::kFound ? master.replace(before) : master.add(before);
  }
  // A failed write must not reach commit(), so the flow counts on abandon() not returning.
  if (!done) MasterFile::abandon(kMasterUnusable);
  if (!master.commit()) return kMasterUnusable;
  say("変更 " + wanted + "（コード " + change->key + " の" + std::string(action_of(*change)) +
      "）を取り消しました。");
  return kSuccess;
}

}  // namespace rlz::tool
