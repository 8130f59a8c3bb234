#include "tool/csv.h"

namespace rlz::tool {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Reads one record from `input` at `position`, leaving `position` after its line end.
class RecordReader {
 public:
  RecordReader(std::string_view input, std::size_t& position, std::size_t& line)
      : input_(input), position_(position), line_(line) {}

  CsvRecord read() {
    CsvRecord record;
    record.line = line_;
    const std::size_t begin = position_;
    std::string field;
    bool quoted = false;
    bool after_closing_quote = false;
    for (;;) {
      if (position_ == input_.size()) {
        if (quoted) record.error = "引用符 \" が閉じられていません";
        break;
      }
      const char c = input_[position_++];
      if (quoted) {
        if (c == '"') {
          if (peek() == '"') {
            field += '"';
            ++position_;
          } else {
            quoted = false;
            after_closing_quote = true;
          }
        } else {
          if (c == '\n') ++line_;
          field += c;
        }
        continue;
      }
      if (c == '\n' || (c == '\r' && peek() == '\n')) {
        if (c == '\r') ++position_;
        ++line_;
        break;
      }
      if (c == ',') {
        record.fields.push_back(std::move(field));
        field.clear();
        after_closing_quote = false;
      } else if (c == '"' && field.empty() && !after_closing_quote) {
        quoted = true;
      } else if (c == '"' || after_closing_quote) {
        if (record.error.empty()) record.error = "引用符 \" の使い方が正しくありません";
        field += c;
      } else {
        field += c;
      }
    }
    record.fields.push_back(std::move(field));
    record.raw = input_.substr(begin, position_ - begin);
    return record;
  }

 private:
  [[nodiscard]] char peek() const { return position_ < input_.size() ? input_[position_] : '\0'; }

  std::string_view input_;
  std::size_t& position_;
  std::size_t& line_;
};

bool needs_quotes(std::string_view field) {
  return field.find_first_of(",\"\r\n") != std::string_view::npos;
}

}  // namespace

std::vector<CsvRecord> read_csv(std::string_view input) {
  if (input.starts_with(kByteOrderMark)) input.remove_prefix(kByteOrderMark.size());
  std::vector<CsvRecord> records;
  std::size_t position = 0;
  std::size_t line = 1;
  while (position < input.size()) {
    CsvRecord record = RecordReader(input, position, line).read();
    const bool empty_line = record.fields.size() == 1 && record.fields[0].empty() &&
                            record.error.empty() && record.raw.find('"') == std::string_view::npos;
    if (!empty_line) records.push_back(std::move(record));
  }
  return records;
}

std::string csv_line(const std::vector<std::string_view>& fields) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) line += ',';
    if (!needs_quotes(fields[i])) {
      line += fields[i];
      continue;
    }
    line += '"';
    for (const char c : fields[i]) {
      if (c == '"') line += '"';
      line += c;
    }
    line += '"';
  }
  line += "\r\n";
  return line;
}

}  // namespace rlz::tool
