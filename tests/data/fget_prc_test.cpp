/*
 * Tests how DataFileLocator turns a four-character file code into a path of 64 characters padded
 * with spaces. The tests write KKPATH.SET to choose the directory and DATA/S0000CMK.DAT to supply
 * the company number, then compare the whole answer. A locator keeps the settings after its first
 * use, so the loops over settings make a new one for each case. The loops over the company file or
 * the selector share the fixture's locator.
 */
#include "data/fget_prc.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/scratch_directory.h"

namespace rlz::data {
namespace {

namespace fs = std::filesystem;

// Also cuts: an expectation longer than 64 characters would lose its end here.
std::string padded64(std::string path) {
  path.resize(64, ' ');
  return path;
}

void write_file(const fs::path& path, const std::string& bytes) {
  // The temporary stream closes at the end of the statement, so the bytes are in the file before a
  // locator reads it.
  std::ofstream(path, std::ios::binary) << bytes;
}

// A company file whose record 1 holds `company_no` in bytes 4 to 7.
void write_company_file(const std::string& company_no, std::size_t records = 1) {
  // Offset 3 is byte 4 counted from one. The rest of the record stays blank.
  std::string record(256, ' ');
  record.replace(3, 4, company_no);
  std::string bytes;
  for (std::size_t n = 0; n < records; ++n) bytes += record;
  write_file("DATA/S0000CMK.DAT", bytes);
}

class FgetPrc : public ::testing::Test {
 protected:
  FgetPrc() {
    fs::create_directory("DATA");
    // Binding has to leave the locator looking at this array, not at a copy: the selector tests
    // change its first byte later and expect the change to count.
    locator.bind_common_area(common_ext_area);
  }

  std::string locate(std::string_view fid) { return locate_with(locator, fid); }

  std::string locate_with(DataFileLocator& some_locator, std::string_view fid) {
    std::array<char, 4> sys_fid{};
    // Copies four characters without a check, so shorter codes must be written with their spaces.
    std::copy_n(fid.begin(), 4, sys_fid.begin());
    std::array<char, 64> sys_flnam{};
    // No expected path contains this character, so any place the call leaves unwritten shows up in
    // the comparison.
    sys_flnam.fill('?');
    // The result is 0 even where the path comes back blank; the blank is the only sign that no
    // name was made.
    EXPECT_EQ(some_locator.fget_prc(marks, sys_fid, sys_flnam), 0);
    return {sys_flnam.begin(), sys_flnam.end()};
  }

  testing::ScratchDirectory scratch;
  std::array<char, 129> common_ext_area{};
  lang::ActivationMarks marks;
  DataFileLocator locator;
};

TEST_F(FgetPrc, WithoutPathSettingsTheMasterIsUnderData) {
  // The leading S is the class and gives the number 0000; ZR is the code that follows it in the
  // name.
  EXPECT_EQ(locate("SZR "), padded64("DATA\\S0000ZR.DAT"));
}

TEST_F(FgetPrc, TheFirstLineOfThePathSettingsNamesTheDataDirectory) {
  const std::string a52(52, 'A');
  struct Case {
    const char* what;
    std::string contents;
    std::string expected;
  };
  // The long lines turn on this sum: 52 characters, a separator and the 11 of S0000ZR.DAT make
  // exactly 64. At 53 the final T is lost, and at 62 only the S still fits. At 63 the separator
  // takes the last place, and the answer is blank instead of a bare directory.
  const Case cases[] = {
      {"empty file", "", "DATA\\S0000ZR.DAT"},
      {"LF", "D:\\KAIKEI\n", "D:\\KAIKEI\\S0000ZR.DAT"},
      {"CRLF", "D:\\KAIKEI\r\n", "D:\\KAIKEI\\S0000ZR.DAT"},
      {"no final newline", "D:\\KAIKEI", "D:\\KAIKEI\\S0000ZR.DAT"},
      {"closing separator kept single", "D:\\KAIKEI\\\n", "D:\\KAIKEI\\S0000ZR.DAT"},
      {"text after a space ignored", "D:\\KAIKEI other words\n", "D:\\KAIKEI\\S0000ZR.DAT"},
      {"only the first line", "D:\\ONE\nD:\\TWO\n", "D:\\ONE\\S0000ZR.DAT"},
      {"blank first line", "    \nD:\\TWO\n", "DATA\\S0000ZR.DAT"},
      {"empty first line", "\nD:\\TWO\n", "DATA\\S0000ZR.DAT"},
      {"leading space counts as blank", " D:\\KAIKEI\n", "DATA\\S0000ZR.DAT"},
      {"byte-order mark of a UTF-8 file",
       "\xEF\xBB\xBF"
       "D:\\KAIKEI\r\n",
       "D:\\KAIKEI\\S0000ZR.DAT"},
      {"UTF-8 directory", "D:\\データ\n", "D:\\データ\\S0000ZR.DAT"},
      // ソ is 0x83 0x5C: its second byte is no closing separator.
      {"CP932 directory ending in ソ", "D:\\\x83\x5C\n", "D:\\\x83\x5C\\S0000ZR.DAT"},
      {"CP932 directory ソ, closed", "D:\\\x83\x5C\\\n", "D:\\\x83\x5C\\S0000ZR.DAT"},
      {"binary bytes are taken as they are", "\x01\x7F\xFE\n", "\x01\x7F\xFE\\S0000ZR.DAT"},
      {"52 characters: the name is whole", a52 + "\n", a52 + "\\S0000ZR.DAT"},
      {"53 characters: cut at 64", std::string(53, 'A') + "\n",
       std::string(53, 'A') + "\\S0000ZR.DA"},
      {"54 characters: cut at 64", std::string(54, 'A') + "\n",
       std::string(54, 'A') + "\\S0000ZR.D"},
      {"62 characters: one place left", std::string(62, 'A') + "\n", std::string(62, 'A') + "\\S"},
      {"63 characters: no room for a name", std::string(63, 'A') + "\n", ""},
      {"80 characters without separator", std::string(80, 'A') + "\n", ""},
      {"79 characters and separator", std::string(79, 'A') + "\\\n", ""},
      {"300-byte line", std::string(300, 'A') + "\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write_file("KKPATH.SET", c.contents);
    DataFileLocator fresh;  // the settings are read once per process
    fresh.bind_common_area(common_ext_area);
    EXPECT_EQ(locate_with(fresh, "SZR "), padded64(c.expected));
  }
}

// The path given for a directory named on Windows opens the file in the directory of that name
// here, where names are UTF-8.
TEST_F(FgetPrc, APathSettingsFileFromWindowsReachesItsDirectory) {
  struct Case {
    const char* what;
    std::string contents;
    const char* directory;
  };
  // The contents spell the directory as the settings file would, with backslashes; the third
  // member is the same directory as it is named on this file system.
  const Case cases[] = {
      {"CP932 ソフト", "\x83\x5C\x83\x74\x83\x67\r\n", "ソフト"},
      {"CP932 ソ, no closing separator", "\x83\x5C\r\n", "ソ"},
      {"CP932 経理\\ソ\\", "\x8C\x6F\x97\x9D\\\x83\x5C\\\r\n", "経理/ソ"},
      // A lead byte with nothing after it is a byte of its own, not half of a character with
      // the separator that follows it.
      {"a lone CP932 lead byte", "\x81\r\n", "\x81"},
      {"経理 and a lone CP932 lead byte", "\x8C\x6F\x97\x9D\x81\r\n", "\x8C\x6F\x97\x9D\x81"},
      {"UTF-8 with a byte-order mark",
       "\xEF\xBB\xBF"
       "データ\r\n",
       "データ"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::create_directories(c.directory);
    write_file(fs::path(c.directory) / "S0000ZR.DAT", "found\n");
    write_file("KKPATH.SET", c.contents);
    DataFileLocator fresh;
    fresh.bind_common_area(common_ext_area);
    // The path goes to open() just as it was answered, padding, backslashes and CP932 bytes
    // included, so the test covers the locator and the file layer together.
    const std::string path = locate_with(fresh, "SZR ");
    std::array<char, 256> line{};
    std::array<char, 2> status{'0', '0'};
    files::LineSequentialFile master(line, status);
    // Stops the test here, since reading from a file that did not open would tell nothing more.
    ASSERT_EQ(master.open(files::OpenMode::kInput, path), files::Condition::kNone) << path;
    EXPECT_EQ(master.read_next(), files::Condition::kNone);
    EXPECT_EQ(std::string(line.data(), 5), "found");
    master.close();
  }
}

TEST_F(FgetPrc, ThePathSettingsAreReadOncePerProcess) {
  write_file("KKPATH.SET", "FIRST\n");
  EXPECT_EQ(locate("SZR "), padded64("FIRST\\S0000ZR.DAT"));
  // From here on the answers must come from the first reading, even after the file is gone and for
  // another file code.
  write_file("KKPATH.SET", "SECOND\n");
  EXPECT_EQ(locate("SZR "), padded64("FIRST\\S0000ZR.DAT"));
  fs::remove("KKPATH.SET");
  EXPECT_EQ(locate("SAB "), padded64("FIRST\\S0000AB.DAT"));
}

TEST_F(FgetPrc, PathSettingsThatCannotBeReadGiveTheDefault) {
  // A directory in the file's place exists but yields no line to read.
  fs::create_directory("KKPATH.SET");
  EXPECT_EQ(locate("SZR "), padded64("DATA\\S0000ZR.DAT"));
}

TEST_F(FgetPrc, TheCompanyFileAnswersItsOwnFixedName) {
  // This setting is there to be ignored: SCMK must stay under DATA.
  write_file("KKPATH.SET", "D:\\ELSEWHERE\n");
  EXPECT_EQ(locate("SCMK"), padded64("DATA\\S0000CMK.DAT"));
}

TEST_F(FgetPrc, TheFileCodeEndsAtItsFirstSpace) {
  // The R after the space is dropped. A class letter with no code still gets its number and
  // extension.
  EXPECT_EQ(locate("SZ R"), padded64("DATA\\S0000Z.DAT"));
  EXPECT_EQ(locate("S   "), padded64("DATA\\S0000.DAT"));
}

TEST_F(FgetPrc, OtherClassesTakeTheCompanyNumberFromTheCompanyFile) {
  struct Case {
    const char* what;
    std::string company_no;
    std::string expected;
  };
  // In the last place 0x42 counts as the digit 2, so the first two cases name the same company. A
  // number that is zero, blank or zero bytes gives a blank path.
  const Case cases[] = {
      {"plain digits", "0012", "DATA\\K0012ZR.DAT"},
      {"signed last digit", std::string("001") + '\x42', "DATA\\K0012ZR.DAT"},
      {"zero", "0000", ""},
      {"spaces", "    ", ""},
      {"zero bytes", std::string(4, '\0'), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // One locator serves all the cases, so the company file has to be read afresh for each call,
    // unlike the path settings.
    write_company_file(c.company_no);
    EXPECT_EQ(locate("KZR "), padded64(c.expected));
  }
}

TEST_F(FgetPrc, ClassTUsesNineNineNineNineButStillNeedsTheCompanyFile) {
  // The same locator is asked again once the file exists, so its absence must not be remembered.
  EXPECT_EQ(locate("TZR "), padded64("")) << "no company file";
  write_company_file("0012");
  EXPECT_EQ(locate("TZR "), padded64("DATA\\T9999ZR.DAT"));
}

TEST_F(FgetPrc, ACompanyFileWithoutARecordOneGivesSpaces) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  // The second case has 0012 in the right place but only 107 of the 256 bytes, so it is the length
  // alone that rules the record out.
  const Case cases[] = {
      {"empty", ""},
      {"shorter than one record", "0000012" + std::string(100, ' ')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write_file("DATA/S0000CMK.DAT", c.bytes);
    EXPECT_EQ(locate("KZR "), padded64(""));
  }
  // The file has to go first, since a directory cannot be created over it.
  fs::remove("DATA/S0000CMK.DAT");
  fs::create_directory("DATA/S0000CMK.DAT");
  EXPECT_EQ(locate("KZR "), padded64("")) << "a directory";
}

TEST_F(FgetPrc, ClassSNeverReadsTheCompanyFile) {
  fs::create_directory("DATA/S0000CMK.DAT");  // would fail if it were opened
  EXPECT_EQ(locate("SZR "), padded64("DATA\\S0000ZR.DAT"));
}

TEST_F(FgetPrc, SelectorOneAsksForTheRecordManagerSuffix) {
  struct Case {
    char selector;
    bool suffix;
  };
  // The selector is a character: '1' counts, and so does 0x41, much as 0x42 stood for 2 in the
  // company number. The byte value 0x01 does not count.
  const Case cases[] = {{'1', true},   {'\x41', true}, {'\x51', false}, {'2', false},
                        {'\0', false}, {' ', false},   {'\x01', false}};
  for (const auto& c : cases) {
    common_ext_area[0] = c.selector;
    EXPECT_EQ(locate("SZR "), padded64(c.suffix ? "DATA\\S0000ZR.DAT,BTRV" : "DATA\\S0000ZR.DAT"))
        << static_cast<int>(c.selector);
  }
}

TEST_F(FgetPrc, TheSuffixIsCutAtSixtyFourLikeEveryPiece) {
  common_ext_area[0] = '1';
  // 49 characters, a separator and the 11 of the name make 61, which leaves room for three of the
  // five characters of ",BTRV".
  write_file("KKPATH.SET", std::string(49, 'A') + "\n");
  EXPECT_EQ(locate("SZR "), padded64(std::string(49, 'A') + "\\S0000ZR.DAT,BT"));
}

}  // namespace
}  // namespace rlz::data
