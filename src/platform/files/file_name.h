#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rlz::files {

// Turns a space-padded, Windows-style file name item ("DATA\S0000ZR.DAT,BTRV   ") into the path
// opened on this machine ("DATA/S0000ZR.DAT"): trailing spaces trimmed, a trailing ",BTRV" (the
// record-manager suffix) stripped, '\' turned into '/'. A name that is valid UTF-8 is taken as it
// is; any other is read as CP932 (a name written on Windows): only a '\' of its own is a
// separator, never the second byte of a double-byte character, and the name is converted to
// UTF-8 so that it reaches the file of the same name here. No answer for a name that is empty or
// holds a NUL byte. The result is only ever a plain path: never a URI, never part of SQL text.
[[nodiscard]] std::optional<std::string> host_path_of(std::string_view name_item);

// Whether the name item ends in the record-manager suffix (",BTRV", before the trailing spaces),
// which selects the server record manager.
[[nodiscard]] bool names_server_file(std::string_view name_item);

// The directory that holds the file at `path`: "." for a bare name.
[[nodiscard]] std::string directory_of(const std::string& path);

}  // namespace rlz::files
