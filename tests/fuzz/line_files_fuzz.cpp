// Arbitrary KKPATH.SET contents, file identifiers and record-manager selectors: the line reader and
// the data-file location must never read or write outside their fields.
//
// Input: 4 bytes of identifier, 1 selector byte, then the contents of KKPATH.SET.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "data/fget_prc.h"
#include "platform/files/line_sequential_file.h"
#include "platform/lang/text_field.h"

namespace {

// Aborts in every build, where an assert would vanish under NDEBUG; the fuzzer reports the abort
// as a crash on that input.
void check(bool condition) {
  if (!condition) std::abort();
}

// Reads until the first condition other than kNone; a file that does not open ends the check
// quietly.
void read_every_line() {
  std::array<char, 256> record{};
  std::array<char, 2> status{'0', '0'};
  rlz::files::LineSequentialFile file(record, status);
  if (file.open(rlz::files::OpenMode::kInput, "KKPATH.SET") != rlz::files::Condition::kNone) return;
  while (file.read_next() == rlz::files::Condition::kNone) {
    check(file.line_length() <= record.size());
    // A short line after a long one must leave no remains behind it. The length check comes first
    // because subspan needs an offset within the record.
    check(rlz::lang::is_all_spaces(std::span(record).subspan(file.line_length())));
  }
  file.close();
}

}  // namespace

// Runs once before the inputs, so that the relative name KKPATH.SET falls in a scratch directory.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const auto directory = std::filesystem::temp_directory_path() / "rlz630-line-files-fuzz";
  std::filesystem::create_directories(directory);
  std::filesystem::current_path(directory);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 5) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // The temporary stream closes at the end of this statement, so the contents are on disk before
  // the reader opens them. Five bytes of input give an empty file.
  std::ofstream("KKPATH.SET", std::ios::binary | std::ios::trunc) << input.substr(5);
  read_every_line();

  std::array<char, 129> common_ext_area{};
  common_ext_area[0] = input[4];
  std::array<char, 4> sys_fid{};
  std::copy_n(input.begin(), 4, sys_fid.begin());
  std::array<char, 64> sys_flnam{};
  rlz::lang::ActivationMarks marks;
  rlz::data::DataFileLocator locator;
  locator.bind_common_area(common_ext_area);
  check(locator.fget_prc(marks, sys_fid, sys_flnam) == 0);
  // Identifier SCMK must give this 17-character name whatever the selector and KKPATH.SET hold.
  if (input.substr(0, 4) == "SCMK") check(std::string_view(sys_flnam.data(), 17) == "DATA\\S0000CMK.DAT");
  return 0;
}
