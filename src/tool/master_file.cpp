#include "tool/master_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "platform/files/file_name.h"
#include "platform/lang/decimal_field.h"
#include "platform/lang/runtime_messages.h"
#include "tool/menu_workdir.h"
#include "tool/messages.h"

namespace rlz::tool {
namespace {

using files::Condition;
using files::OnFailure;
using files::OpenMode;
using files::StartRelation;

enum Status : long {
  kBadName = 31,
  kDoesNotExist = 35,
  kNoPermission = 37,
  kNotOurs = 39,
  kLocked = 93,
};

constexpr std::string_view kReading = "読み込み";

// A local master's path from the root, so that a message says where it is whatever directory
// the reader of the message is in; a server master's name as the operator wrote it.
std::string full_path_of(const std::string& name) {
  const std::string path = files::host_path_of(name).value_or(name);
  if (files::names_server_file(name)) return path;
  std::error_code no_directory;  // the current directory removed: the path as it was given
  const auto full = std::filesystem::absolute(path, no_directory);
  return no_directory ? path : full.lexically_normal().string();
}

// The menu's window works in a directory of its own, not in the one the tool was started in.
std::string where_the_window_keeps_it() {
  const std::string check = "KKPATH.SET の1行目のデータディレクトリか --master の指定を確かめてください。";
  const auto menu = menu_working_directory();
  if (!menu) return check;
  return check + "メニューから開く画面の作業ディレクトリは " + *menu +
         " です（/etc/xdg/rlz630/workdir の1行目、なければ ~/.local/share/rlz630）。そこで実行するか、"
         "--site か --workdir " + *menu + " を付けてください。";
}

}  // namespace

MasterFile::MasterFile(std::string name)
    : name_(std::move(name)), path_(full_path_of(name_)) {}

bool MasterFile::on_server() const { return files::names_server_file(name_); }

std::optional<std::string> MasterFile::local_path() const {
  if (on_server()) return std::nullopt;
  return path_;
}

bool MasterFile::missing() const {
  std::error_code ignored;
  return !on_server() && !std::filesystem::exists(std::filesystem::symlink_status(path_, ignored));
}

bool MasterFile::refuse_on_server(std::string_view work) const {
  if (!on_server()) return false;
  say_error("マスタ " + path_ + " はサーバーのマスタなので、" + std::string(work) +
                "はこのコマンドではできません。",
            "サーバー（PostgreSQL）の管理者に依頼してください。");
  return true;
}

bool MasterFile::succeeded(Condition condition, std::string_view operation) {
  if (condition == Condition::kNone) return true;
  const std::string status(master_.zr_status.begin(), master_.zr_status.end());
  // The status alone does not tell the server's failures from the disk's.
  if (const auto& failure = lang::last_file_failure();
      failure && failure->status == lang::value_of(master_.zr_status) &&
      say_server_failure(*failure, path_)) {
    say("詳細: " + failure->detail);
    return false;
  }
  switch (lang::value_of(master_.zr_status)) {
    case kBadName:
      say_error("マスタのパス " + path_ + " は使えません。",
                "KKPATH.SET の1行目のデータディレクトリか --master の指定を確かめてください。");
      break;
    case kDoesNotExist:
      say_error("マスタ " + path_ + " がありません。", where_the_window_keeps_it());
      break;
    case kNoPermission:
      if (operation == kReading) {
        // Reading needs no right to write, except where SQLite must write the log's index.
        say_error("マスタ " + path_ + " を読めません。",
                  "ファイルとディレクトリの読み取り権限を確かめてください。マスタの横にログ（-wal）"
                  "だけがあり索引（-shm）がないときは、SQLite は索引を書かずには読めません。画面で"
                  "一度開くか、ディレクトリに書ける利用者が実行してください。");
      } else {
        say_error("マスタ " + path_ + " を読み書きする権限がありません。",
                  "ファイルとディレクトリの権限を確かめてください。");
      }
      break;
    case kNotOurs:
      say_error(path_ + " は税率マスタではないか、壊れています。",
                "マスタには手を付けていません。rlz630-master check で確かめ、"
                "必要ならバックアップから restore で戻してください。");
      break;
    case kLocked:
      say_error("マスタ " + path_ + " は他の画面が更新中で、待っても空きませんでした。",
                "何も変えていません。しばらくしてからもう一度実行してください。");
      break;
    default:
      say_error("マスタ " + path_ + " の" + std::string(operation) + "に失敗しました（状態 " +
                    status + "）。",
                "ディスクの空きとファイルの状態を確かめてください。");
      break;
  }
  // The record manager's own words say which record or which right it was.
  if (const auto& failure = lang::standing_open_failure(); failure && !failure->detail.empty()) {
    say("詳細: " + failure->detail);
  }
  return false;
}

bool MasterFile::open(Mode mode) {
  auto& file = master_.zr_f;
  if (mode == Mode::kRead) {
    return succeeded(file.open(OpenMode::kInput, name_, OnFailure::kReturn), kReading);
  }
  Condition opened = file.open(OpenMode::kInputOutput, name_, OnFailure::kReturn);
  // A missing master is made empty, as the window makes it.
  if (mode == Mode::kChangeCreating && lang::value_of(master_.zr_status) == kDoesNotExist) {
    // The data directory too, as the launcher makes DATA/ for the window; only its last part,
    // so that a share that is not mounted is not replaced by an empty directory.
    if (!on_server()) ::mkdir(files::directory_of(path_).c_str(), 0777);
    if (!succeeded(file.open(OpenMode::kOutput, name_, OnFailure::kReturn), "作成")) return false;
    if (!succeeded(file.close(OnFailure::kReturn), "作成")) return false;
    opened = file.open(OpenMode::kInputOutput, name_, OnFailure::kReturn);
  }
  return succeeded(opened, "オープン");
}

bool MasterFile::read_all(std::vector<MasterRecord>& records) {
  auto& file = master_.zr_f;
  master_.zr_rec.bytes.fill('\0');  // below every key
  const Condition started = file.start(StartRelation::kNotLess, OnFailure::kReturn);
  if (started == Condition::kInvalidKey) return true;  // empty
  if (!succeeded(started, kReading)) return false;
  for (;;) {
    const Condition read = file.read_next(OnFailure::kReturn);
    if (read == Condition::kAtEnd) return true;
    if (read != Condition::kNone) {
      const std::string after =
          records.empty() ? "先頭" : "コード " + std::string(code_of(records.back())) + " の次";
      say_error("マスタ " + path_ + " の" + after + "のレコードが読めません（状態 " +
                    std::string(master_.zr_status.begin(), master_.zr_status.end()) +
                    "）。50バイトでないレコードか、ファイルの損傷です。",
                "マスタは変えていません。バックアップから restore で戻すことを考えてください。");
      return false;
    }
    records.push_back(master_.zr_rec.bytes);
  }
}

MasterFile::Lookup MasterFile::read(std::string_view code, MasterRecord& record) {
  std::copy(code.begin(), code.end(), master_.zr_rec.bytes.begin());
  const Condition read = master_.zr_f.read_key(OnFailure::kReturn);
  if (read == Condition::kInvalidKey) return Lookup::kMissing;
  if (!succeeded(read, kReading)) return Lookup::kFailed;
  record = master_.zr_rec.bytes;
  return Lookup::kFound;
}

bool MasterFile::add(const MasterRecord& record) {
  master_.zr_rec.bytes = record;
  return succeeded(master_.zr_f.write(OnFailure::kReturn), "追加");
}

bool MasterFile::replace(const MasterRecord& record) {
  master_.zr_rec.bytes = record;
  return succeeded(master_.zr_f.rewrite(OnFailure::kReturn), "更新");
}

bool MasterFile::remove(std::string_view code) {
  std::copy(code.begin(), code.end(), master_.zr_rec.bytes.begin());
  return succeeded(master_.zr_f.erase(OnFailure::kReturn), "削除");
}

bool MasterFile::commit() { return succeeded(master_.zr_f.close(OnFailure::kReturn), "確定"); }

void MasterFile::close() { (void)master_.zr_f.close(OnFailure::kReturn); }

void MasterFile::abandon(ExitStatus status) {
  std::cerr.flush();
  std::_Exit(status);
}

}  // namespace rlz::tool
