// Where the drop window's messages go: a plain box with an OK button. The
// window uses QtMessageBoxes; tests record the texts instead.
#pragma once

#include <string_view>

namespace scrivodrop {

class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  // Shows `text` under `caption` and returns when the user has answered.
  virtual void Show(std::string_view caption, std::string_view text) = 0;
};

}  // namespace scrivodrop
