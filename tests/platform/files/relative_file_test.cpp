#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <string>

#include "files_test_support.h"
#include "platform/files/relative_file.h"

namespace rlz::files {
namespace {

using test_support::file_bytes;
using test_support::write_file;

constexpr std::size_t kRecordLength = 256;

struct CompanyFile {
  std::array<char, kRecordLength> area{};
  std::array<char, 2> status{'0', '0'};
  RelativeFile file{area, status};

  [[nodiscard]] std::string status_text() const { return {status.begin(), status.end()}; }
  [[nodiscard]] std::string area_text() const { return {area.begin(), area.end()}; }
};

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
  EXPECT_EQ(condition, read_case.status == "00" ? Condition::kNone : Condition::kInvalidKey);
  EXPECT_EQ(company.area_text(), read_case.area);
}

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

TEST(RelativeOpen, MissingFileIs35AndADirectoryOrAPipeIs37) {
  test_support::TempDir dir;
  CompanyFile company;
  EXPECT_EQ(company.file.open(OpenMode::kInput, dir.file("S0000CMK.DAT"), OnFailure::kReturn),
            Condition::kOtherError);
  EXPECT_EQ(company.status_text(), "35");
  EXPECT_EQ(company.file.open(OpenMode::kInput, dir.path(), OnFailure::kReturn),
            Condition::kOtherError);
  EXPECT_EQ(company.status_text(), "37");
  // A pipe would hold the open, or its reads, until some writer came.
  const std::string pipe = dir.file("S0000CMK.DAT");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_EQ(company.file.open(OpenMode::kInput, pipe, OnFailure::kReturn), Condition::kOtherError);
  EXPECT_EQ(company.status_text(), "37");
  EXPECT_FALSE(company.file.is_open());
}

TEST(RelativeOpen, AnyModeButInputIsRefusedAndTheFileLeftAlone) {
  test_support::TempDir dir;
  const std::string path = dir.file("S0000CMK.DAT");
  write_file(path, kFirst);
  for (const auto mode : {OpenMode::kOutput, OpenMode::kInputOutput}) {
    CompanyFile company;
    EXPECT_EQ(company.file.open(mode, path, OnFailure::kReturn), Condition::kOtherError);
    EXPECT_EQ(company.status_text(), "37");
    EXPECT_FALSE(company.file.is_open());
    EXPECT_EQ(file_bytes(path), kFirst);
  }
}

TEST(RelativeOpen, ReadAndCloseNeedAnOpenFileAndOpenAClosedOne) {
  test_support::TempDir dir;
  const std::string path = dir.file("S0000CMK.DAT");
  write_file(path, kFirst);
  CompanyFile company;
  EXPECT_EQ(company.file.read_key(1, OnFailure::kReturn), Condition::kOtherError);
  EXPECT_EQ(company.status_text(), "47");
  EXPECT_EQ(company.file.close(OnFailure::kReturn), Condition::kOtherError);
  EXPECT_EQ(company.status_text(), "42");
  ASSERT_EQ(company.file.open(OpenMode::kInput, path), Condition::kNone);
  EXPECT_EQ(company.file.open(OpenMode::kInput, path, OnFailure::kReturn),
            Condition::kOtherError);
  EXPECT_EQ(company.status_text(), "41");
  company.file.close_at_stop();
  EXPECT_FALSE(company.file.is_open());
}

}  // namespace
}  // namespace rlz::files
