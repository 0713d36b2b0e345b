#pragma once

// The datagrams a listener has read but the main thread has not delivered
// yet, first in first out, in memory taken once: a ring of bytes and a ring
// of entries. Nothing is allocated per datagram, so a flood costs no more
// memory than a quiet network. Not thread-safe: the endpoint's mutex guards it.

#include "socket_platform.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tessaro::net {

struct SocketBinding;

class ReadAheadQueue {
public:
  // Every datagram must fit into `maxBytes`.
  ReadAheadQueue(std::size_t maxDatagrams, std::size_t maxBytes);

  // Where a datagram came in, from whom, and when a listener read it.
  struct Arrival {
    SocketBinding* Binding = nullptr;
    SenderAddress Sender;
    std::chrono::steady_clock::time_point ReceivedAt;
    unsigned Adapter = 0; // the interface it came in through, 0 when unknown
  };

  struct Entry {
    std::span<const std::uint8_t> Bytes;
    Arrival From;
  };

  bool Empty() const { return count_ == 0; }
  std::size_t Size() const { return count_; }
  bool HasRoomFor(std::size_t length) const { return count_ < entries_.size() && PlaceFor(length) != NoRoom; }

  // Copies the datagram in (at least one byte: listeners drop empty ones);
  // only when HasRoomFor its length.
  void Push(std::span<const std::uint8_t> bytes, const Arrival& arrival);

  // The oldest datagram; its bytes stay valid until Pop, whatever is pushed.
  Entry Front() const;
  void Pop();
  void Clear();

private:
  struct Stored {
    std::size_t Offset = 0;
    std::size_t Length = 0;
    Arrival From;
  };
  static constexpr std::size_t NoRoom = ~std::size_t{0};

  // Where a datagram of this length goes: after the newest one, or at the
  // start of the ring when the end has no room (the rest of the end stays
  // unused until the oldest datagram before it is gone).
  std::size_t PlaceFor(std::size_t length) const;

  std::vector<std::uint8_t> bytes_; // filled once: a deep backlog later takes no new memory
  std::size_t size_;
  std::vector<Stored> entries_;
  std::size_t first_ = 0; // the oldest entry
  std::size_t count_ = 0;
  std::size_t head_ = 0; // the oldest datagram's bytes
  std::size_t tail_ = 0; // just after the newest datagram's bytes
  std::size_t used_ = 0; // from head_ to tail_ around the ring, unused ends included
};

} // namespace tessaro::net
