#include "platform/files/server/insert_batch.h"

#include <array>
#include <cstdint>
#include <utility>

#include "platform/files/server/binary_word.h"

namespace rlz::files::server {
namespace {

constexpr std::uint32_t kByteaType = 17;  // the server's type number of bytea

void append_word(std::string& out, std::uint32_t word) {
  const std::array<char, 4> bytes = binary_word(word);
  out.append(bytes.data(), bytes.size());
}

// PostgreSQL's binary array format: dimensions, no nulls, the element type, then each element
// as its length and bytes.
std::string bytea_array(const std::vector<std::string>& elements) {
  std::string out;
  append_word(out, 1);  // one dimension
  append_word(out, 0);  // no null element
  append_word(out, kByteaType);
  append_word(out, static_cast<std::uint32_t>(elements.size()));
  append_word(out, 1);  // numbered from 1
  for (const std::string& element : elements) {
    append_word(out, static_cast<std::uint32_t>(element.size()));
    out += element;
  }
  return out;
}

}  // namespace

void InsertBatch::add(std::span<const char> key, std::span<const char> record) {
  keys_.emplace_back(key.begin(), key.end());
  records_.emplace_back(record.begin(), record.end());
}

InsertBatch::Arrays InsertBatch::take() {
  Arrays arrays{bytea_array(keys_), bytea_array(records_)};
  keys_.clear();
  records_.clear();
  return arrays;
}

}  // namespace rlz::files::server
