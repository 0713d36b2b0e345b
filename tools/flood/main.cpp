// udp-flood: sends junk, or search replies from ever new MACs, to a host's
// port 50002 on loopback as fast as it can, for tests and benchmarks of a
// noisy or hostile network. Bounded in count and time, and only inside a
// private network namespace.

#include "controller_fleet.h"
#include "network_settings.h"
#include "private_network.h"
#include "tessaro_version.h"
#include "udp_socket.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>

using namespace tessaro;

// Reads the options, refuses to go on outside a private network, then sends datagrams one by one,
// with sent both counting them and choosing their content. The same options therefore give the
// same sequence, cut off by count or time, whichever comes first. When both are given, --new-macs
// takes precedence over --surplus-replies.
int main(int argc, char** argv) {
  long long count = 100000;
  double seconds = 10;
  bool surplusReplies = false;
  bool newMacs = false;
  bool projectorAtIp = false;
  // As many values as the four counted MAC bytes can hold, so by default no MAC repeats within the
  // first 2^32 datagrams.
  unsigned long long macs = 1ULL << 32;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--count" && i + 1 < argc) {
      count = std::atoll(argv[++i]);
    } else if (arg == "--seconds" && i + 1 < argc) {
      seconds = std::atof(argv[++i]);
    } else if (arg == "--surplus-replies") {
      surplusReplies = true;
    } else if (arg == "--new-macs") {
      newMacs = true;
    } else if (arg == "--macs" && i + 1 < argc) {
      // At least 1, because macs is a divisor below and strtoull returns 0 for text that is not a
      // number.
      macs = std::max(1ULL, std::strtoull(argv[++i], nullptr, 10));
    } else if (arg == "--projector-at-ip") {
      projectorAtIp = true;
    } else if (arg == "--version") {
      std::cout << "udp-flood " << TESSARO_VERSION << "\n";
      return 0;
    } else {
      std::cout << "usage: udp-flood [--count N] [--seconds S] [--surplus-replies | --new-macs [--macs M]]\n"
                   "                 [--projector-at-ip] [--version]\n"
                   "Sends N junk datagrams (sizes 0 to 9000, wrong signatures, requests, unknown\n"
                   "commands; with --surplus-replies also well-formed search replies) to\n"
                   "127.0.0.1:50002, stopping after S seconds at the latest. With --new-macs\n"
                   "every datagram is a well-formed search reply from a MAC not sent before, or\n"
                   "with --macs from M MACs in turn (M forged controllers answering again and\n"
                   "again); with --projector-at-ip each drives a projector at the IP address they\n"
                   "all share.\n";
      // An option given last without its value ends up here too, and exits with 2 like an unknown
      // one.
      return arg == "--help" ? 0 : 2;
    }
  }
  const std::string why = support::WhyNotPrivateNetwork();
  if (!why.empty()) {
    std::cerr << "udp-flood: refusing to run: " << why << "\n";
    return 1;
  }
  const support::UdpSocket socket;

  sim::FleetOptions options;
  options.Count = 1;
  options.MacPrefix = {0x0E, 0xF1};
  DiscoveryPacket sample = sim::ControllerFleet(options).Records()[0];
  if (projectorAtIp) {
    NetworkSettings settings = ReadNetworkSettings(sample);
    settings.PJLink = settings.Ip;
    WriteNetworkSettings(sample, settings);
  }
  const auto start = std::chrono::steady_clock::now();
  const auto end = start + std::chrono::duration<double>(seconds);
  long long sent = 0;
  for (; sent < count; ++sent) {
    // The clock is read once per 1024 datagrams, to keep its cost out of the rate. The first
    // reading comes before the first datagram, so zero seconds sends nothing.
    if ((sent & 1023) == 0 && std::chrono::steady_clock::now() >= end) {
      break;
    }
    std::vector<std::uint8_t> bytes;
    if (newMacs) {
      bytes.assign(sample.begin(), sample.end());
      for (std::size_t i = 0; i < 4; ++i) { // the MAC's last four bytes count
        // Low byte last: with the default macs, datagram 258 ends in 00 00 01 02. With --macs 3
        // the numbers run 0, 1, 2, 0, so the same three controllers answer repeatedly.
        bytes[MacOffset + 5 - i] = static_cast<std::uint8_t>(static_cast<unsigned long long>(sent) % macs >> (8 * i));
      }
    } else if (surplusReplies && sent % 5 == 4) {
      bytes.assign(sample.begin(), sample.end());
      bytes[MacOffset + 5] = static_cast<std::uint8_t>(sent); // another controller each time
    } else {
      bytes = sim::MakeJunkDatagram(static_cast<std::uint64_t>(sent), sample);
    }
    socket.SendTo(support::LoopbackAddress, HostUdpPort, bytes);
  }
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::cout << "udp-flood: sent " << sent << " datagrams in " << took << " s ("
            << static_cast<long long>(static_cast<double>(sent) / took) << "/s)" << std::endl;
  return 0;
}
