#include "segment_probe.h"

#include <algorithm>
#include <optional>
#include <thread>

namespace tessaro::net {
namespace {

// The discard port: a host that gets the datagram throws it away.
constexpr std::uint16_t DiscardPort = 9;
constexpr auto PollInterval = std::chrono::milliseconds(5);

bool InSubnet(std::uint32_t address, const NetworkAdapter& adapter) {
  const std::uint32_t mask =
      adapter.PrefixLength == 0 ? 0 : ~std::uint32_t{0} << (32 - std::min(adapter.PrefixLength, 32));
  return (address & mask) == (adapter.Address & mask);
}

// The adapter that asks for the query's address: up, not loopback, the
// address in its subnet (and not its own), among the query's adapters.
const NetworkAdapter* AskingAdapter(const ProbeQuery& query, const std::vector<AdapterAddress>& adapters) {
  for (const AdapterAddress& a : adapters) {
    if (a.Connected() && a.Adapter.Address != query.Address && InSubnet(query.Address, a.Adapter) &&
        (query.Through.empty() || std::ranges::count(query.Through, a.Adapter.Index) > 0)) {
      return &a.Adapter;
    }
  }
  return nullptr;
}

bool IsZero(const std::array<std::uint8_t, 6>& mac) {
  return std::ranges::all_of(mac, [](std::uint8_t b) { return b == 0; });
}

// Sends the datagrams that make the system ask, without ever waiting: each
// unresolved address holds its datagram in the socket's send buffer until
// the system gives up on it (seconds), so a few hundred would fill one socket
// and block the sends past the wait. A full socket gives way to another.
class Nudges {
public:
  enum class Sent { Yes, Later, Never };
  Sent Send(unsigned adapterIndex, std::uint32_t address) {
    for (int attempt = 0; attempt < 2; ++attempt) {
      if (sockets_.empty() || attempt > 0) {
        if (sockets_.size() == MostSockets || !Open()) {
          return Sent::Later;
        }
      }
      std::size_t sent = 0;
      const int error = SendTo(sockets_.back().Get(), adapterIndex, address, DiscardPort, {}, sent);
      if (error == 0) {
        return Sent::Yes;
      }
      if (error != WouldBlock && error != NoBufferSpace) {
        return Sent::Never;
      }
    }
    return Sent::Later;
  }

private:
  static constexpr std::size_t MostSockets = 16;
  static constexpr int WouldBlock = 10035;    // WSAEWOULDBLOCK
  static constexpr int NoBufferSpace = 10055; // WSAENOBUFS
  bool Open() {
    UniqueSocket socket;
    if (OpenDatagramSocket(AddressFamily::IPv4, socket) != 0 || SetNonBlocking(socket.Get()) != 0) {
      return false;
    }
    sockets_.push_back(std::move(socket));
    return true;
  }
  std::vector<UniqueSocket> sockets_;
};

// An answer given since the probe began: the entry was confirmed lately, and
// where the system says when, not before the probe.
bool AnsweredSince(const Neighbour& entry, std::chrono::steady_clock::duration sinceProbeBegan) {
  return entry.Reachable && (!entry.ConfirmedAgo || *entry.ConfirmedAgo <= sinceProbeBegan);
}

} // namespace

std::vector<ProbeAnswer> ProbeSegment(std::span<const ProbeQuery> queries, std::chrono::milliseconds wait) {
  const auto began = std::chrono::steady_clock::now();
  const auto deadline = began + wait;
  const SocketLibrary library; // the probe's own sockets need it on Windows
  std::vector<ProbeAnswer> answers(queries.size());
  const std::optional<std::vector<AdapterAddress>> adapters = ListAdapterAddresses();
  if (!adapters) {
    for (ProbeAnswer& answer : answers) {
      answer.Result = ProbeAnswer::Outcome::Unchecked;
    }
    return answers;
  }
  if (std::ranges::none_of(*adapters, &AdapterAddress::Connected)) {
    return answers;
  }
  std::vector<std::size_t> unsent; // asked for, the question not out yet
  for (std::size_t i = 0; i < queries.size(); ++i) {
    const NetworkAdapter* adapter = AskingAdapter(queries[i], *adapters);
    if (adapter == nullptr) {
      answers[i].Result = ProbeAnswer::Outcome::NotAsked;
      continue;
    }
    answers[i].Result = ProbeAnswer::Outcome::Silent;
    answers[i].AskedThrough = *adapter;
    unsent.push_back(i);
  }
  std::size_t pending = unsent.size();
  Nudges nudges;
  // Per query, when its question went out; and when the table was last read.
  using Clock = std::chrono::steady_clock;
  std::vector<std::optional<Clock::time_point>> sentAt(queries.size());
  std::optional<Clock::time_point> lookedAt;
  while (pending > 0) {
    std::erase_if(unsent, [&](std::size_t i) {
      switch (nudges.Send(answers[i].AskedThrough.Index, queries[i].Address)) {
      case Nudges::Sent::Yes:
        sentAt[i] = Clock::now();
        return true;
      case Nudges::Sent::Later:
        return false;
      case Nudges::Sent::Never:
        answers[i].Result = ProbeAnswer::Outcome::Unchecked;
        --pending;
        return true;
      }
      return false;
    });
    const auto readAt = Clock::now();
    if (const auto table = ReadNeighbourTable()) {
      lookedAt = readAt;
      for (const Neighbour& neighbour : *table) {
        // No host answers with the MAC of zeros: Wine lists an entry still
        // being resolved so.
        if (IsZero(neighbour.Mac)) {
          continue;
        }
        for (std::size_t i = 0; i < queries.size(); ++i) {
          ProbeAnswer& answer = answers[i];
          if (answer.Result != ProbeAnswer::Outcome::Silent || neighbour.Address != queries[i].Address ||
              neighbour.Index != answer.AskedThrough.Index) {
            continue;
          }
          answer.Mac = neighbour.Mac;
          if (AnsweredSince(neighbour, readAt - began)) {
            answer.Result = ProbeAnswer::Outcome::Answered;
            --pending;
          }
        }
      }
    }
    if (pending == 0 || Clock::now() >= deadline) {
      break;
    }
    std::this_thread::sleep_for(PollInterval);
  }
  // Silent only where the question went out, the table was read at least
  // half the wait after it and held no older answer: anything less is not
  // knowing (a question that found the sockets full until the end had no
  // time for its answer).
  for (std::size_t i = 0; i < answers.size(); ++i) {
    if (answers[i].Result == ProbeAnswer::Outcome::Silent &&
        (!sentAt[i] || !lookedAt || *lookedAt - *sentAt[i] < wait / 2 || !IsZero(answers[i].Mac))) {
      answers[i].Result = ProbeAnswer::Outcome::Unchecked;
    }
  }
  return answers;
}

} // namespace tessaro::net
