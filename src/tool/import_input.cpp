/*
 * Reads an import file to its end, or to a fault that rules out the whole of it, and sorts its
 * records into usable lines and bad ones. Both readers feed a Gathering: counted() first, then
 * take() or refuse() for the record, and result() last. CSV records pass through CsvReader,
 * CsvEncoding and record_of(); fixed-length ones are cut every 50 bytes and checked as they stand.
 * A read error looks like the end of the input here, so the caller has to ask the InputFile.
 */
#include "tool/import_input.h"

#include <map>

#include "tool/csv.h"
#include "tool/csv_encoding.h"

namespace rlz::tool {
namespace {

constexpr std::size_t kCsvFields = 4;
constexpr std::size_t kRecordLength = sizeof(MasterRecord);

// The export's header, or the one a Japanese office writes over the same columns.
bool is_header(const std::vector<std::string>& fields) {
  return fields == std::vector<std::string>{"code", "name", "symbol", "rate"} ||
         fields == std::vector<std::string>{"コード", "名称", "記号", "税率"};
}

std::string too_many_records() {
  return "データが " + std::to_string(ImportInput::kMostRecords) +
         " 件を超えています（マスタに入るのは 0000 から 9999 の " +
         std::to_string(ImportInput::kMostRecords) + " コードまでです）";
}

// Gathers the lines of an import as they are read: the first line of each code, the first bad
// lines and the count of all of them.
class Gathering {
 public:
  explicit Gathering(std::string_view numbering) { input_.numbering = numbering; }

  // False once the file holds more records than a master has codes: reading ends there.
  bool counted() {
    // The 10,000th record still passes; the 10,001st sets the fault and gives false. Bad records
    // count too.
    if (++records_ <= ImportInput::kMostRecords) return true;
    input_.whole_file_fault = too_many_records();
    return false;
  }

  void take(std::size_t number, const MasterRecord& record) {
    const auto [found, inserted] = first_line_.emplace(std::string(code_of(record)), number);
    if (inserted) {
      input_.lines.push_back({number, record});
    } else {
      refuse(number, "コード " + found->first + " が " + std::to_string(found->second) +
                         std::string(input_.numbering) + "にもあります");
    }
  }

  void refuse(std::size_t number, std::string reason) {
    if (input_.bad_lines.size() < ImportInput::kShownBadLines) {
      input_.bad_lines.push_back({number, std::move(reason)});
    }
    ++input_.bad_line_count;
  }

  void fault_of_the_whole(std::string fault) { input_.whole_file_fault = std::move(fault); }
  void hint(std::string hint) { input_.hint = std::move(hint); }
  [[nodiscard]] ImportInput result() && { return std::move(input_); }

 private:
  ImportInput input_;
  std::map<std::string, std::size_t, std::less<>> first_line_;
  std::size_t records_ = 0;
};

// Why a CSV record, its fields in UTF-8, is no line of a master, or nothing with the record it
// makes.
std::string check_csv_record(const CsvRecord& record, const std::vector<std::string>& fields,
                             MasterRecord& built_record) {
  // The reader's own error goes first, as a count of fields from a record it could not read would
  // mislead.
  if (!record.error.empty()) return record.error;
  if (fields.size() != kCsvFields) {
    return "項目が4つ（code,name,symbol,rate）ではありません（" + std::to_string(fields.size()) +
           " 個）";
  }
  const TaxCategory category{fields[0], fields[1], fields[2], fields[3]};
  const BuiltRecord built = record_of(category, MasterRecord{});
  std::string reason;
  for (const auto& fault : built.faults) reason += (reason.empty() ? "" : "。") + fault;
  built_record = built.record;
  return reason;
}

std::string check_fixed_record(const MasterRecord& record) {
  // Tested first, so that the operator gets this one cause instead of the faults its bytes might
  // give when read as CP932.
  if (written_as_utf8(record)) return "UTF-8 で書かれているようです（固定長レコードは CP932 です）";
  std::string reason;
  for (const auto& fault : faults_of(record)) reason += (reason.empty() ? "" : "。") + fault;
  return reason;
}

std::string size_fault(std::size_t size) {
  return "大きさ " + std::to_string(size) +
         " バイトが 50 の倍数ではありません（50バイト固定長のファイルではないか、途中で"
         "切れています）";
}

}  // namespace

ImportInput read_csv_import(InputFile& input) {
  Gathering gathering("行目");
  CsvReader reader(input);
  std::optional<CsvEncoding> encoding;
  bool misencoded = false;
  while (auto record = reader.next()) {
    const bool first = !encoding;
    // The byte order mark is known only once a record has been read, so the encoding is made here
    // and not before the loop.
    if (first) encoding.emplace(reader.marked_utf8());
    // A cut record may end in the middle of a character, so it is not decoded and cannot settle
    // the file's encoding.
    const auto fields = record->cut ? std::nullopt : encoding->decode(*record);
    // The header is skipped before counted(), so a header and 10,000 records still fit.
    if (first && fields && is_header(*fields)) continue;
    if (!gathering.counted()) break;
    MasterRecord built{};
    std::string reason = record->cut ? record->error
                         : fields    ? check_csv_record(*record, *fields, built)
                                     : encoding->line_fault();
    misencoded = misencoded || (!record->cut && !fields);
    if (reason.empty()) {
      gathering.take(record->line, built);
    } else {
      gathering.refuse(record->line, std::move(reason));
    }
  }
  if (!encoding) gathering.fault_of_the_whole("ファイルが空です");
  if (misencoded) gathering.hint(encoding->hint(reader.marked_utf8()));
  return std::move(gathering).result();
}

ImportInput read_fixed_import(InputFile& input) {
  Gathering gathering("件目");
  // A pipe has no size to ask for; there the same faults show in the loop below.
  if (const auto size = input.size()) {
    // What a regular file's size already tells is said before a byte of it is read.
    if (*size % kRecordLength != 0) {
      gathering.fault_of_the_whole(size_fault(*size));
      return std::move(gathering).result();
    }
    if (*size / kRecordLength > ImportInput::kMostRecords) {
      gathering.fault_of_the_whole(too_many_records());
      return std::move(gathering).result();
    }
  }
  std::size_t size = 0;
  for (std::size_t number = 1;; ++number) {
    MasterRecord record{};
    std::size_t got = 0;
    for (int c; got < kRecordLength && (c = input.get()) != EOF; ++got) {
      record[got] = static_cast<char>(c);
    }
    size += got;
    if (got == 0) break;
    // A rest shorter than a record means the size is no multiple of 50: a pipe of 120 bytes gives
    // two records, then 20 bytes, and the fault names 120.
    if (got < kRecordLength) {
      gathering.fault_of_the_whole(size_fault(size));
      break;
    }
    if (!gathering.counted()) break;
    std::string reason = check_fixed_record(record);
    if (reason.empty()) {
      gathering.take(number, record);
    } else {
      gathering.refuse(number, std::move(reason));
    }
  }
  if (size == 0) gathering.fault_of_the_whole("ファイルが空です");
  return std::move(gathering).result();
}

}  // namespace rlz::tool
