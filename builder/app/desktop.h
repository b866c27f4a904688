// The desktop services the builder asks for: opening a file or a help page with
// the user's default program, and the modal folder chooser. Tests install a
// RecordingDesktop that keeps what was opened and answers folder choices.
#pragma once

#include <QString>
#include <deque>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace libravo {

class Desktop {
 public:
  virtual ~Desktop() = default;
  // Opens a local file with its default program; `fragment` (may be empty)
  // selects an anchor in an HTML page. The result is not examined by callers.
  virtual bool OpenLocalFile(const std::string& path, const QString& fragment) = 0;
  // Shows the folder chooser; nullopt when the user cancelled.
  virtual std::optional<std::string> ChooseFolder(QWidget* owner, const QString& title,
                                                  const std::string& initialFolder) = 0;
};

Desktop& TheDesktop();

class ScopedDesktop {
 public:
  explicit ScopedDesktop(Desktop& desktop);
  ~ScopedDesktop();
  ScopedDesktop(const ScopedDesktop&) = delete;
  ScopedDesktop& operator=(const ScopedDesktop&) = delete;

 private:
  Desktop* previous_;
};

class RecordingDesktop : public Desktop {
 public:
  struct Opened {
    std::string path;
    QString fragment;
  };
  bool OpenLocalFile(const std::string& path, const QString& fragment) override;
  std::optional<std::string> ChooseFolder(QWidget* owner, const QString& title,
                                          const std::string& initialFolder) override;

  std::vector<Opened> opened;
  std::vector<std::string> folderPromptsStartedAt;  // initial folder of each prompt
  std::deque<std::optional<std::string>> folderAnswers;  // empty queue = cancel
};

}  // namespace libravo
