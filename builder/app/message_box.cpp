/*
 * Messages() uses a QMessageBox with a fixed caption unless a ScopedMessageBox has installed
 * another box; the recording test double is implemented here too.
 */
#include "builder/app/message_box.h"

#include <QMessageBox>

namespace libravo {
namespace {

constexpr const char* kCaption = "LIBRAVO";

class QtMessageBox : public MessageBox {
 public:
  void Show(QWidget* owner, const QString& text) override {
    QMessageBox::information(owner, kCaption, text, QMessageBox::Ok);
  }
  bool AskYesNo(QWidget* owner, const QString& text) override {
    // Any button result other than Yes gives false.
    return QMessageBox::question(owner, kCaption, text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
  }
};

MessageBox* installed = nullptr;

}  // namespace

MessageBox& Messages() {
  static QtMessageBox real;
  return installed != nullptr ? *installed : real;
}

ScopedMessageBox::ScopedMessageBox(MessageBox& box) : previous_(installed) { installed = &box; }
// Restores the box installed before, so scopes may nest.
ScopedMessageBox::~ScopedMessageBox() { installed = previous_; }

void RecordingMessageBox::Show(QWidget*, const QString& text) { texts.push_back(text); }

bool RecordingMessageBox::AskYesNo(QWidget*, const QString& text) {
  // Questions go into the same list as plain messages, so their order is kept.
  texts.push_back(text);
  if (answers.empty()) return defaultAnswer;
  const bool answer = answers.front();
  answers.pop_front();
  return answer;
}

}  // namespace libravo
