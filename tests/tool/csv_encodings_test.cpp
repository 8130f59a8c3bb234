// CSV as Japanese offices' spreadsheets write and read it: UTF-8, UTF-8 with a byte order mark
// (Excel), and CP932 (Shift-JIS).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/cp932.h"
#include "support/master_file.h"
#include "support/scratch_directory.h"
#include "tool/tool_run.h"

namespace rlz::testing {
namespace {

const std::string kByteOrderMark = "\xEF\xBB\xBF";
// The rows stand in code order although SetUp writes 0102 first. The comma inside the first name
// is a full-width one, no separator, so the field needs no quotes.
const std::string kUtf8Csv = "code,name,symbol,rate\r\n0001,ａ，ｂ,,0.50\r\n0102,課税売上,課,10.00\r\n";

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  // Moves on by one character after a hit, so overlapping hits count too: "aa" occurs twice in
  // "aaa".
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

class CsvEncodings : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory("DATA");
    write_master(kMasterPath, {master_record("0102", cp932("課税売上"), "01000", cp932("課")),
                               master_record("0001", cp932("ａ，ｂ"), "00050", "")});
  }

  ScratchDirectory scratch_;
};

struct Encoding {
  std::string option;
  std::string file;  // what the export writes
};

TEST_F(CsvEncodings, EachEncodingIsWrittenAsSpreadsheetsReadItAndImportedBackAlike) {
  const std::vector<Encoding> encodings = {
      {"", kUtf8Csv}, {"--excel", kByteOrderMark + kUtf8Csv}, {"--sjis", cp932(kUtf8Csv)}};
  for (const auto& [option, file] : encodings) {
    SCOPED_TRACE(option);
    std::vector<std::string> arguments{"export"};
    if (!option.empty()) arguments.push_back(option);
    arguments.push_back("out.csv");
    const ToolRun exported = run_tool(arguments);
    ASSERT_EQ(exported.status, 0) << exported.err;
    EXPECT_EQ(file_bytes("out.csv"), file);
    // With the master gone, what the second export shows can come only from the imported file.
    std::filesystem::remove_all("DATA");
    std::filesystem::create_directory("DATA");
    // The import is not told the encoding: it has to recognise all three from the bytes. The plain
    // export afterwards must then be the same UTF-8 text each time.
    const ToolRun imported = run_tool({"import", "out.csv"});
    EXPECT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(run_tool({"export"}).out, kUtf8Csv);
  }
}

TEST_F(CsvEncodings, TakesTheJapaneseHeaderInEitherEncoding) {
  const std::string csv = "コード,名称,記号,税率\r\n0201,輸出,免,0\r\n";
  for (const std::string& file : {csv, cp932(csv), kByteOrderMark + csv}) {
    // A dry run leaves the master as it was, so 0201 is still new in each round and is reported as
    // an add each time.
    const ToolRun run = run_tool({"import", "--dry-run"}, file);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "追加 0201\n");
  }
}

TEST_F(CsvEncodings, AFileInTheWrongEncodingGetsOneHintNotOnePerLine) {
  // A byte order mark says UTF-8, and an editor then saved the lines as Shift-JIS.
  std::string lines;
  // Gives the ten codes 0201 to 0210, one line each.
  for (int code = 201; code < 211; ++code) lines += "0" + std::to_string(code) + ",課税,課,10\r\n";
  const ToolRun run = run_tool({"import"}, kByteOrderMark + cp932(lines));
  EXPECT_EQ(run.status, 1);
  // Each of the ten lines is reported by its number, but the hint that mentions iconv appears once
  // for the whole file.
  EXPECT_EQ(occurrences(run.err, "行目:"), 10u) << run.err;
  EXPECT_EQ(occurrences(run.err, "iconv"), 1u) << run.err;
  EXPECT_EQ(read_master(kMasterPath).size(), 2u);
}

TEST_F(CsvEncodings, ALineInAnotherEncodingThanTheFilesIsRefused) {
  // The first line is valid by itself, yet it is not imported either: one bad line refuses the
  // file, and the master keeps the two records from SetUp.
  const ToolRun run = run_tool({"import"}, "0201,課税,課,10\r\n" + cp932("0202,課税,課,10\r\n"));
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("2行目:"), std::string::npos) << run.err;
  EXPECT_EQ(read_master(kMasterPath).size(), 2u);
}

TEST_F(CsvEncodings, ExcelAndShiftJisAreOptionsOfCsvAlone) {
  for (const auto& options : std::vector<std::vector<std::string>>{
           {"export", "--excel", "--sjis"}, {"export", "--fixed", "--excel"},
           {"export", "--fixed", "--sjis"}}) {
    const ToolRun run = run_tool(options);
    // A wrong combination of options gives status 2, apart from the 1 for refused data, and
    // nothing may reach the output, where a caller could take it for an export.
    EXPECT_EQ(run.status, 2) << options[1] << options[2];
    EXPECT_EQ(run.out, "");
  }
}

}  // namespace
}  // namespace rlz::testing
