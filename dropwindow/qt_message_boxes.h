// Message boxes as QMessageBox, owned by the active window.
#pragma once

#include "dropwindow/message_boxes.h"

namespace scrivodrop {

class QtMessageBoxes : public MessageBoxes {
 public:
  void Show(std::string_view caption, std::string_view text) override;
};

}  // namespace scrivodrop
