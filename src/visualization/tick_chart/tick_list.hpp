#pragma once
// One list of a tick series: records in tick index order (each has an `index`), grown at the end
// and let go of at the front. A record let go of stays in the storage, ahead of the live ones,
// until those left behind outnumber the live ones: a tick chart lets go of its oldest ticks with
// nearly every batch, and moving the whole list each time would cost what rebuilding it does.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace visualization {

template <class T>
class TickList {
 public:
  std::span<const T> items() const { return {begin(), size()}; }
  std::size_t size() const { return storage_.size() - first_; }
  bool empty() const { return size() == 0; }
  const T& operator[](std::size_t i) const { return storage_[first_ + i]; }
  const T& front() const { return storage_[first_]; }
  const T& back() const { return storage_.back(); }
  const T* begin() const { return storage_.data() + first_; }
  const T* end() const { return storage_.data() + storage_.size(); }

  void clear() {
    storage_.clear();
    first_ = 0;
  }
  void swap(TickList& other) {
    storage_.swap(other.storage_);
    std::swap(first_, other.first_);
  }

  // Room for `count` more records at the end, written through the pointer; `end_at` then ends
  // the list where the writing stopped. Nothing else may change the list in between.
  T* extend(std::size_t count) {
    const std::size_t size = storage_.size();
    storage_.resize(size + count);
    return storage_.data() + size;
  }
  void end_at(const T* end) { storage_.resize(static_cast<std::size_t>(end - storage_.data())); }

  // The live records before tick `index`, and those from it on.
  std::span<const T> before(std::uint64_t index) const { return items().first(offset(index)); }
  std::span<const T> from(std::uint64_t index) const { return items().subspan(offset(index)); }

  // Removes the records of tick `index` and later.
  void truncate(std::uint64_t index) { storage_.resize(first_ + offset(index)); }

  // Puts `records`, renumbered by `shift`, in place of the live records before tick `index`.
  void replace_before(std::uint64_t index, std::span<const T> records, std::uint64_t shift) {
    std::size_t at = first_ + offset(index);
    if (records.size() > at) {
      storage_.insert(storage_.begin() + static_cast<std::ptrdiff_t>(at), records.size() - at, T{});
      at = records.size();
    }
    first_ = at - records.size();
    T* out = storage_.data() + first_;
    for (const T& record : records) {
      *out = record;
      out->index += shift;
      ++out;
    }
    if (first_ > size()) compact();
  }

 private:
  // Live records before tick `index`.
  std::size_t offset(std::uint64_t index) const {
    const auto items = this->items();
    return static_cast<std::size_t>(
        std::partition_point(items.begin(), items.end(),
                             [index](const T& record) { return record.index < index; }) -
        items.begin());
  }

  void compact() {
    storage_.erase(storage_.begin(), storage_.begin() + static_cast<std::ptrdiff_t>(first_));
    first_ = 0;
  }

  std::vector<T> storage_;
  std::size_t first_ = 0;  // records before it have been let go of
};

}  // namespace visualization
