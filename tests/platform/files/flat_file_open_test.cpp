// Opening and closing the two flat files: what only a readable regular file allows.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <type_traits>

#include "files_test_support.h"
#include "flat_files.h"

namespace rlz::files {
namespace {

using test_support::CompanyFile;
using test_support::file_bytes;
using test_support::TextFile;
using test_support::write_file;

template <typename Flat>
class FlatFileOpen : public ::testing::Test {
 protected:
  // Declared before the path, which is initialised from it. Nothing lies at the path until a test
  // puts something there.
  test_support::TempDir dir_;
  std::string path_ = dir_.file("FLAT.DAT");
};

class FlatFileNames {
 public:
  template <typename Flat>
  static std::string GetName(int) {
    // Takes the place of the bare index in the test names, so a failure tells which flat file it
    // concerns.
    return std::is_same_v<Flat, TextFile> ? "LineSequential" : "Relative";
  }
};

using FlatFiles = ::testing::Types<TextFile, CompanyFile>;
TYPED_TEST_SUITE(FlatFileOpen, FlatFiles, FlatFileNames);

// One object goes through all three refusals, so each must leave it closed: after an open that
// stuck, the next would give 41. The missing file comes first, since the pipe is then made under
// the same name.
TYPED_TEST(FlatFileOpen, MissingFileIs35AndADirectoryOrAPipeIs37) {
  TypeParam flat;
  EXPECT_EQ(flat.file.open(OpenMode::kInput, this->path_, OnFailure::kReturn),
            Condition::kOtherError);
  EXPECT_EQ(flat.status_text(), "35");
  EXPECT_EQ(flat.file.open(OpenMode::kInput, this->dir_.path(), OnFailure::kReturn),
            Condition::kOtherError);
  EXPECT_EQ(flat.status_text(), "37");
  // A pipe would hold the open, or its reads, until some writer came.
  ASSERT_EQ(::mkfifo(this->path_.c_str(), 0600), 0);
  EXPECT_EQ(flat.file.open(OpenMode::kInput, this->path_, OnFailure::kReturn),
            Condition::kOtherError);
  EXPECT_EQ(flat.status_text(), "37");
  EXPECT_FALSE(flat.file.is_open());
}

// A new object for each mode keeps the refusals apart. Comparing the bytes after each would show
// an output open that truncated the file before refusing.
TYPED_TEST(FlatFileOpen, AnyModeButInputIsRefusedAndTheFileLeftAlone) {
  write_file(this->path_, "DATA\n");
  for (const auto mode : {OpenMode::kOutput, OpenMode::kInputOutput}) {
    TypeParam flat;
    EXPECT_EQ(flat.file.open(mode, this->path_, OnFailure::kReturn), Condition::kOtherError);
    EXPECT_EQ(flat.status_text(), "37");
    EXPECT_FALSE(flat.file.is_open());
    EXPECT_EQ(file_bytes(this->path_), "DATA\n");
  }
}

// A directory named in CP932 on Windows is the directory of the same name here, in UTF-8; the
// second byte of ソ (0x83 0x5C) is no separator.
TYPED_TEST(FlatFileOpen, ANameWrittenOnWindowsReachesTheFileOfThatName) {
  ASSERT_TRUE(std::filesystem::create_directory(this->dir_.file("ソフト")));
  // 256 bytes make one whole record for the relative file, which reads record 1, and one line
  // without an end that just fills the text file's area.
  write_file(this->dir_.file("ソフト/FLAT.DAT"), std::string(256, '0'));
  TypeParam flat;
  // The trailing spaces are the padding of a name item and no part of the file name.
  EXPECT_EQ(flat.file.open(OpenMode::kInput,
                           this->dir_.path() + "\\\x83\x5C\x83\x74\x83\x67\\FLAT.DAT      "),
            Condition::kNone);
  EXPECT_EQ(flat.status_text(), "00");
  EXPECT_EQ(flat.read(OnFailure::kReturn), Condition::kNone);
}

// The order matters: the read (47) and the close (42) are refused while nothing is open, then the
// second open (41) because the first succeeded. Five bytes are enough here, as even the relative
// file opens without a whole record.
TYPED_TEST(FlatFileOpen, ReadAndCloseNeedAnOpenFileAndOpenAClosedOne) {
  write_file(this->path_, "DATA\n");
  TypeParam flat;
  EXPECT_EQ(flat.read(OnFailure::kReturn), Condition::kOtherError);
  EXPECT_EQ(flat.status_text(), "47");
  EXPECT_EQ(flat.file.close(OnFailure::kReturn), Condition::kOtherError);
  EXPECT_EQ(flat.status_text(), "42");
  ASSERT_EQ(flat.file.open(OpenMode::kInput, this->path_), Condition::kNone);
  EXPECT_EQ(flat.file.open(OpenMode::kInput, this->path_, OnFailure::kReturn),
            Condition::kOtherError);
  EXPECT_EQ(flat.status_text(), "41");
  // Ends the open file without close; only is_open tells the outcome.
  flat.file.close_at_stop();
  EXPECT_FALSE(flat.file.is_open());
}

}  // namespace
}  // namespace rlz::files
