/*
 * Every Desktop call goes through TheDesktop(), which returns a Qt implementation built on first
 * use, or whichever Desktop a ScopedDesktop has installed; RecordingDesktop is the test double
 * that stores the requests instead of acting on them. Paths travel as file-system bytes, turned
 * into QString with QFile::decodeName and back with encodeName.
 */
#include "builder/app/desktop.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QUrl>

namespace libravo {
namespace {

class QtDesktop : public Desktop {
 public:
  bool OpenLocalFile(const std::string& path, const QString& fragment) override {
    QUrl url = QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(path)));
    // An empty fragment leaves the URL without one, so a plain file opens as it is.
    if (!fragment.isEmpty()) url.setFragment(fragment);
    return QDesktopServices::openUrl(url);
  }
  std::optional<std::string> ChooseFolder(QWidget* owner, const QString& title,
                                          const std::string& initialFolder) override {
    const QString chosen = QFileDialog::getExistingDirectory(
        owner, title, QFile::decodeName(QByteArray::fromStdString(initialFolder)),
        QFileDialog::ShowDirsOnly);
    // The dialog gives an empty string on cancel.
    if (chosen.isEmpty()) return std::nullopt;
    return QFile::encodeName(chosen).toStdString();
  }
};

Desktop* installed = nullptr;

}  // namespace

Desktop& TheDesktop() {
  static QtDesktop real;
  // An installed desktop wins over the real one.
  return installed != nullptr ? *installed : real;
}

// Remembers the previous installation, so nested scopes restore in reverse order.
ScopedDesktop::ScopedDesktop(Desktop& desktop) : previous_(installed) { installed = &desktop; }
ScopedDesktop::~ScopedDesktop() { installed = previous_; }

bool RecordingDesktop::OpenLocalFile(const std::string& path, const QString& fragment) {
  opened.push_back({path, fragment});
  return true;
}

std::optional<std::string> RecordingDesktop::ChooseFolder(QWidget*, const QString&,
                                                          const std::string& initialFolder) {
  // Recorded before an answer is taken, so cancelled prompts are logged too.
  folderPromptsStartedAt.push_back(initialFolder);
  if (folderAnswers.empty()) return std::nullopt;
  auto answer = folderAnswers.front();
  folderAnswers.pop_front();
  return answer;
}

}  // namespace libravo
