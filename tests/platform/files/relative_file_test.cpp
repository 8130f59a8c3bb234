/*
 * Checks reading a file of fixed-length records by relative key, where key 1 is the first record.
 * Each table row is written to a temporary file, opened for input and read once; the status, the
 * returned condition and the area are then compared. A key without a whole record behind it must
 * give status 23 and leave the area as it was.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "files_test_support.h"
#include "flat_files.h"
#include "platform/files/relative_file.h"

namespace rlz::files {
namespace {

using test_support::CompanyFile;
using test_support::write_file;

constexpr std::size_t kRecordLength = CompanyFile::kRecordLength;

struct ReadCase {
  std::string_view name;
  std::string content;
  std::uint32_t relative_key;
  std::string_view status;
  std::string area;  // what the area holds afterwards; it starts as all '?'
};

void PrintTo(const ReadCase& read_case, std::ostream* out) { *out << read_case.name; }

const std::string kUntouched(kRecordLength, '?');
const std::string kFirst(kRecordLength, 'A');
const std::string kSecond(kRecordLength, 'B');
// Must be defined after kFirst and kSecond, since globals in one file are initialised in order.
// The 100 extra bytes are less than a record, so key 3 finds only a part.
const std::string kTwoAndAPart = kFirst + kSecond + std::string(100, 'C');

class RelativeRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(RelativeRead, ReadsOnlyWholeRecords) {
  const ReadCase& read_case = GetParam();
  test_support::TempDir dir;
  const std::string path = dir.file("S0000CMK.DAT");
  write_file(path, read_case.content);
  CompanyFile company;
  company.area.fill('?');
  ASSERT_EQ(company.file.open(OpenMode::kInput, path), Condition::kNone);
  const Condition condition = company.file.read_key(read_case.relative_key);
  EXPECT_EQ(company.status_text(), read_case.status);
  // Derived from the status, so a row expecting any other condition would need a field of its own.
  EXPECT_EQ(condition, read_case.status == "00" ? Condition::kNone : Condition::kInvalidKey);
  EXPECT_EQ(company.area_text(), read_case.area);
}

// Key 0 would wrap if 1 were subtracted from it unsigned, and 0xFFFFFFFF times the record length
// does not fit in 32 bits; both must end as 23.
INSTANTIATE_TEST_SUITE_P(
    Table, RelativeRead,
    ::testing::Values(ReadCase{"First", kTwoAndAPart, 1, "00", kFirst},
                      ReadCase{"Second", kTwoAndAPart, 2, "00", kSecond},
                      ReadCase{"PartialRecord", kTwoAndAPart, 3, "23", kUntouched},
                      ReadCase{"BeyondTheEnd", kTwoAndAPart, 4, "23", kUntouched},
                      ReadCase{"RecordZero", kTwoAndAPart, 0, "23", kUntouched},
                      ReadCase{"FarBeyond", kTwoAndAPart, 0xFFFFFFFF, "23", kUntouched},
                      ReadCase{"EmptyFile", "", 1, "23", kUntouched},
                      ReadCase{"ShorterThanOneRecord", "0001", 1, "23", kUntouched}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rlz::files
