#include <string>
#include <vector>

#include "tool/commands.h"
#include "tool/csv.h"
#include "tool/exit_status.h"
#include "tool/file_io.h"
#include "tool/master_file.h"
#include "tool/messages.h"

namespace rlz::tool {
namespace {

constexpr std::string_view kCsvHeader = "code,name,symbol,rate\r\n";

std::string fixed_records(const std::vector<MasterRecord>& records) {
  std::string data;
  data.reserve(records.size() * sizeof(MasterRecord));
  for (const MasterRecord& record : records) data.append(record.data(), record.size());
  return data;
}

// The CSV text, or nothing when a record cannot be shown as text (after saying which and why).
std::optional<std::string> csv_records(const std::vector<MasterRecord>& records) {
  std::string data(kCsvHeader);
  bool faultless = true;
  for (const MasterRecord& record : records) {
    const auto faults = faults_of(record);
    for (const auto& fault : faults) {
      say_error("コード " + std::string(code_of(record)) + ": " + fault);
    }
    if (!faults.empty()) {
      faultless = false;
      continue;
    }
    const TaxCategory category = category_of(record);
    data += csv_line({category.code, category.name, category.symbol, category.rate});
  }
  if (!faultless) {
    say_error("CSV は書いていません。",
              "rlz630-master check で確かめてください。--fixed なら保存されているとおりに"
              "書き出せます。");
    return std::nullopt;
  }
  return data;
}

}  // namespace

int run_export(const Invocation& invocation) {
  MasterFile master(invocation.master_name);
  std::vector<MasterRecord> records;
  if (!master.open(MasterFile::Mode::kRead)) return kMasterUnusable;
  if (!master.read_all(records)) return kMasterUnusable;
  master.close();

  const std::optional<std::string> data =
      invocation.line.has("--fixed") ? fixed_records(records) : csv_records(records);
  if (!data) return kFaultsFound;
  const auto target = invocation.line.arguments.empty()
                          ? std::nullopt
                          : std::optional(invocation.line.arguments.front());
  return write_output(target, *data, master.local_path()) ? kSuccess : kFileError;
}

}  // namespace rlz::tool
