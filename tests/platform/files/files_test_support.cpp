/*
 * Builds the masters that the indexed file tests work on and looks at files as plain bytes, past
 * the record manager under test. A record is computed from its key and variant alone, so a test
 * can write one and later compute it again to compare. A master's place owns either a scratch
 * directory or a server schema, and its name is valid while that owner lives.
 */
#include "files_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace rlz::files::test_support {

std::optional<std::string> file_bytes(const std::string& path) {
  if (!std::filesystem::exists(path)) return std::nullopt;
  if (std::filesystem::is_directory(path)) return "(a directory)";
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Key "0100" fills bytes 0 to 3 and "NAME0100" bytes 4 to 11. The name has 27 bytes before the
// reserved part at 31 overwrites it.
MasterRecord master_record(std::string_view key, std::string_view variant) {
  MasterRecord record{};
  record.fill(' ');
  std::copy(key.begin(), key.end(), record.begin());
  const std::string name = "NAME" + std::string(key) + std::string(variant);
  std::copy(name.begin(), name.end(), record.begin() + 4);
  for (std::size_t i = 31; i < record.size(); ++i) {
    // For key "0100" the last character is 48, so byte 31 holds 79 and byte 49 holds 97.
    record[i] = static_cast<char>(key.empty() ? 0 : key.back() + i);
  }
  return record;
}

std::string name_of(Manager manager) { return manager == Manager::kLocal ? "Local" : "Server"; }

MasterPlace::MasterPlace(Manager manager) {
  if (manager == Manager::kLocal) {
    directory_ = std::make_unique<TempDir>();
    name_ = directory_->file("S0000ZR.DAT");
  } else {
    server_ = std::make_unique<rlz::testing::ServerSchema>();
    name_ = "DATA\\S0000ZR.DAT,BTRV";
  }
}

// A local place has no server object and so is available at once.
bool MasterPlace::available() const { return !server_ || server_->available(); }

// A failed ASSERT leaves only this function, not the calling test, which goes on.
void make_master(const std::string& path, std::initializer_list<std::string_view> keys) {
  Master master;
  ASSERT_EQ(master.file.open(OpenMode::kOutput, path), Condition::kNone) << master.status_text();
  for (const auto key : keys) {
    master.put(key);
    ASSERT_EQ(master.file.write(), Condition::kNone) << master.status_text();
  }
  ASSERT_EQ(master.file.close(), Condition::kNone) << master.status_text();
}

}  // namespace rlz::files::test_support
