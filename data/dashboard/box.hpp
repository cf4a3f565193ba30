/*
 * Keeps a T behind a pointer so that a tree node can contain its own type, while copying and
 * comparing reach through to the value; a moved-from box is null and may only be assigned to or
 * destroyed.
 */
#pragma once
// An owned, never-null value on the heap that copies deeply, for recursive records.
#include <memory>
#include <utility>

namespace dashboard {

template <typename T>
class Box {
 public:
  Box() : value_(std::make_unique<T>()) {}
  Box(T value) : value_(std::make_unique<T>(std::move(value))) {}
  Box(const Box& other) : value_(std::make_unique<T>(*other.value_)) {}
  Box(Box&&) noexcept = default;
  Box& operator=(const Box& other) {
    // The copy is complete before the old value is released, so a throwing copy leaves this box
    // unchanged.
    if (this != &other) value_ = std::make_unique<T>(*other.value_);
    return *this;
  }
  Box& operator=(Box&&) noexcept = default;

  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }
  T* operator->() { return value_.get(); }
  const T* operator->() const { return value_.get(); }

  bool operator==(const Box& other) const { return *value_ == *other.value_; }

 private:
  std::unique_ptr<T> value_;
};

}  // namespace dashboard
