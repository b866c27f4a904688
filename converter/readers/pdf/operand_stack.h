// The operand stack of the content interpreter: a ring of 20 numbers. A push
// onto a full ring overwrites the oldest value; a pop from an empty one gives 0.
#pragma once

#include <array>

namespace scrivo::pdf {

class OperandStack {
 public:
  static constexpr int kCapacity = 20;

  void Push(float v) {
    values_[static_cast<std::size_t>(top_)] = v;
    top_ = (top_ + 1) % kCapacity;
    if (count_ < kCapacity) ++count_;
  }
  float Pop() {
    if (count_ == 0) return 0.0f;
    top_ = (top_ + kCapacity - 1) % kCapacity;
    --count_;
    return values_[static_cast<std::size_t>(top_)];
  }
  void Reset() { top_ = count_ = 0; }
  int count() const { return count_; }

 private:
  std::array<float, kCapacity> values_{};
  int top_ = 0;
  int count_ = 0;
};

}  // namespace scrivo::pdf
