/*
 * Backs up the master to a new file and restores it from one. Both commands first refuse a master
 * on a server, then check every file they are about to rely on by opening it as a master, and only
 * then call the file services to copy or replace. The exit status separates an unusable master
 * from trouble with the other file or the writing.
 */
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <string>

#include "platform/files/local/backup.h"
#include "tool/commands.h"
#include "tool/exit_status.h"
#include "tool/master_file.h"
#include "tool/messages.h"
#include "tool/output_file.h"

namespace rlz::tool {
namespace {

// A file that is a master of ours and whole: opening it for input checks both.
bool is_whole_master(const std::string& name) {
  MasterFile file(name);
  if (!file.open(MasterFile::Mode::kRead)) return false;
  file.close();
  return true;
}

// Refuses a backup target where something already is, or where the master would take it for
// its own journal or log.
bool target_is_free(const std::string& target, const std::string& master) {
  // Comes before the look at the disk, since a companion's name is refused even while no such file
  // exists.
  if (is_master_or_companion(target, master)) {
    say_error(target + " はマスタ " + master +
                  " とともに使われるファイルの名前です。バックアップは作っていません。",
              "バックアップには別の名前を指定してください。");
    return false;
  }
  struct stat status {};
  // A name that cannot be looked up, as when nothing is there yet, counts as free.
  if (::stat(target.c_str(), &status) != 0) return true;
  if (S_ISDIR(status.st_mode)) {
    say_error(target + " はディレクトリです。",
              "バックアップには新しいファイルの名前を指定してください（例: " + target +
                  "/S0000ZR-$(date +%Y%m%d).DAT）。");
  } else {
    say_error(target + " は既にあります。上書きはしません。",
              "別の名前を指定するか、要らないことを確かめてから消してください。");
  }
  return false;
}

std::string timestamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  // Eight date digits, a hyphen and six time digits make 15 characters, which with the terminator
  // fit the 32 bytes.
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

}  // namespace

int run_backup(const Invocation& invocation) {
  // The command's grammar demands exactly one argument, so front() has an element to return.
  const std::string& target = invocation.line.arguments.front();
  MasterFile master(invocation.master_name);
  if (master.refuse_on_server("バックアップ")) return kMasterUnusable;
  if (!target_is_free(target, master.path())) return kFileError;
  if (!is_whole_master(invocation.master_name)) return kMasterUnusable;
  const files::Outcome outcome = files::back_up_indexed_file(master.path(), target);
  if (!outcome.ok()) {
    say_error("バックアップ " + target + " を作れませんでした（" + outcome.detail +
                  "）。作りかけのファイルは消しました。",
              "書き込み先の空き容量と権限を確かめてください。マスタは変わっていません。");
    return kFileError;
  }
  // The finished copy has to pass the same check as the master before success is reported.
  if (!is_whole_master(target)) return kFileError;
  say("マスタ " + master.path() + " を " + target + " にバックアップしました。");
  return kSuccess;
}

int run_restore(const Invocation& invocation) {
  const std::string& backup = invocation.line.arguments.front();
  MasterFile master(invocation.master_name);
  if (master.refuse_on_server("復元")) return kMasterUnusable;
  // Checked before the master is touched, so an unsuitable file leaves it as it was.
  if (!is_whole_master(backup)) {
    say_error(backup + " は戻せません。マスタは変えていません。",
              "rlz630-master backup で作ったファイルを指定してください。");
    return kFileError;
  }
  // The suffix is added to the full path, which keeps the replaced master in its own directory.
  const std::string aside = master.path() + ".before-restore-" + timestamp();
  const files::Outcome outcome = files::restore_indexed_file(backup, master.path(), aside);
  // Tested ahead of the general failure, which would otherwise advise on disk space and
  // permissions when the cure is to close the window.
  if (outcome.status == files::FileStatus::kLocked) {
    say_error("マスタ " + master.path() + " は画面か他のプログラムが開いています。",
              "マスタを開いている画面をすべて終了してから、もう一度 restore してください。");
    return kMasterUnusable;
  }
  if (!outcome.ok()) {
    say_error("マスタ " + master.path() + " に戻せませんでした（" + outcome.detail + "）。",
              "マスタのディレクトリの空き容量と権限を確かめてください。");
    return kFileError;
  }
  std::error_code ignored;
  // The set-aside file exists only if there was a master to replace, so its presence chooses the
  // message. The error_code form keeps a failed look-up from throwing after the restore is done.
  say(backup + " をマスタ " + master.path() + " に戻しました。" +
      (std::filesystem::exists(aside, ignored) ? "置き換えたマスタは " + aside + " に残してあります。"
                                               : std::string("元のマスタはありませんでした。")));
  return kSuccess;
}

}  // namespace rlz::tool
