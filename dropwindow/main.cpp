// scrivodrop: converts documents dropped on a small window through the
// tgrun.sh and scrun.sh scripts.
#include <QApplication>
#include <QDir>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "dropwindow/drop_converter.h"
#include "dropwindow/drop_dialog.h"
#include "dropwindow/qt_message_boxes.h"
#include "dropwindow/script_runner.h"
#include "packaging/version.h"

int main(int argc, char** argv) {
  // Answered before the window system is touched, so they work without a display.
  if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("scrivodrop %s\n", scrivo_toolkit::kVersion);
    return 0;
  }
  if (argc > 1 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(
        "usage: scrivodrop   open the drop window; each document\n"
        "                    dropped on it is converted by tgrun.sh (HTML) or scrun.sh\n"
        "                    into a .txt file beside it\n"
        "       scrivodrop --help     show this text\n"
        "       scrivodrop --version  show the version\n",
        stdout);
    return 0;
  }
  QApplication app(argc, argv);

  const std::filesystem::path program_dir =
      QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString();
  const char* path_variable = std::getenv("PATH");
  scrivodrop::ProcessScriptRunner runner(
      scrivodrop::ScriptSearchFolders(program_dir, path_variable ? path_variable : ""));
  // Every script runs in a private folder made below the temporary folder.
  std::error_code error;
  std::filesystem::path temp_root = std::filesystem::temp_directory_path(error);
  if (error) temp_root = "/tmp";

  // Message boxes are captioned with the program's own path, at most 127 characters.
  const std::string caption =
      QCoreApplication::applicationFilePath().left(127).toLocal8Bit().toStdString();
  scrivodrop::QtMessageBoxes boxes;
  scrivodrop::DropConverter converter(runner, boxes, caption, temp_root);

  scrivodrop::CDropDialog dialog(converter);
  dialog.exec();
  return 0;
}
