#pragma once
// A series a pane derives from market data: present or dropped. Dropping keeps the lists'
// storage, because a dropped series is rebuilt on the next view pass, often after every stream
// batch; the rebuild then fills the same memory instead of asking the allocator for megabytes.
#include <utility>

namespace visualization {

template <class T>
class KeptSeries {
 public:
  explicit operator bool() const { return present_; }
  bool has_value() const { return present_; }
  T& operator*() { return value_; }
  const T& operator*() const { return value_; }
  T* operator->() { return &value_; }
  const T* operator->() const { return &value_; }

  // Marks the series present; the caller fills it (its lists are empty).
  T& emplace() {
    value_.clear();
    present_ = true;
    return value_;
  }
  // Drops the series; the next view pass rebuilds it.
  void reset() {
    value_.clear();
    present_ = false;
  }

 private:
  T value_;
  bool present_ = false;
};

}  // namespace visualization
