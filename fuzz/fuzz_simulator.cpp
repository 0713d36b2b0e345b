// The simulator's request handling: any datagram is answered with replies
// that a host accepts, or with nothing.

#include "controller_fleet.h"

#include <cstdio>
#include <cstdlib>

using namespace tessaro;

// The fleet is static, so it is built on the first input and serves the whole process; any state
// one input leaves in it is there for the next.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static sim::ControllerFleet fleet([] {
    sim::FleetOptions options;
    options.Count = 40;
    options.DhcpEvery = 3;
    options.SilentMacs.push_back({0x02, 0x5A, 0x51, 0x00, 0x00, 0x05});
    options.KeepSettingsMacs.push_back({0x02, 0x5A, 0x51, 0x00, 0x00, 0x06});
    options.AnswerTwiceMacs.push_back({0x02, 0x5A, 0x51, 0x00, 0x00, 0x07});
    options.StaleReplyMacs.push_back({0x02, 0x5A, 0x51, 0x00, 0x00, 0x08});
    return options;
  }());
  const auto replies = fleet.HandleRequest(data, size);
  // IsDiscoveryPacket has to come first: && then keeps data[DirectionOffset] from being read in
  // input it rejects, such as a datagram too short to hold that byte.
  const bool request = IsDiscoveryPacket(data, size) && data[DirectionOffset] == DirRequest;
  // Only the one direction is a fault; a request that gets no reply passes.
  if (!request && !replies.empty()) {
    std::fprintf(stderr, "broken: something that is no request was answered\n");
    std::abort();
  }
  for (const auto& reply : replies) {
    if (!IsDiscoveryPacket(reply.data(), reply.size()) || ClassifyPacket(reply) == PacketKind::Other) {
      std::fprintf(stderr, "broken: a reply a host would drop\n");
      std::abort();
    }
  }
  return 0;
}
