#include <QGuiApplication>
#include <filesystem>
#include <vector>

#include "tool/commands.h"
#include "tool/exit_status.h"
#include "tool/file_io.h"
#include "tool/master_file.h"
#include "tool/messages.h"
#include "tool/rate_list_pdf.h"

namespace rlz::tool {

int run_list(const Invocation& invocation) {
  const auto pdf = invocation.line.value("--pdf");
  if (!pdf) {
    say_error("list には --pdf FILE が要ります。", "rlz630-master list --pdf 税率一覧.pdf");
    return kUsageError;
  }
  MasterFile master(invocation.master_name);
  std::vector<MasterRecord> records;
  if (!master.open(MasterFile::Mode::kRead)) return kMasterUnusable;
  if (!master.read_all(records)) return kMasterUnusable;
  master.close();

  std::vector<TaxCategory> categories;
  bool faultless = true;
  for (const MasterRecord& record : records) {
    for (const auto& fault : faults_of(record)) {
      say_error("コード " + std::string(code_of(record)) + ": " + fault);
      faultless = false;
    }
    categories.push_back(category_of(record));
  }
  if (!faultless) {
    say_error("一覧表は作っていません。", "rlz630-master check で確かめてください。");
    return kFaultsFound;
  }

  // A printed list needs fonts, not a screen.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt's warnings about the desktop session it does not need are no business of the operator's.
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) say(message.toStdString());
  });
  int argc = 1;
  char name[] = "rlz630-master";
  char* argv[] = {name, nullptr};
  const QGuiApplication application(argc, argv);
  // A master on the server has no local file: the list names it as the workstation's settings do.
  const auto list = rate_list_pdf(
      categories, master.on_server() ? "サーバー（PostgreSQL）の " + master.path() : master.path());
  if (!list) return kFileError;
  if (!write_output(*pdf, *list, master.local_path())) return kFileError;
  say("税率一覧表（" + std::to_string(categories.size()) + " 件）を " + *pdf + " に書きました。");
  return kSuccess;
}

}  // namespace rlz::tool
