// libravo: the book-CD builder. Runs in the current directory W; its program
// directory M holds bindry, LANGUAGE, cd.sh and help/.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <cstdio>
#include <cstring>
#include <string>

#include "builder/app/startup.h"
#include "builder/main/first_property_sheet.h"
#include "packaging/version.h"

int main(int argc, char** argv) {
  // Answered before the window system is touched, so they work without a display.
  if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("libravo %s\n", scrivo_toolkit::kVersion);
    return 0;
  }
  if (argc > 1 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(libravo::kUsageText, stdout);
    return 0;
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("libravo"));
  const QStringList arguments = QApplication::arguments();
  const libravo::CommandLineAction action = libravo::ParseCommandLine(arguments);
  if (action == libravo::CommandLineAction::Usage) {
    std::fputs(libravo::kUsageText, stderr);
    return 1;
  }
  // The lock and the refresh channel live in a folder of this user's alone.
  std::string why;
  const QString runtime = libravo::RuntimeDirectory(&why);
  if (runtime.isEmpty()) {
    std::fprintf(stderr, "libravo: no private folder for the lock: %s\n", why.c_str());
    return 1;
  }
  if (action == libravo::CommandLineAction::Refresh) {
    if (libravo::SendRefresh(libravo::RefreshChannelPath(runtime))) return 0;
    std::fputs("libravo: no running builder to refresh\n", stderr);
    return 1;
  }

  libravo::SheetPaths paths;
  paths.programDir = QFile::encodeName(QApplication::applicationDirPath()).toStdString() + "/";
  paths.workDir = QFile::encodeName(QDir::currentPath()).toStdString() + "/";
  // Checked before the layout is touched, so that a second start never
  // clears the compiled books of the running one.
  libravo::SingleInstance instance(runtime);
  if (!instance.IsFirstInstance() && !instance.HeldByAnother()) {
    std::fprintf(stderr, "libravo: cannot create the lock file in %s\n", QFile::encodeName(runtime).constData());
    return 1;
  }
  if (!instance.IsFirstInstance()) {
    const std::string folder = libravo::RunningInstanceFolder(runtime);
    std::fprintf(stderr, "libravo: libravo is already running in %s\n",
                 folder.empty() ? "another folder" : folder.c_str());
    return 1;
  }
  libravo::RecordInstanceFolder(runtime, paths.workDir);
  libravo::CFirstPropertySheet sheet(QStringLiteral("LIBRAVO"), nullptr, 0, paths);
  libravo::RefreshChannel refresh(libravo::RefreshChannelPath(runtime), [&sheet] { sheet.OnRefreshMessage(); });
  sheet.OnInitDialog();
  sheet.move(0, 0);
  sheet.show();
  return app.exec();
}
