// The folder picker of the DIRECTORY buttons: a modal folder chooser with a
// title, opened on an initial folder. Browse() is true when the user chose a
// folder; GetPath() then holds it (no trailing '/').
#pragma once

#include <QString>
#include <string>

class QWidget;

namespace libravo {

// Title of the group page's folder picker.
inline constexpr const char* kSelectDirectoryTitle = "Please select directory";

class CFolderBrowser {
 public:
  CFolderBrowser(QWidget* owner, const QString& title) : m_owner(owner), m_title(title) {}
  virtual ~CFolderBrowser() = 0;

  void SetOwner(QWidget* owner) { m_owner = owner; }
  void SetTitle(const QString& title) { m_title = title; }
  virtual bool Browse() = 0;
  const std::string& GetPath() const { return m_path; }

 protected:
  QWidget* m_owner;
  QString m_title;
  std::string m_path;
};

class CFolderPicker : public CFolderBrowser {
 public:
  CFolderPicker(QWidget* owner, const QString& title) : CFolderBrowser(owner, title) {}
  ~CFolderPicker() override = default;

  void SetInitialFolder(const std::string& folder) { m_initialFolder = folder; }
  bool Browse() override;

 private:
  std::string m_initialFolder;
};

}  // namespace libravo
