#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "platform/files/line_sequential_file.h"
#include "platform/files/relative_file.h"
#include "platform/lang/activation.h"
#include "platform/lang/runtime.h"

namespace rlz::data {

// FGET-PRC: turns a four-character file identifier into the path of a data file, from the data
// directory named by KKPATH.SET and, for company classes, the company number in the company file.
// Its items keep their values for the whole process, so KKPATH.SET is read at most once.
class DataFileLocator {
 public:
  DataFileLocator();
  DataFileLocator(const DataFileLocator&) = delete;
  DataFileLocator& operator=(const DataFileLocator&) = delete;

  // The common work area whose first byte selects the record manager: 1 asks for ",BTRV".
  void bind_common_area(std::span<const char> common_ext_area) {
    common_ext_area_ = common_ext_area;
  }
  void register_files(lang::Runtime& runtime);
  void unregister_files(lang::Runtime& runtime);

  // Fills `sys_flnam` with the path, or with spaces when no path can be formed. Result 0.
  std::int32_t fget_prc(lang::ActivationMarks& marks, std::span<const char, 4> sys_fid,
                        std::span<char, 64> sys_flnam);

 private:
  [[nodiscard]] bool take_company_number();
  void build_path(std::span<const char, 4> sys_fid, std::span<char, 64> sys_flnam);
  void read_data_directory();
  [[nodiscard]] bool record_manager_selected() const;

  std::array<char, 64> cmk_fname_;
  std::array<char, 20> txt_fname_;
  std::array<char, 80> datapath_;
  std::array<char, 4> sys_fidt_{};
  std::array<char, 13> file_body_{};
  std::array<char, 5> file_ext_;
  std::array<char, 4> sys_company_no_;
  std::array<char, 3> cmk_relkey_;
  std::array<char, 2> sys_status_{'0', '0'};
  std::array<char, 256> txt_rec_;
  std::array<char, 256> cmk_rec_{};
  files::LineSequentialFile txt_f_{txt_rec_, sys_status_};
  files::RelativeFile cmk_f_{cmk_rec_, sys_status_};
  std::span<const char> common_ext_area_;
};

}  // namespace rlz::data
