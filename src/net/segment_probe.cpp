#include "segment_probe.h"

#include <algorithm>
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

} // namespace

std::vector<ProbeAnswer> ProbeSegment(std::span<const ProbeQuery> queries, std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  const SocketLibrary library; // the probe's own socket needs it on Windows
  const std::vector<AdapterAddress> adapters = AdapterAddresses();
  std::vector<ProbeAnswer> answers(queries.size());
  UniqueSocket nudge;
  const bool canSend = OpenDatagramSocket(AddressFamily::IPv4, nudge) == 0;
  if (std::ranges::none_of(adapters, &AdapterAddress::Connected)) {
    return answers;
  }
  std::size_t pending = 0;
  for (std::size_t i = 0; i < queries.size(); ++i) {
    const NetworkAdapter* adapter = AskingAdapter(queries[i], adapters);
    if (adapter == nullptr || !canSend) {
      answers[i].Result = ProbeAnswer::Outcome::NotAsked;
      continue;
    }
    answers[i].Result = ProbeAnswer::Outcome::Silent;
    answers[i].AskedThrough = *adapter;
    ++pending;
    // An empty datagram: the system resolves the address before it can send.
    std::size_t sent = 0;
    SendTo(nudge.Get(), adapter->Index, queries[i].Address, DiscardPort, {}, sent);
  }
  while (pending > 0) {
    for (const Neighbour& neighbour : ResolvedNeighbours()) {
      // No host answers with the MAC of zeros: Wine lists an entry still
      // being resolved so.
      if (std::ranges::all_of(neighbour.Mac, [](std::uint8_t b) { return b == 0; })) {
        continue;
      }
      for (std::size_t i = 0; i < queries.size(); ++i) {
        ProbeAnswer& answer = answers[i];
        if (answer.Result == ProbeAnswer::Outcome::Silent && neighbour.Address == queries[i].Address &&
            neighbour.Index == answer.AskedThrough.Index) {
          answer.Result = ProbeAnswer::Outcome::Answered;
          answer.Mac = neighbour.Mac;
          --pending;
        }
      }
    }
    if (pending == 0 || std::chrono::steady_clock::now() >= deadline) {
      break;
    }
    std::this_thread::sleep_for(PollInterval);
  }
  return answers;
}

} // namespace tessaro::net
