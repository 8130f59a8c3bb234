#include <string>
#include <vector>

#include "platform/lang/cp932.h"
#include "tool/commands.h"
#include "tool/csv.h"
#include "tool/exit_status.h"
#include "tool/file_io.h"
#include "tool/master_file.h"
#include "tool/messages.h"

namespace rlz::tool {
namespace {

constexpr std::string_view kCsvHeader = "code,name,symbol,rate\r\n";
// Excel on Windows reads a CSV file without it as Shift-JIS.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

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

// The CSV in the encoding asked for: UTF-8, UTF-8 after a byte order mark, or CP932.
std::optional<std::string> encoded(std::string csv, const CommandLine& line) {
  if (line.has("--excel")) return std::string(kByteOrderMark) + csv;
  if (!line.has("--sjis")) return csv;
  // Every name and symbol came out of CP932, so it goes back.
  return lang::cp932_of_utf8(csv);
}

int run_export(const Invocation& invocation) {
  const CommandLine& line = invocation.line;
  const int formats = line.has("--fixed") + line.has("--excel") + line.has("--sjis");
  if (formats > 1) {
    say_error("--fixed、--excel、--sjis は一つだけ指定できます。",
              "Excel 用は --excel、シフトJIS の CSV は --sjis、50バイト固定長は --fixed です。");
    return kUsageError;
  }
  MasterFile master(invocation.master_name);
  std::vector<MasterRecord> records;
  if (!master.open(MasterFile::Mode::kRead)) return kMasterUnusable;
  if (!master.read_all(records)) return kMasterUnusable;
  master.close();

  std::optional<std::string> data =
      line.has("--fixed") ? fixed_records(records) : csv_records(records);
  if (!data) return kFaultsFound;
  if (!line.has("--fixed")) data = encoded(std::move(*data), line);
  if (!data) {
    say_error("CSV をシフトJIS にできませんでした。何も書いていません。",
              "rlz630-master check で確かめ、--excel で書き出してください。");
    return kFaultsFound;
  }
  const auto target = line.arguments.empty() ? std::nullopt : std::optional(line.arguments.front());
  return write_output(target, *data, master.local_path()) ? kSuccess : kFileError;
}

}  // namespace rlz::tool
