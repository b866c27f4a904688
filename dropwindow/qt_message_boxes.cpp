/*
 * Shows each message as a modal QMessageBox with only an OK button, turning native byte strings
 * into Qt text through the locale's 8-bit encoding.
 */
#include "dropwindow/qt_message_boxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>

namespace scrivodrop {
namespace {

QString FromNative(std::string_view bytes) {
  return QString::fromLocal8Bit(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

}  // namespace

void QtMessageBoxes::Show(std::string_view caption, std::string_view text) {
  // Parented to the active window, or to none when no window is active.
  QMessageBox box(QMessageBox::NoIcon, FromNative(caption), FromNative(text), QMessageBox::Ok,
                  QApplication::activeWindow());
  box.exec();
}

}  // namespace scrivodrop
