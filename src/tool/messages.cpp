/*
 * Words the tool's messages for the operator: a line for what happened and, when there is advice,
 * a second one for what to do. Server failures are sorted by cause and go out through say_error.
 * The boolean result tells a caller such as MasterFile::succeeded whether the failure has been
 * said or still needs its own wording by file status.
 */
#include "tool/messages.h"

#include <iostream>
#include <string>

namespace rlz::tool {

void say(std::string_view message) { std::cerr << "rlz630-master: " << message << '\n'; }

void say_error(std::string_view what_happened, std::string_view what_to_do) {
  std::cerr << "rlz630-master: エラー: " << what_happened << '\n';
  if (!what_to_do.empty()) std::cerr << "rlz630-master: 対処: " << what_to_do << '\n';
}

bool say_server_failure(const lang::RuntimeMessage& failure, std::string_view master) {
  const std::string name(master);
  switch (failure.cause) {
    case lang::FailureCause::kServerUnreachable:
      say_error("マスタ " + name + " のサーバーに接続できないか、サーバーが処理を中断しました。",
                "マスタは変えていません。ネットワークとサーバーが動いていることを確かめてから、"
                "もう一度実行してください。");
      return true;
    case lang::FailureCause::kServerRefused:
      say_error("マスタ " + name +
                    " のサーバーがこの端末を受け付けませんでした（ログイン、マスタの表への権限、"
                    "またはこのプログラムのものではない同名の表）。",
                "マスタは変えていません。管理者に連絡してください。");
      return true;
    case lang::FailureCause::kServerClientMissing:
      say_error("この端末には、マスタ " + name +
                    " のサーバーに必要な PostgreSQL クライアントライブラリ（パッケージ libpq5）が"
                    "ありません。",
                "管理者に導入を依頼してください。");
      return true;
    case lang::FailureCause::kOutcomeUnknown:
      // The request had already been sent, so this message must not claim that the master is
      // unchanged, as the first two do.
      say_error("マスタ " + name +
                    " への変更が保存されたかどうかは分かりません（送った後にサーバーから応答が"
                    "ありませんでした）。",
                "rlz630-master export か history で、保存されている内容を確かめてください。");
      return true;
    default: return false;
  }
}

}  // namespace rlz::tool
