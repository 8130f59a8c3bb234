#include "data/master_location.h"

#include <array>

#include "data/fget_prc.h"
#include "platform/lang/activation.h"
#include "platform/lang/text_field.h"

namespace rlz::data {
namespace {

// The common work area as the window binds it; its first byte selects the record manager.
constexpr std::size_t kCommonExtAreaSize = 129;

}  // namespace

std::string located_master_name(lang::Runtime& runtime) {
  data::DataFileLocator locator;
  locator.bind_common_area(
      runtime.bind_shared_area("SYSTEM-WORK-COMMON-EXT-AREA", kCommonExtAreaSize));
  locator.register_files(runtime);
  lang::ActivationMarks marks;
  std::array<char, 4> zr_fid{};
  std::array<char, 64> zr_fname{};
  lang::place_text(zr_fid, "SZR ");
  (void)locator.fget_prc(marks, zr_fid, zr_fname);
  locator.unregister_files(runtime);
  return std::string(lang::as_text(zr_fname));
}

}  // namespace rlz::data
