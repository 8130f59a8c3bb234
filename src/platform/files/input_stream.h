#pragma once

#include <cstdio>
#include <string>

#include "platform/files/file_status.h"

namespace rlz::files {

// Opens a flat file for reading: kNotFound when nothing is at `path`, kNoPermission for a
// directory or a file that may not be read.
[[nodiscard]] Outcome open_input_stream(const std::string& path, std::FILE*& stream);

// Closes a stream that open_input_stream() opened and forgets it.
[[nodiscard]] Outcome close_input_stream(std::FILE*& stream);

}  // namespace rlz::files
