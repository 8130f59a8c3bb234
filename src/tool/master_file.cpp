#include "tool/master_file.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>

#include "platform/files/file_name.h"
#include "platform/lang/decimal_field.h"
#include "platform/lang/runtime_messages.h"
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

}  // namespace

MasterFile::MasterFile(std::string name)
    : name_(std::move(name)), path_(files::host_path_of(name_).value_or(name_)) {}

bool MasterFile::on_server() const { return files::names_server_file(name_); }

std::optional<std::string> MasterFile::local_path() const {
  if (on_server()) return std::nullopt;
  return path_;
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
      say_error("マスタ " + path_ + " がありません。",
                "KKPATH.SET の1行目のデータディレクトリか --master の指定を確かめてください。");
      break;
    case kNoPermission:
      say_error("マスタ " + path_ + " を読み書きする権限がありません。",
                "ファイルとディレクトリの権限を確かめてください。");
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
    return succeeded(file.open(OpenMode::kInput, name_, OnFailure::kReturn), "読み込み");
  }
  Condition opened = file.open(OpenMode::kInputOutput, name_, OnFailure::kReturn);
  // A missing master is made empty, as the window makes it.
  if (mode == Mode::kChangeCreating && lang::value_of(master_.zr_status) == kDoesNotExist) {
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
  if (!succeeded(started, "読み込み")) return false;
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
  if (!succeeded(read, "読み込み")) return Lookup::kFailed;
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
