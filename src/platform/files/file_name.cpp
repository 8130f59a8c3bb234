#include "platform/files/file_name.h"

#include <iconv.h>

#include <algorithm>
#include <cstdint>

#include "platform/lang/cp932.h"

namespace rlz::files {
namespace {

constexpr std::string_view kRecordManagerSuffix = ",BTRV";

// The number of continuation bytes a UTF-8 lead byte announces, with the lowest code point such
// a sequence may carry (anything lower is an overlong form); nothing for a byte that leads nothing.
struct Utf8Lead {
  int continuation_bytes;
  std::uint32_t lowest;
};

std::optional<Utf8Lead> utf8_lead(unsigned char byte) {
  if (byte < 0x80) return Utf8Lead{0, 0};
  if ((byte & 0xE0) == 0xC0) return Utf8Lead{1, 0x80};
  if ((byte & 0xF0) == 0xE0) return Utf8Lead{2, 0x800};
  if ((byte & 0xF8) == 0xF0) return Utf8Lead{3, 0x10000};
  return std::nullopt;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool is_utf8(std::string_view text) {
  for (std::size_t position = 0; position < text.size();) {
    const auto lead = utf8_lead(static_cast<unsigned char>(text[position]));
    if (!lead) return false;
    const int length = lead->continuation_bytes;
    if (text.size() - position <= static_cast<std::size_t>(length)) return false;
    std::uint32_t code = static_cast<unsigned char>(text[position]) & (0x7Fu >> length);
    for (int next = 1; next <= length; ++next) {
      const auto byte = static_cast<unsigned char>(text[position + static_cast<std::size_t>(next)]);
      if ((byte & 0xC0) != 0x80) return false;
      code = (code << 6) | (byte & 0x3Fu);
    }
    if (code < lead->lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
      return false;
    }
    position += static_cast<std::size_t>(length) + 1;
  }
  return true;
}

// Turns every '\' that is a character of its own into '/'; the second byte of a double-byte
// character (ソ is 0x83 0x5C) stays as it is.
void turn_cp932_separators(std::string& path) {
  for (std::size_t position = 0; position < path.size(); ++position) {
    if (lang::is_cp932_lead_byte(path[position])) {
      ++position;
    } else if (path[position] == '\\') {
      path[position] = '/';
    }
  }
}

// The name in UTF-8, as this system's file names are; nothing when it is not CP932 text.
std::optional<std::string> utf8_from_cp932(std::string_view cp932) {
  const iconv_t converter = ::iconv_open("UTF-8", "CP932");
  if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  // A CP932 character of one or two bytes is at most three bytes of UTF-8.
  std::string utf8(cp932.size() * 3, '\0');
  char* in = const_cast<char*>(cp932.data());
  std::size_t in_left = cp932.size();
  char* out = utf8.data();
  std::size_t out_left = utf8.size();
  const bool converted =
      ::iconv(converter, &in, &in_left, &out, &out_left) != static_cast<size_t>(-1);
  ::iconv_close(converter);
  if (!converted || in_left != 0) return std::nullopt;
  utf8.resize(utf8.size() - out_left);
  return utf8;
}

}  // namespace

bool names_server_file(std::string_view name_item) {
  return name_item.substr(0, name_item.find_last_not_of(' ') + 1).ends_with(kRecordManagerSuffix);
}

std::optional<std::string> host_path_of(std::string_view name_item) {
  if (name_item.find('\0') != std::string_view::npos) return std::nullopt;
  std::string_view name = name_item.substr(0, name_item.find_last_not_of(' ') + 1);
  if (name.ends_with(kRecordManagerSuffix)) name.remove_suffix(kRecordManagerSuffix.size());
  if (name.empty()) return std::nullopt;
  std::string path(name);
  if (is_utf8(path)) {
    // No byte of a UTF-8 character other than '\' itself has its code.
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
  }
  turn_cp932_separators(path);
  // Bytes that are no CP932 text either reach the file of exactly those bytes.
  return utf8_from_cp932(path).value_or(path);
}

std::string directory_of(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace rlz::files
