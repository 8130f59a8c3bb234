/*
 * Runs the C library's iconv over the whole text in one call and throws when no converter exists
 * or a character has no CP932 form.
 */
#include "support/cp932.h"

#include <iconv.h>

#include <stdexcept>

namespace rlz::testing {

std::string cp932(std::string_view utf8) {
  iconv_t converter = iconv_open("CP932", "UTF-8");
  if (converter == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("no CP932 converter");
  std::string in(utf8);
  // Two bytes out per byte in is more than enough: a kana takes three bytes in UTF-8 and two in
  // CP932.
  std::string out(in.size() * 2 + 1, '\0');
  char* in_next = in.data();
  char* out_next = out.data();
  std::size_t in_left = in.size();
  std::size_t out_left = out.size();
  const std::size_t converted = iconv(converter, &in_next, &in_left, &out_next, &out_left);
  iconv_close(converter);
  if (converted == static_cast<std::size_t>(-1)) throw std::runtime_error("not CP932 text");
  out.resize(out.size() - out_left);
  return out;
}

}  // namespace rlz::testing
