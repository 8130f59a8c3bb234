#include <map>
#include <string>
#include <vector>

#include "tool/commands.h"
#include "tool/exit_status.h"
#include "tool/master_file.h"
#include "tool/messages.h"
#include "tool/progress.h"

namespace rlz::tool {
namespace {

// A record stored under another key than its first four bytes cannot be found by them: the
// look-up by those bytes gives no record, or another one.
bool stored_under_its_code(MasterFile& master, const MasterRecord& record) {
  MasterRecord found{};
  return master.read(code_of(record), found) == MasterFile::Lookup::kFound && found == record;
}

}  // namespace

int run_check(const Invocation& invocation) {
  MasterFile master(invocation.master_name);
  // The open checks the file's own integrity, and opening for input changes nothing.
  if (!master.open(MasterFile::Mode::kRead)) return kMasterUnusable;
  std::vector<MasterRecord> records;
  bool whole = master.read_all(records);

  std::size_t faulty = 0;
  std::map<std::string, std::size_t, std::less<>> seen;
  Progress progress("検査", records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    const MasterRecord& record = records[i];
    std::vector<std::string> faults = faults_of(record);
    if (++seen[std::string(code_of(record))] == 2) {
      faults.emplace_back("先頭4バイトが同じレコードが他にもあります");
    } else if (!stored_under_its_code(master, record)) {
      faults.emplace_back("キーとレコードの先頭4バイトが違います");
    }
    for (const auto& fault : faults) say("コード " + std::string(code_of(record)) + ": " + fault);
    if (!faults.empty()) ++faulty;
    progress.advance(i + 1);
  }
  master.close();

  if (!whole || faulty > 0) {
    say_error("マスタ " + master.path() + " に問題があります（" + std::to_string(faulty) +
                  " 件のレコード" + (whole ? "" : "、読めないレコードあり") + "）。",
              "マスタは変えていません。バックアップから restore するか、問題のレコードを"
              "画面で直してください。");
    return kFaultsFound;
  }
  say("マスタ " + master.path() + " に問題はありません（" + std::to_string(records.size()) +
      " 件）。");
  return kSuccess;
}

}  // namespace rlz::tool
