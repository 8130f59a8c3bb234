#include "data/fget_prc.h"

#include <algorithm>
#include <string_view>

#include "platform/lang/cp932.h"
#include "platform/lang/decimal_field.h"
#include "platform/lang/text_field.h"

namespace rlz::data {
namespace {

using lang::as_text;
using lang::fill_spaces;
using lang::length_before_space;
using lang::place_text;

constexpr std::string_view kCompanyFileName = "DATA\\S0000CMK.DAT";
constexpr std::string_view kDefaultDataDirectory = "DATA";

// Places a piece at 1-based position `position` of a field: it runs to the end of the field at
// most and spaces follow it; a position past the end leaves the field as it is.
void place_at(std::span<char> field, std::size_t position, std::string_view piece) {
  if (position > field.size()) return;
  place_text(field.subspan(position - 1), piece);
}

bool is_status_zero(std::span<const char> status) { return lang::value_of(status) == 0; }

// How the directory ends, read as CP932 characters.
enum class DirectoryEnd { kSeparator, kLoneLeadByte, kOther };

// A last "\" counts as the separator only as a byte of its own, not as the second byte of a
// double-byte character: taking the 0x5C of a directory such as ソ (0x83 0x5C) for its separator
// would put the file inside the directory's name. Read this way, a UTF-8 directory may now and
// then get a second separator before the file name, which still names the same directory.
DirectoryEnd directory_end(std::span<const char> directory) {
  std::size_t position = 0;
  std::size_t last = 0;
  while (position < directory.size()) {
    last = position;
    position += lang::is_cp932_lead_byte(directory[position]) ? 2 : 1;
  }
  if (position > directory.size()) return DirectoryEnd::kLoneLeadByte;
  if (!directory.empty() && directory[last] == '\\') return DirectoryEnd::kSeparator;
  return DirectoryEnd::kOther;
}

}  // namespace

DataFileLocator::DataFileLocator() {
  place_text(txt_fname_, "KKPATH.SET");
  fill_spaces(datapath_);
  place_text(file_ext_, "DAT");
  place_text(sys_company_no_, "0001");
  place_text(cmk_relkey_, "001");
  fill_spaces(txt_rec_);
  fill_spaces(cmk_fname_);
}

void DataFileLocator::register_files(lang::Runtime& runtime) {
  runtime.register_file(txt_f_);
  runtime.register_file(cmk_f_);
}

void DataFileLocator::unregister_files(lang::Runtime& runtime) {
  runtime.unregister_file(txt_f_);
  runtime.unregister_file(cmk_f_);
}

std::int32_t DataFileLocator::fget_prc(lang::ActivationMarks& marks,
                                       std::span<const char, 4> sys_fid,
                                       std::span<char, 64> sys_flnam) {
  lang::Activation active(marks, "FGET-PRC");
  place_text(cmk_fname_, kCompanyFileName);
  if (as_text(sys_fid) == "SCMK") {
    std::copy(cmk_fname_.begin(), cmk_fname_.end(), sys_flnam.begin());
  } else if (sys_fid[0] == 'S') {
    build_path(sys_fid, sys_flnam);
  } else if (take_company_number()) {
    build_path(sys_fid, sys_flnam);
  } else {
    fill_spaces(sys_flnam);
  }
  return 0;
}

// Takes the company number from record 1 of the company file. Every failure comes back here with
// the status set: none is reported.
bool DataFileLocator::take_company_number() {
  using files::OnFailure;
  cmk_f_.open(files::OpenMode::kInput, as_text(cmk_fname_), OnFailure::kReturn);
  if (!is_status_zero(sys_status_)) return false;
  place_text(cmk_relkey_, "001");
  const auto read =
      cmk_f_.read_key(static_cast<std::uint32_t>(lang::value_of(cmk_relkey_)), OnFailure::kReturn);
  cmk_f_.close(OnFailure::kReturn);
  if (read == files::Condition::kInvalidKey) return false;
  // A read that failed otherwise leaves the record as it was: zero bytes before any success.
  const auto cmk_company_no = std::span<const char>(cmk_rec_).subspan(3, 4);
  if (lang::is_zero(cmk_company_no)) return false;
  lang::move_unsigned(cmk_company_no, sys_company_no_);
  return true;
}

void DataFileLocator::build_path(std::span<const char, 4> sys_fid, std::span<char, 64> sys_flnam) {
  std::copy(sys_fid.begin(), sys_fid.end(), sys_fidt_.begin());
  if (lang::is_all_spaces(datapath_)) read_data_directory();
  // A line that begins with a space names no directory, like a blank one.
  if (txt_rec_[0] == ' ') {
    place_text(datapath_, kDefaultDataDirectory);
  } else {
    std::copy_n(txt_rec_.begin(), datapath_.size(), datapath_.begin());
  }

  fill_spaces(file_body_);
  file_body_[0] = sys_fidt_[0];
  const std::span<char> number = std::span(file_body_).subspan(1, 4);
  if (sys_fidt_[0] == 'S') {
    place_text(number, "0000");
  } else if (sys_fidt_[0] == 'T') {
    place_text(number, "9999");
  } else {
    std::copy(sys_company_no_.begin(), sys_company_no_.end(), number.begin());
  }
  std::copy(sys_fidt_.begin() + 1, sys_fidt_.end(), file_body_.begin() + 5);

  fill_spaces(sys_flnam);
  std::size_t scan_pos = length_before_space(datapath_);
  const DirectoryEnd end = directory_end(std::span(datapath_).first(scan_pos));
  if (end != DirectoryEnd::kSeparator) {
    // A directory that leaves no room for a file name after its separator has no path.
    if (scan_pos + 1 >= sys_flnam.size()) return;
    ++scan_pos;
    // After a lead byte left alone, "\" would be read as the second byte of a character with
    // it; "/" separates as well and is the second byte of no character.
    datapath_[scan_pos - 1] = end == DirectoryEnd::kLoneLeadByte ? '/' : '\\';
  } else if (scan_pos >= sys_flnam.size()) {
    return;
  }
  std::copy_n(datapath_.begin(), sys_flnam.size(), sys_flnam.begin());
  place_at(sys_flnam, scan_pos + 1, as_text(file_body_));
  place_at(sys_flnam, length_before_space(sys_flnam) + 1, ".");
  place_at(sys_flnam, length_before_space(sys_flnam) + 1, as_text(file_ext_));
  if (record_manager_selected()) place_at(sys_flnam, length_before_space(sys_flnam) + 1, ",BTRV");
}

void DataFileLocator::read_data_directory() {
  using files::OnFailure;
  fill_spaces(txt_rec_);
  txt_f_.open(files::OpenMode::kInput, as_text(txt_fname_), OnFailure::kReturn);
  if (!is_status_zero(sys_status_)) return;
  if (txt_f_.read_next(OnFailure::kReturn) != files::Condition::kNone) fill_spaces(txt_rec_);
  txt_f_.close(OnFailure::kReturn);
}

bool DataFileLocator::record_manager_selected() const {
  if (common_ext_area_.empty()) return false;
  const auto selector = static_cast<unsigned char>(common_ext_area_[0]);
  const unsigned zone = selector >> 4;
  return (zone == 3 || zone == 4) && lang::digit_value(common_ext_area_[0]) == 1;
}

}  // namespace rlz::data
