#include "read_ahead_queue.h"

#include <cstring>

namespace tessaro::net {

ReadAheadQueue::ReadAheadQueue(std::size_t maxDatagrams, std::size_t maxBytes)
    : bytes_(maxBytes), size_(maxBytes), entries_(maxDatagrams) {}

std::size_t ReadAheadQueue::PlaceFor(std::size_t length) const {
  if (count_ == 0) {
    return length <= size_ ? 0 : NoRoom;
  }
  if (tail_ > head_) {
    // In use: head_..tail_; free: the end after tail_, and the start before head_.
    if (length <= size_ - tail_) {
      return tail_;
    }
    return length <= head_ ? 0 : NoRoom;
  }
  // Gone round (or full, tail_ == head_): free is tail_..head_ only.
  return length <= head_ - tail_ ? tail_ : NoRoom;
}

void ReadAheadQueue::Push(std::span<const std::uint8_t> bytes, const Arrival& arrival) {
  const std::size_t offset = PlaceFor(bytes.size());
  // A datagram placed at the start leaves the end unused.
  used_ += (offset < tail_ ? size_ - tail_ : 0) + bytes.size();
  tail_ = offset + bytes.size();
  if (!bytes.empty()) {
    std::memcpy(bytes_.data() + offset, bytes.data(), bytes.size());
  }
  entries_[(first_ + count_) % entries_.size()] = {offset, bytes.size(), arrival};
  ++count_;
}

ReadAheadQueue::Entry ReadAheadQueue::Front() const {
  const Stored& stored = entries_[first_];
  return {std::span<const std::uint8_t>(bytes_.data() + stored.Offset, stored.Length), stored.From};
}

void ReadAheadQueue::Pop() {
  const Stored& stored = entries_[first_];
  const std::size_t end = stored.Offset + stored.Length;
  // The unused end before a datagram that went to the start goes with it.
  used_ -= stored.Offset >= head_ ? end - head_ : size_ - head_ + end;
  head_ = end;
  first_ = (first_ + 1) % entries_.size();
  if (--count_ == 0) {
    Clear();
  }
}

void ReadAheadQueue::Clear() { first_ = count_ = head_ = tail_ = used_ = 0; }

} // namespace tessaro::net
