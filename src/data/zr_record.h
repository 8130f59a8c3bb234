#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "platform/files/indexed_file.h"

namespace rlz::data {

// ZR-REC, the 50-byte record of the tax-rate master. Decimal fields are digit characters and text
// fields CP932, exactly as stored; bytes 32-50 are reserved and never set or read by the program.
struct ZrRec {
  static constexpr std::size_t kLength = 50;
  static constexpr files::IndexedFile::Layout kLayout{kLength, 0, 4};

  std::array<char, kLength> bytes{};  // zero bytes until the first read

  // Tax category code, the key: four unsigned digits.
  std::span<char, 4> zr_zeikbn() { return std::span(bytes).subspan<0, 4>(); }
  std::span<const char, 4> zr_zeikbn() const { return std::span(bytes).subspan<0, 4>(); }
  // The same four bytes as a table of one-digit elements, element 1 the thousands digit.
  char& zr_zeikbna(std::size_t element) { return bytes.at(element - 1); }
  // Category name: 20 bytes of text.
  std::span<char, 20> zr_zeinam() { return std::span(bytes).subspan<4, 20>(); }
  std::span<const char, 20> zr_zeinam() const { return std::span(bytes).subspan<4, 20>(); }
  // Tax rate in percent: five unsigned digits, the last two after the implied point.
  static constexpr std::size_t kZeirituIntegers = 3;
  static constexpr std::size_t kZeirituDecimals = 2;
  static constexpr std::size_t kZeirituDigits = kZeirituIntegers + kZeirituDecimals;
  std::span<char, kZeirituDigits> zr_zeiritu() {
    return std::span(bytes).subspan<24, kZeirituDigits>();
  }
  std::span<const char, kZeirituDigits> zr_zeiritu() const {
    return std::span(bytes).subspan<24, kZeirituDigits>();
  }
  // Category symbol: one double-byte character or two single-byte ones.
  std::span<char, 2> zr_zeinams() { return std::span(bytes).subspan<29, 2>(); }
  std::span<const char, 2> zr_zeinams() const { return std::span(bytes).subspan<29, 2>(); }
};

// The tax-rate master ZR-F with its one shared record buffer and its status item.
struct TaxRateMaster {
  ZrRec zr_rec;
  std::array<char, 2> zr_status{'0', '0'};
  files::IndexedFile zr_f{ZrRec::kLayout, zr_rec.bytes, zr_status};
};

}  // namespace rlz::data
