/*
 * Reads CSV one record at a time, byte by byte, and writes single CSV lines. The reader passes
 * over empty lines and reports bad quoting or excessive length inside the record instead of
 * stopping, so a caller can go on to the next one. It counts lines as it goes, including those
 * within quotes.
 */
#include "tool/csv.h"

namespace rlz::tool {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool needs_quotes(std::string_view field) {
  return field.find_first_of(",\"\r\n") != std::string_view::npos;
}

bool is_empty_line(const CsvRecord& record) {
  // The raw text tells a blank line from a line holding just "", which is a real record with one
  // empty field.
  return record.fields.size() == 1 && record.fields[0].empty() && record.error.empty() &&
         record.raw.find('"') == std::string::npos;
}

}  // namespace

std::optional<CsvRecord> CsvReader::next() {
  if (!started_) {
    started_ = true;
    // Looked for once, at the very start; the same bytes further on are ordinary data.
    marked_utf8_ = input_.skip_prefix(kByteOrderMark);
  }
  while (input_.peek() != EOF) {
    CsvRecord record = read();
    if (!is_empty_line(record)) return record;
  }
  return std::nullopt;
}

// Takes the line end that `c`, just read outside quotes, begins: LF, CR LF, or a lone CR that
// ends the input. Any other CR is a byte of its line.
bool CsvReader::take_line_end(int c) {
  if (c == '\r') {
    if (input_.peek() == '\n') {
      (void)input_.get();
    } else if (input_.peek() != EOF) {
      return false;
    }
  }
  ++line_;
  return true;
}

void CsvReader::skip_to_line_end() {
  for (int c = input_.get(); c != EOF; c = input_.get()) {
    if (c == '\n') {
      ++line_;
      return;
    }
  }
}

CsvRecord CsvReader::read() {
  CsvRecord record;
  record.line = line_;
  std::string field;
  bool quoted = false;
  bool after_closing_quote = false;
  for (;;) {
    const int c = input_.get();
    if (c == EOF) {
      if (quoted) record.error = "引用符 \" が閉じられていません";
      break;
    }
    if (record.raw.size() == kLongestRecord && c != '\n' && c != '\r') {
      record.cut = true;
      record.error = "行が長すぎます（" + std::to_string(kLongestRecord) + " バイトまで）";
      // Reading resumes after the next LF, even if a quote was open, and the cut record is
      // returned without fields.
      skip_to_line_end();
      return record;
    }
    record.raw += static_cast<char>(c);
    if (quoted) {
      if (c == '"') {
        // A doubled quote stands for one: "a""b" gives a"b. A single one closes the quoted part,
        // after which only a comma or a line end is correct.
        if (input_.peek() == '"') {
          field += '"';
          record.raw += static_cast<char>(input_.get());
        } else {
          quoted = false;
          after_closing_quote = true;
        }
      } else {
        if (c == '\n') ++line_;
        field += static_cast<char>(c);
      }
      continue;
    }
    if ((c == '\n' || c == '\r') && take_line_end(c)) break;
    if (c == ',') {
      record.fields.push_back(std::move(field));
      // A moved-from string has unspecified contents, so it is emptied before the next field.
      field.clear();
      after_closing_quote = false;
    } else if (c == '"' && field.empty() && !after_closing_quote) {
      quoted = true;
    } else if (c == '"' || after_closing_quote) {
      if (record.error.empty()) record.error = "引用符 \" の使い方が正しくありません";
      // The byte is kept and reading continues, so the record still ends at its proper line end.
      field += static_cast<char>(c);
    } else {
      field += static_cast<char>(c);
    }
  }
  // The last field has no comma after it and is added here, also when the input ends without a
  // line end.
  record.fields.push_back(std::move(field));
  return record;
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
      // Doubles each inner quote, the form that read() turns back into one.
      if (c == '"') line += '"';
      line += c;
    }
    line += '"';
  }
  line += "\r\n";
  return line;
}

}  // namespace rlz::tool
