// libravo: the book-CD builder. Runs in the current directory W; its program
// directory M holds bindry, LANGUAGE, cd.sh and help/.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <cstdio>
#include <cstring>

#include "builder/app/first_property_sheet.h"
#include "builder/app/startup.h"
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
  switch (libravo::ParseCommandLine(arguments)) {
    case libravo::CommandLineAction::Usage:
      std::fputs(libravo::kUsageText, stderr);
      return 1;
    case libravo::CommandLineAction::Refresh:
      if (libravo::SendRefresh(libravo::RefreshChannelPath())) return 0;
      std::fputs("libravo: no running builder to refresh\n", stderr);
      return 1;
    case libravo::CommandLineAction::Run:
      break;
  }
  // Checked before the layout is touched, so that a second start never
  // clears the compiled books of the running one.
  libravo::SingleInstance instance;
  if (!instance.IsFirstInstance()) return 0;

  libravo::SheetPaths paths;
  paths.programDir = QFile::encodeName(QApplication::applicationDirPath()).toStdString() + "/";
  paths.workDir = QFile::encodeName(QDir::currentPath()).toStdString() + "/";
  libravo::CFirstPropertySheet sheet(QStringLiteral("LIBRAVO"), nullptr, 0, paths);
  libravo::RefreshChannel refresh(libravo::RefreshChannelPath(), [&sheet] { sheet.OnRefreshMessage(); });
  sheet.OnInitDialog();
  sheet.move(0, 0);
  sheet.show();
  return app.exec();
}
