// Creates a tax-rate master holding a number of categories (codes 0000 upwards), through the
// program's own file services, for the program to open at start-up.
//
//   startup_master <master file> <categories>

#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

#include "data/zr_record.h"
#include "platform/files/file_types.h"
#include "platform/lang/decimal_field.h"
#include "platform/lang/text_field.h"

namespace {

constexpr unsigned long kMaxCategories = 10'000;  // every four-digit code

using rlz::files::Condition;
using rlz::files::OnFailure;
using rlz::files::OpenMode;

bool failed(const rlz::data::TaxRateMaster& master, Condition condition, const char* operation) {
  if (condition == Condition::kNone) return false;
  std::fprintf(stderr, "startup_master: %s failed with status %.2s\n", operation,
               master.zr_status.data());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  unsigned long categories = 0;
  const std::string_view count = argc == 3 ? argv[2] : "";
  const auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), categories);
  if (count.empty() || error != std::errc() || end != count.data() + count.size() ||
      categories > kMaxCategories) {
    std::fprintf(stderr, "usage: startup_master <master file> <categories, at most %lu>\n",
                 kMaxCategories);
    return 2;
  }

  rlz::data::TaxRateMaster master;
  auto& record = master.zr_rec;
  if (failed(master, master.zr_f.open(OpenMode::kOutput, argv[1], OnFailure::kReturn), "open"))
    return 1;
  for (unsigned long code = 0; code < categories; ++code) {
    rlz::lang::set_unsigned(record.zr_zeikbn(), code);
    rlz::lang::place_text(record.zr_zeinam(), "CATEGORY " + std::to_string(code));
    rlz::lang::set_unsigned(record.zr_zeiritu(), 1000);  // 10.00 %
    rlz::lang::place_text(record.zr_zeinams(), "S");
    if (failed(master, master.zr_f.write(OnFailure::kReturn), "write")) return 1;
  }
  // All the writes are one transaction, committed by the close.
  return failed(master, master.zr_f.close(OnFailure::kReturn), "close") ? 1 : 0;
}
