/*
 * Presses the hidden button that fills the master with standard categories and compares the
 * outcome with a table computed separately. The table has 2 x 5 x 6 x 5 = 300 codes, one for each
 * combination of the four digits. Besides the records, the tests check the display during the run,
 * that stored codes are left alone, and where the reserved bytes come from.
 */
#include <gmock/gmock.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "support/cp932.h"
#include "support/program_fixture.h"

namespace rlz::testing {
namespace {

using namespace procedures;

// The 300 standard categories, built here from the rules of bulk creation without the program.
std::map<std::string, std::string> standard_categories(const std::string& reserved) {
  const std::map<int, std::string> sales{{1, "売上"}, {2, "返還"}, {3, "仕入"}, {4, "貸倒"}, {9, "無し"}};
  // The first text goes into the name and the second is the symbol. The trailing spaces bring each
  // first text to 6 bytes in code page 932.
  const std::map<int, std::pair<std::string, std::string>> treatment{
      {1, {"乗用車", "車"}}, {2, {"課税  ", "課"}}, {3, {"****  ", "**"}},
      {7, {"免税  ", "免"}}, {8, {"非課税", "非"}}, {9, {"無し  ", "  "}}};
  // Entry 0 is a filler so that digits 1 to 5 index the array directly.
  const std::string full_width_digits[] = {"", "１", "２", "３", "４", "５"};
  std::map<std::string, std::string> records;
  for (int d1 : {1, 2}) {
    for (const auto& [d2, word] : sales) {
      for (const auto& [d3, kind] : treatment) {
        for (int d4 = 1; d4 <= 5; ++d4) {
          // Digits 1, 1, 2, 1 give 1000 + 100 + 20 + 1 = 1121.
          const std::string code = std::to_string(d1 * 1000 + d2 * 100 + d3 * 10 + d4);
          // The parts take 4 + 2 + 6 + 2 + 4 + 2 = 20 bytes, exactly the width of the name in the
          // record.
          const std::string name = cp932(word) + "  " + cp932(kind.first) + "  " +
                                   cp932(full_width_digits[d4] + "種") + "  ";
          // The tests apply from left to right: a first digit of 2 gives 00500 whatever the third
          // digit is. So 1121 gets 00300 but 2121 gets 00500.
          const std::string rate = d1 == 2 || d3 == 1 ? "00500" : d3 == 2 ? "00300" : "00000";
          records[code] = master_record(code, name, rate, cp932(kind.second), reserved);
        }
      }
    }
  }
  return records;
}

class BulkCreation : public ProgramFixture {
 protected:
  std::int32_t click_hidden_button() { return window.click(kSlotPush10); }
};

TEST_F(BulkCreation, FillsAnEmptyMasterWithTheThreeHundredStandardCategories) {
  window.open_form();
  window.type_text(kSlotGZeinam, "SHOWN");
  window.clear_calls();
  std::vector<std::int64_t> codes_shown;
  // Runs during the button's procedure and samples the code at each window call. Reading it must
  // not count as a call, since exactly 300 are expected below.
  window.watch_calls([&](const std::string&) { codes_shown.push_back(shown_code()); });
  EXPECT_EQ(click_hidden_button(), 300) << "the result of the last PicSetNumeric";

  // No record has been read yet, so the 19 reserved bytes are still zero.
  const auto expected = standard_categories(std::string(19, '\0'));
  ASSERT_EQ(expected.size(), 300U);
  EXPECT_EQ(read_master(kMasterPath), expected);
  EXPECT_EQ(window.calls(), std::vector<std::string>(300, "PicSetNumeric G-ZEIKBN"));
  std::vector<std::int64_t> codes_written;
  // The map is sorted by key, and with four-digit codes text order is also numeric order.
  for (const auto& [code, record] : expected) codes_written.push_back(std::stoi(code));
  EXPECT_EQ(codes_shown, codes_written) << "each code is shown as it is written, in code order";
  EXPECT_EQ(window.text(kSlotGZeinam), "SHOWN") << "no other control is touched";
  EXPECT_EQ(window.focus(), kSlotGZeikbn);
}

TEST_F(BulkCreation, ASecondRunChangesNothingAndHandEnteredCodesSurvive) {
  window.open_form();
  // 1121 is one of the standard codes, so the run meets it already stored. It must skip it and add
  // the other 299, leaving 300 records and the typed 8 percent instead of the standard 00300.
  look_up(1121);
  window.type_text(kSlotGZeinam, "BY HAND");
  window.type_text(kSlotGZeinams, "H");
  window.type_number(kSlotGZeiritu, 8'0000);
  window.click(kSlotBUpd);
  const std::string by_hand = read_master(kMasterPath).at("1121");

  click_hidden_button();
  const auto after_first = read_master(kMasterPath);
  EXPECT_EQ(after_first.size(), 300U);
  EXPECT_EQ(after_first.at("1121"), by_hand);

  click_hidden_button();
  EXPECT_EQ(read_master(kMasterPath), after_first);
}

TEST_F(BulkCreation, RecordsCarryTheReservedBytesOfTheLastRead) {
  const std::string reserved = "carried-reserved-19";
  write_master(kMasterPath, {master_record("0001", "R", "00000", "R", reserved)});
  window.open_form();
  look_up(1);
  click_hidden_button();
  const auto master = read_master(kMasterPath);
  // The reserved bytes start after 4 + 20 + 5 + 2 = 31 bytes. 1111 and 2995 are the first and last
  // codes created, so the carried bytes must last through the whole run.
  EXPECT_EQ(master.at("1111").substr(31), reserved);
  EXPECT_EQ(master.at("2995").substr(31), reserved);
}

}  // namespace
}  // namespace rlz::testing
