/*
 * Checks how a text file is read line by line into a fixed area. Each table row pairs a file's
 * bytes with the lines expected from it; the test writes the bytes to a temporary directory, opens
 * the file for input and reads once per expected line. Every such read must give status 00, the
 * line's length and the area padded with spaces. One more read must then give at-end with status
 * 10.
 */
#include "platform/files/line_sequential_file.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "files_test_support.h"
#include "flat_files.h"

namespace rlz::files {
namespace {

using test_support::TextFile;
using test_support::write_file;

constexpr std::size_t kAreaSize = TextFile::kAreaSize;

struct LinesCase {
  std::string_view name;
  std::string content;
  // The text without its padding. A line longer than the area is listed already cut, because the
  // reported length is compared with this text.
  std::vector<std::string> lines;
};

// GoogleTest prints a parameter through this overload; the name alone keeps megabytes of content
// out of the output.
void PrintTo(const LinesCase& lines_case, std::ostream* out) { *out << lines_case.name; }

const std::string k300 = std::string(300, 'x');
// The most bytes a line is looked at; past them the file is not read on.
constexpr std::size_t kLineBound = 64 * 1024;
const std::string kFourMegabytes = std::string(4 << 20, 'x');

class LineSequentialLines : public ::testing::TestWithParam<LinesCase> {};

TEST_P(LineSequentialLines, ReadsEachLineIntoTheAreaThenAtEnd) {
  test_support::TempDir dir;
  const std::string path = dir.file("KKPATH.SET");
  write_file(path, GetParam().content);
  TextFile text;
  ASSERT_EQ(text.file.open(OpenMode::kInput, path), Condition::kNone);
  for (const auto& line : GetParam().lines) {
    SCOPED_TRACE(line);
    // Refilled before each read, so the spaces after a short line must come from that read and not
    // from an earlier one.
    text.area.fill('?');
    ASSERT_EQ(text.file.read_next(), Condition::kNone);
    EXPECT_EQ(text.status_text(), "00");
    EXPECT_EQ(text.file.line_length(), line.size());
    std::string expected = line;
    expected.resize(kAreaSize, ' ');
    EXPECT_EQ(std::string(text.area.begin(), text.area.end()), expected);
  }
  EXPECT_EQ(text.file.read_next(), Condition::kAtEnd);
  EXPECT_EQ(text.status_text(), "10");
  EXPECT_EQ(text.file.close(), Condition::kNone);
}

// A line of 65536 bytes before its CR LF still lets "next" be read, while 65537 bytes give one cut
// line and then at-end. In "a\rb\r\r\n" just the last CR belongs to the line end. BinaryBytes
// passes its length, 7, because the text contains a NUL. The byte order mark stands in a literal
// of its own, as the hex escape would otherwise take the D and A of DATA2 as digits.
INSTANTIATE_TEST_SUITE_P(
    Table, LineSequentialLines,
    ::testing::Values(LinesCase{"Lf", "C:\\ACC\\DATA\nsecond\n", {"C:\\ACC\\DATA", "second"}},
                      LinesCase{"CrLf", "DATA2\r\nsecond\r\n", {"DATA2", "second"}},
                      LinesCase{"NoFinalNewline", "DATA2\nlast", {"DATA2", "last"}},
                      LinesCase{"EmptyLines", "\n\r\nx\n", {"", "", "x"}},
                      LinesCase{"CrNotBeforeLfIsData", "a\rb\r\r\n", {"a\rb\r"}},
                      LinesCase{"LongLineIsCutAndItsRestSkipped",
                                k300 + "\r\nnext\n",
                                {std::string(kAreaSize, 'x'), "next"}},
                      LinesCase{"LineOfExactlyTheArea",
                                std::string(kAreaSize, 'y') + "\nz",
                                {std::string(kAreaSize, 'y'), "z"}},
                      LinesCase{"BinaryBytes",
                                std::string("a\0b\xff\x1a\x82\xa0", 7) + "\n",
                                {std::string("a\0b\xff\x1a\x82\xa0", 7)}},
                      LinesCase{"EmptyFile", "", {}},
                      LinesCase{"ByteOrderMarkIsNoPartOfTheFirstLine",
                                "\xEF\xBB\xBF"
                                "DATA2\r\n\xEF\xBB\xBFx\n",
                                {"DATA2", "\xEF\xBB\xBFx"}},
                      LinesCase{"HalfAByteOrderMarkIsData", "\xEF\xBBx\n", {"\xEF\xBBx"}},
                      LinesCase{"ByteOrderMarkAlone", "\xEF\xBB\xBF", {}},
                      LinesCase{"LineOfExactlyTheBound",
                                std::string(kLineBound, 'z') + "\r\nnext",
                                {std::string(kAreaSize, 'z'), "next"}},
                      LinesCase{"LinePastTheBoundEndsTheFile",
                                std::string(kLineBound + 1, 'z') + "\nnext\n",
                                {std::string(kAreaSize, 'z')}},
                      LinesCase{"MegabytesWithoutANewline",
                                "DATA " + kFourMegabytes + "\nsecond\n",
                                {("DATA " + kFourMegabytes).substr(0, kAreaSize)}}),
    [](const ::testing::TestParamInfo<LinesCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rlz::files
