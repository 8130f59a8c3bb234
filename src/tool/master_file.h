#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "data/zr_record.h"
#include "tool/exit_status.h"
#include "tool/tax_category.h"

namespace rlz::tool {

// The tax-rate master as the tool works on it, through the record-file services alone. Every
// failure is said to the operator here, in words; callers only decide whether to go on.
//
// All operations between open and commit() form one transaction: the tool's whole run is one
// event. Leaving through abandon() ends the process without committing, so a run that fails
// half-way leaves the master exactly as it was.
class MasterFile {
 public:
  // `name` as the record-file services take a file name ("DATA\S0000ZR.DAT" or a path).
  explicit MasterFile(std::string name);
  MasterFile(const MasterFile&) = delete;
  MasterFile& operator=(const MasterFile&) = delete;

  // The path on this machine, for messages and reports.
  [[nodiscard]] const std::string& path() const { return path_; }
  // Whether the name selects the server's record manager: no local file is the master then.
  [[nodiscard]] bool on_server() const;
  // The master's file on this machine; none for a master on the server.
  [[nodiscard]] std::optional<std::string> local_path() const;
  // Whether no file lies under a local master's name yet (never for a master on the server).
  [[nodiscard]] bool missing() const;
  // Says that `work` is done on the server's own side for a server master; false then.
  [[nodiscard]] bool refuse_on_server(std::string_view work) const;

  enum class Mode { kRead, kChange, kChangeCreating };
  [[nodiscard]] bool open(Mode mode);

  // Every record in code order; false when a read failed part-way, after saying so.
  [[nodiscard]] bool read_all(std::vector<MasterRecord>& records);

  enum class Lookup { kFound, kMissing, kFailed };
  [[nodiscard]] Lookup read(std::string_view code, MasterRecord& record);
  [[nodiscard]] bool add(const MasterRecord& record);
  [[nodiscard]] bool replace(const MasterRecord& record);
  [[nodiscard]] bool remove(std::string_view code);

  // Commits what was done and closes the master.
  [[nodiscard]] bool commit();
  // Closes the master after reading (nothing to commit).
  void close();

  // Ends the process with `status`, the transaction not committed: nothing of this run stays.
  [[noreturn]] static void abandon(ExitStatus status);

 private:
  [[nodiscard]] bool succeeded(files::Condition condition, std::string_view operation);

  std::string name_;
  std::string path_;
  data::TaxRateMaster master_;
};

}  // namespace rlz::tool
