// The builder's message boxes. Every page reports through Messages(), which is
// a QMessageBox unless a test has installed a RecordingMessageBox that keeps
// the texts and answers Yes/No questions from a queue.
#pragma once

#include <QString>
#include <deque>
#include <vector>

class QWidget;

namespace libravo {

class MessageBox {
 public:
  virtual ~MessageBox() = default;
  // A plain OK box with a fixed text; `owner` may be null (no window yet).
  virtual void Show(QWidget* owner, const QString& text) = 0;
  // A Yes/No question; true means Yes.
  virtual bool AskYesNo(QWidget* owner, const QString& text) = 0;
};

// The message box in use: the installed one, else the real QMessageBox.
MessageBox& Messages();

// Installs `box` for the lifetime of this object (tests).
class ScopedMessageBox {
 public:
  explicit ScopedMessageBox(MessageBox& box);
  ~ScopedMessageBox();
  ScopedMessageBox(const ScopedMessageBox&) = delete;
  ScopedMessageBox& operator=(const ScopedMessageBox&) = delete;

 private:
  MessageBox* previous_;
};

// Test double: records every text in order; questions take the next queued
// answer, or `defaultAnswer` when the queue is empty.
class RecordingMessageBox : public MessageBox {
 public:
  void Show(QWidget* owner, const QString& text) override;
  bool AskYesNo(QWidget* owner, const QString& text) override;

  std::vector<QString> texts;
  std::deque<bool> answers;
  bool defaultAnswer = true;
};

}  // namespace libravo
