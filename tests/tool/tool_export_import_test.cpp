/*
 * Checks the tool's export and import in both formats, CSV and fixed 50-byte records, by feeding
 * text or files to the tool and reading the master back. Import is treated as all or nothing: one
 * bad line refuses the whole input, and the refusal tests compare the records before and after.
 * Further tests cover replacing existing codes, a master held by another connection, and limits on
 * messages and memory. The round trips at the end export ten thousand records from one master and
 * import them into a new one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "support/cp932.h"
#include "support/damaged_masters.h"
#include "support/master_file.h"
#include "support/scratch_directory.h"
#include "tool/tool_run.h"

namespace rlz::testing {
namespace {

// The expected export begins with this line. On import it is optional: most inputs below start
// straight with data.
const std::string kHeader = "code,name,symbol,rate\r\n";

class ToolExportImport : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory("DATA");
    // The records are written with 0102 first, so output in code order cannot come from insertion
    // order. 0102 has reserved bytes, which CSV cannot carry, and 0001 has a comma and quotes in
    // its name and no symbol, which tests the quoting.
    write_master(kMasterPath,
                 {master_record("0102", cp932("課税売上"), "01000", cp932("課"), "RESERVED"),
                  master_record("0001", "a,\"b\"", "00050", "")});
  }

  ScratchDirectory scratch_;
};

TEST_F(ToolExportImport, ExportsCsvInCodeOrderWithQuotedFieldsAndRatesAsDecimals) {
  const ToolRun run = run_tool({"export"});
  EXPECT_EQ(run.status, 0) << run.err;
  // Stored rates are hundredths in five digits: 00050 becomes 0.50 and 01000 becomes 10.00. The
  // name a,"b" is wrapped in quotes with its inner quotes doubled, the empty symbol stays an empty
  // field, and CP932 text comes out as UTF-8.
  EXPECT_EQ(run.out, kHeader + "0001,\"a,\"\"b\"\"\",,0.50\r\n0102,課税売上,課,10.00\r\n");
  EXPECT_EQ(run.err, "");
}

TEST_F(ToolExportImport, ExportsTheStoredRecordsReservedBytesIncludedToStdoutOrAFile) {
  const auto records = read_master(kMasterPath);
  // The fixed format is the bare records in code order, with no header or separators, so two
  // records make 100 bytes.
  const std::string stored = records.at("0001") + records.at("0102");
  EXPECT_EQ(run_tool({"export", "--fixed"}).out, stored);
  EXPECT_EQ(run_tool({"export", "--fixed", "out.dat"}).status, 0);
  EXPECT_EQ(file_bytes("out.dat"), stored);
}

// One refused input: the options go after the import command, and reason is a part of the expected
// message. The name becomes part of the test's name, so it must be unique and made of letters and
// digits.
struct RefusedImport {
  std::string name;
  std::string input;
  std::vector<std::string> options;
  std::string reason;
};

// GoogleTest finds this by argument-dependent lookup and prints the short name in place of the
// input, which may be long or not valid text.
void PrintTo(const RefusedImport& c, std::ostream* out) { *out << c.name; }

class ToolRefusedImport : public ToolExportImport,
                          public ::testing::WithParamInterface<RefusedImport> {};

TEST_P(ToolRefusedImport, SaysWhichLineIsBadAndWhyAndStoresNothing) {
  const auto before = read_master(kMasterPath);
  std::vector<std::string> arguments{"import"};
  arguments.insert(arguments.end(), GetParam().options.begin(), GetParam().options.end());
  const ToolRun run = run_tool(arguments, GetParam().input);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find(GetParam().reason), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("何も取り込んでいません"), std::string::npos) << run.err;
  EXPECT_EQ(read_master(kMasterPath), before);
}

INSTANTIATE_TEST_SUITE_P(
    BadInput, ToolRefusedImport,
    ::testing::Values(
        RefusedImport{"NeitherUtf8NorCp932", "0201,\xFF\xFE,x,1\n", {}, "1行目: "},
        RefusedImport{"EmptyFile", "", {}, "ファイルが空です"},
        RefusedImport{
            "UnclosedQuote", "0201,\"abc,x,1\n", {}, "1行目: 引用符 \" が閉じられていません"},
        RefusedImport{"StrayQuote", "0201,a\"b,c,1\n", {}, "1行目: 引用符 \" の使い方"},
        RefusedImport{"DuplicateCode",
                      "0201,a,b,1\n0201,c,d,2\n",
                      {},
                      "2行目: コード 0201 が 1行目にもあります"},
        RefusedImport{"NameOverTwentyBytes",
                      "0201,一二三四五六七八九十a,x,1\n",
                      {},
                      "1行目: 名称が20バイトを超えています（CP932で21バイト）"},
        RefusedImport{"SymbolOverTwoBytes", "0201,a,課a,1\n", {}, "記号が2バイトを超えています"},
        RefusedImport{"CharacterOutsideCp932",
                      "0201,\xF0\x9F\x98\x80,x,1\n",
                      {},
                      "名称にCP932で表せない文字があります"},
        RefusedImport{"RateOverRange", "0201,a,b,1000\n", {}, "税率は 0.00 から 999.99"},
        RefusedImport{"RateWithThreeDecimals", "0201,a,b,1.234\n", {}, "税率は"},
        RefusedImport{"NegativeRate", "0201,a,b,-1\n", {}, "税率は"},
        RefusedImport{"ThreeDigitCode", "201,a,b,1\n", {}, "コードは4桁の数字"},
        RefusedImport{"ThreeFields", "0201,a,b\n", {}, "項目が4つ"},
        RefusedImport{
            "OneBadLineAmongGoodOnes", "0201,a,b,1\n0202,a,b,x\n0203,a,b,2\n", {}, "2行目: 税率は"},
        RefusedImport{"LineOverTheBound",
                      std::string(5000, 'x') + "\n0201,a,b,1\n",
                      {},
                      "1行目: 行が長すぎます（1024 バイトまで）"},
        RefusedImport{"LineAfterALineOverTheBound",
                      std::string(1025, 'x') + "\n0201,a,b,x\n",
                      {},
                      "2行目: 税率は"},
        RefusedImport{"PartOfAByteOrderMark", "\xEF\xBB" "0201,a,b,1\n", {}, "1行目: UTF-8"},
        RefusedImport{"FixedOfOddSize",
                      std::string(51, '0'),
                      {"--fixed"},
                      "大きさ 51 バイトが 50 の倍数ではありません"},
        RefusedImport{"FixedEmpty", "", {"--fixed"}, "ファイルが空です"},
        RefusedImport{"FixedInUtf8",
                      master_record("0201", "課税売上", "01000", "x"),
                      {"--fixed"},
                      "1件目: UTF-8 で書かれているようです"},
        RefusedImport{"FixedCodeNotDigits",
                      master_record("02a1", "x", "01000", "x"),
                      {"--fixed"},
                      "1件目: コードが4桁の数字ではありません"},
        RefusedImport{
            "FixedDuplicate",
            master_record("0201", "x", "01000", "x") + master_record("0201", "y", "01000", "y"),
            {"--fixed"},
            "2件目: コード 0201 が 1件目にもあります"}),
    [](const ::testing::TestParamInfo<RefusedImport>& info) { return info.param.name; });

TEST_F(ToolExportImport, RefusesTenMegabytesOfGarbageAndStoresNothing) {
  // The fixed seed gives the same bytes on every run, so a failure can be repeated.
  std::mt19937 random(630);
  std::string garbage(10 << 20, '\0');
  for (char& byte : garbage) byte = static_cast<char>(random());
  const auto before = read_master(kMasterPath);
  const ToolRun run = run_tool({"import"}, garbage);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("何も取り込んでいません"), std::string::npos);
  EXPECT_EQ(read_master(kMasterPath), before);
}

TEST_F(ToolExportImport, ListsTheFirstHundredBadLinesAndCountsTheRest) {
  std::string input;
  // Codes 1001 to 1500 are all distinct and each rate is bad, so every line has exactly that
  // fault. The first 100 are listed and the other 400 only counted, while the final message gives
  // the full 500.
  for (int line = 1; line <= 500; ++line) input += std::to_string(1000 + line) + ",a,b,x\n";
  const auto before = read_master(kMasterPath);
  const ToolRun run = run_tool({"import"}, input);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("100行目: 税率は"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("101行目"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("ほかにも悪い行が 400 行あります"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("悪い行が 500 行あるため"), std::string::npos) << run.err;
  EXPECT_EQ(read_master(kMasterPath), before);
}

// More records than a master has codes can never be imported: the file is refused as soon as
// that shows, whatever its size, and the tool's memory stays that of a full master.
TEST_F(ToolExportImport, RefusesEarlyAFileThatCanNeverFitWithinTheMemoryOfAFullMaster) {
#if defined(__SANITIZE_ADDRESS__)
  constexpr long kMemory = -1;  // AddressSanitizer maps terabytes of shadow: no limit to hold to
#else
  constexpr long kMemory = 320L << 20;  // the tool's own mapped libraries and a full master
#endif
  std::string csv;
  // Every line repeats code 0201, so nearly all of them are also duplicates. A tool that noted
  // each one would exceed the limits on memory and message size checked below.
  for (int line = 0; line < 1'000'000; ++line) csv += "0201,name,s,8\n";  // 14 MB
  std::string fixed;
  // Four digits give 10000 codes, so 10001 records are the smallest number that can never fit.
  // They take 500050 bytes, which shows that the refusal depends on the count and not on a large
  // file.
  for (int record = 0; record < 10'001; ++record) fixed += master_record("0201", "n", "00800", "s");
  const auto before = read_master(kMasterPath);
  for (const auto& [options, input] :
       {std::pair{std::vector<std::string>{"import"}, csv},
        std::pair{std::vector<std::string>{"import", "--fixed"}, fixed}}) {
    // Names the failing format: the last option is "import" for the CSV and "--fixed" for the
    // records.
    SCOPED_TRACE(options.back());
    const ToolRun run = run_tool(options, input, {.address_space_limit = kMemory});
    EXPECT_EQ(run.status, 1) << run.err.substr(0, 2000);
    // The input also has duplicates, so status 1 alone would not prove that the limit on codes was
    // the reason. Failure output is cut to 2000 bytes in case the message has grown huge.
    EXPECT_NE(run.err.find("10000 コードまで"), std::string::npos) << run.err.substr(0, 2000);
    EXPECT_LT(run.err.size(), 20'000u);
    EXPECT_EQ(read_master(kMasterPath), before);
  }
}

TEST_F(ToolExportImport, TakesALoneCarriageReturnAtTheEndOfTheFileForALineEnd) {
  // If the last carriage return were taken as data, the rate would be "2" with a stray character
  // and the line would be refused.
  const ToolRun run = run_tool({"import"}, "0201,a,b,1\r\n0202,c,d,2\r");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(read_master(kMasterPath).at("0202"), master_record("0202", "c", "00200", "d"));
}

TEST_F(ToolExportImport, ReadsAByteOrderMarkCrlfQuotedFieldsAndALastLineWithoutNewline) {
  // The file is missing at first, so this also shows that a named input that cannot be read ends
  // with status 4, not the status 1 of bad content.
  const ToolRun run = run_tool({"import", "in.csv"}, {});
  ASSERT_EQ(run.status, 4);  // no such file yet
  // A byte order mark that was not removed would stick to "code" and hide the header. The second
  // line has no line end and must still be stored, with 0.5 becoming 00050 and the half-width kana
  // becoming single CP932 bytes.
  write_file("in.csv", "\xEF\xBB\xBF" + kHeader + "0201,\"a,\"\"q\"\"\",課,8\r\n0202,ｶﾅ,x,0.5");
  const ToolRun imported = run_tool({"import", "in.csv"});
  EXPECT_EQ(imported.status, 0) << imported.err;
  const auto records = read_master(kMasterPath);
  EXPECT_EQ(records.at("0201"), master_record("0201", "a,\"q\"", "00800", cp932("課")));
  EXPECT_EQ(records.at("0202"), master_record("0202", cp932("ｶﾅ"), "00050", "x"));
}

TEST_F(ToolExportImport, KeepsExistingCodesUnlessAskedToReplaceThem) {
  // One line for each outcome: 0102 differs from the stored record, 0103 is new, and 0001 equals
  // what is stored, since 0.5 and 00050 are the same rate.
  const std::string input = "0102,変更,課,8\n0103,new,n,1\n0001,\"a,\"\"b\"\"\",,0.5\n";
  const auto before = read_master(kMasterPath);

  const ToolRun dry = run_tool({"import", "--dry-run", "--replace"}, input);
  EXPECT_EQ(dry.status, 0) << dry.err;
  // Standard output lists only the codes that would change, so the unchanged 0001 appears just in
  // the summary on standard error.
  EXPECT_EQ(dry.out, "置換 0102\n追加 0103\n");
  EXPECT_NE(dry.err.find("追加 1 件、置換 1 件、変更なし 1 件"), std::string::npos) << dry.err;
  EXPECT_EQ(read_master(kMasterPath), before);

  // The dry run stored nothing, so 0103 counts as new again here. Without --replace the differing
  // 0102 is left as it was and reported as kept.
  const ToolRun kept = run_tool({"import"}, input);
  EXPECT_EQ(kept.status, 0) << kept.err;
  EXPECT_NE(kept.err.find("追加 1 件、置換 0 件、変更なし 1 件、据え置き 1 件"), std::string::npos)
      << kept.err;
  EXPECT_EQ(read_master(kMasterPath).at("0102"), before.at("0102"));

  // 0103 is already stored by the import before, so 0102 is the one record left to change.
  EXPECT_EQ(run_tool({"import", "--replace"}, input).status, 0);
  // A CSV line has no reserved bytes: the stored ones stay.
  EXPECT_EQ(read_master(kMasterPath).at("0102"),
            master_record("0102", cp932("変更"), "00800", cp932("課"), "RESERVED"));
}

TEST_F(ToolExportImport, WaitsForAWindowsEventThenSaysTheMasterIsBusyAndChangesNothing) {
  const auto before = read_master(kMasterPath);
  {
    // The inner block ends the hold before the master is read again, so the last comparison sees
    // what remains once the other connection is gone.
    const OtherConnection window = hold_master(kMasterPath);
    const ToolRun run = run_tool({"import", "--replace"}, "0102,x,y,1\n");
    EXPECT_EQ(run.status, 3);
    EXPECT_NE(run.err.find("他の画面が更新中"), std::string::npos) << run.err;
  }
  EXPECT_EQ(read_master(kMasterPath), before);
}

// Ten thousand categories with names of every width, as the window stores them.
std::vector<std::string> ten_thousand_records(bool with_reserved_bytes) {
  // The first name is ten two-byte characters and fills all 20 bytes; the others cover shorter,
  // half-width and empty names, and a comma and a quote for the CSV. Names and symbols both have
  // five entries, so a given name always comes with the same symbol.
  const std::vector<std::string> names = {cp932("課税売上（標準税率）"), cp932("非課税"), "TAX",
                                          cp932("ｶﾅ名称,引用\"あり"), ""};
  const std::vector<std::string> symbols = {cp932("課"), cp932("非"), "AB", "", "x"};
  std::vector<std::string> records;
  for (int code = 0; code < 10000; ++code) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%04d", code);
    char rate[16];
    // The remainder keeps the rate within five digits: code 2703 gives 100011, which becomes
    // 00011.
    std::snprintf(rate, sizeof rate, "%05d", (code * 37) % 100000);
    // The 19 bytes complete the 50-byte record after code, name, rate and symbol. The fill runs
    // through the values 0 to 250 and starts again at code 251, so it includes control characters
    // and bytes above 127.
    const std::string reserved = with_reserved_bytes
                                     ? std::string(19, static_cast<char>(code % 251))
                                     : std::string(19, '\0');
    records.push_back(master_record(digits, names[code % names.size()], rate,
                                    symbols[code % symbols.size()], reserved));
  }
  return records;
}

TEST(ToolRoundTrip, CsvExportThenImportRestoresTenThousandRecordsByteForByte) {
  ScratchDirectory scratch;
  // The reserved bytes are zero here because CSV has no column for them. Any other value would be
  // lost on the way and the comparison would fail.
  write_master("OLD.DAT", ten_thousand_records(false));
  const ToolRun exported = run_tool({"--master", "OLD.DAT", "export", "master.csv"});
  ASSERT_EQ(exported.status, 0) << exported.err;
  const ToolRun imported = run_tool({"--master", "NEW.DAT", "import", "master.csv"});
  ASSERT_EQ(imported.status, 0) << imported.err;
  // Comparing the fixed exports covers all 50 bytes of each record, including those that the CSV
  // does not show.
  EXPECT_EQ(run_tool({"--master", "NEW.DAT", "export", "--fixed"}).out,
            run_tool({"--master", "OLD.DAT", "export", "--fixed"}).out);
}

TEST(ToolRoundTrip, FixedExportThenImportKeepsEveryReservedByte) {
  ScratchDirectory scratch;
  // Here the reserved bytes are filled, since the fixed format carries whole records.
  write_master("OLD.DAT", ten_thousand_records(true));
  ASSERT_EQ(run_tool({"--master", "OLD.DAT", "export", "--fixed", "old.fix"}).status, 0);
  const ToolRun imported = run_tool({"--master", "NEW.DAT", "import", "--fixed", "old.fix"});
  ASSERT_EQ(imported.status, 0) << imported.err;
  // The masters are read directly, so a fault in the tool's export cannot hide the same loss on
  // both sides.
  EXPECT_EQ(read_master("NEW.DAT"), read_master("OLD.DAT"));
}

}  // namespace
}  // namespace rlz::testing
