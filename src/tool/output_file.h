#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace rlz::tool {

// A file the tool writes for the operator. A regular file is made whole under a draft name beside
// the file it is for, synced, and only then put in its place, so a run that fails leaves a file
// that was already there as it was. It is never the master, nor a file that SQLite reads into the master
// (its journal, its log, the log's index), under whatever name, link or path they are given.
class OutputFile {
 public:
  // The draft for `target`, or nothing after saying why. `master_path` is the master's path on
  // this machine, none for a master on the server.
  [[nodiscard]] static std::unique_ptr<OutputFile> begin(
      const std::string& target, const std::optional<std::string>& master_path);

  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();  // an unfinished draft is removed

  [[nodiscard]] bool write(std::string_view data);
  // Syncs the draft and puts it in place of the target; false after saying why.
  [[nodiscard]] bool finish();

 private:
  OutputFile(std::string target, std::string draft, int fd, bool in_place);
  bool fail(int error_number);
  bool finish_in_place();

  std::string target_;
  std::string draft_;
  int fd_;
  // A device or a pipe named as the file (/dev/null, a FIFO) is written into, as a shell does;
  // there is nothing to put in its place.
  bool in_place_;
  bool failed_ = false;
};

// Whether `path` is the master at `master`, or a file SQLite reads into it: by identity where the
// file is, by directory and name where it is yet to be made.
[[nodiscard]] bool is_master_or_companion(const std::string& path, const std::string& master);

}  // namespace rlz::tool
