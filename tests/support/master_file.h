#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace rlz::testing {

inline const std::filesystem::path kMasterPath = "DATA/S0000ZR.DAT";

// A 50-byte master record: code (four digits), name (CP932, padded to 20 bytes), rate digits
// (five), symbol (padded to 2 bytes) and the 19 reserved bytes.
std::string master_record(std::string_view code, std::string_view name, std::string_view rate,
                          std::string_view symbol,
                          std::string_view reserved = std::string(19, '\0'));

// The name item under which the program's record manager of this run finds the master: on the
// server when the masters of this run are there.
std::string name_item_of(const std::filesystem::path& path);

// Creates a master holding these records, on the server when the masters of this run are
// there (the program's name item then ends in ",BTRV").
void write_master(const std::filesystem::path& path, const std::vector<std::string>& records);

// Every record of a master, by key, read through a connection of its own.
std::map<std::string, std::string> read_master(const std::filesystem::path& path);

// SQLite's own full check of a master through a read-only connection of its own: "ok", or what
// is wrong with it.
std::string integrity_check(const std::filesystem::path& path);

// The bytes of a file, to show that something left it untouched.
std::string file_bytes(const std::filesystem::path& path);

}  // namespace rlz::testing
