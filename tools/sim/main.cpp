// zq-dc810-sim: plays ZQ-DC810 controllers on UDP port 54321 for tests and
// demonstrations. It refuses to run outside a private network namespace.

#include "address_text.h"
#include "controller_fleet.h"
#include "private_network.h"
#include "tessaro_version.h"
#include "udp_socket.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

using namespace tessaro;
using Clock = std::chrono::steady_clock;

namespace {

// The ranges and defaults quoted here are set elsewhere: ParseOptions enforces the ranges, and
// FleetOptions and Options hold the defaults. A change to either needs the same change in this
// text.
constexpr const char* Usage = R"(usage: zq-dc810-sim [options]

Plays N ZQ-DC810 controllers on UDP port 54321. A search request gets a search
reply from every controller; a set request for one of its MACs changes that
controller and gets a set reply with its new record. Replies go to
255.255.255.255:50002 unless --reply unicast is given.

Runs only inside a private network namespace (see scripts/in-private-net.sh).

options:
  --count N           number of controllers, 1 to 1000 (default 5)
  --mac-prefix MAC    first 1 to 5 bytes of every MAC (default 02-5A-51);
                      the rest is the controller's number, from 1
  --info TEXT         information text, up to 14 bytes (default ZQ-DC810)
  --ip-base IP        first controller's IP, the next ones follow (192.168.0.10)
  --mask IP           subnet mask of all controllers (255.255.255.0)
  --gateway IP        gateway of all controllers (192.168.0.1)
  --pjlink-base IP    first controller's PJLink address (192.168.0.100)
  --dhcp-every K      every K-th controller uses DHCP (default 0: none)
  --seed N            fills bytes 51 and 56..63 per controller (default 1)
  --reply MODE        broadcast (default) or unicast (to the request's sender)
  --delay-ms D        wait D ms before each reply (default 0)
  --jitter-ms J       add 0..J ms at random to each reply's delay (default 0)
  --late N:D          the last N controllers wait D ms more before each search
                      reply, as a room behind a slower switch does
  --duplicate         answer every search twice
  --silent-mac MAC    this controller ignores set requests (repeatable)
  --mute-mac MAC      this controller takes set requests but never answers
                      them (repeatable)
  --leave-mac MAC     this controller takes a set request without an answer,
                      then answers nothing more, as if it had moved out of
                      reach (repeatable)
  --keep-settings-mac MAC
                      this controller answers set requests but keeps its
                      settings: its set reply holds the old ones (repeatable)
  --answer-twice-mac MAC
                      this controller answers each set request twice: first
                      with its old settings, then with the new (repeatable)
  --stale-reply-mac MAC
                      this controller follows each search reply with a set
                      reply of its current settings, as a late answer to an
                      earlier change would come (repeatable)
  --every-other-search
                      controller n answers only every other search: the
                      first when n is odd, the second when n is even, ...
  --conflict-mac MAC  another device with this MAC answers each search too,
                      with the next IP after the fleet's (repeatable)
  --set-delay-ms D    wait D ms more before each set reply (default 0)
  --junk N            send N junk datagrams to port 50002 with each burst of
                      replies: sizes 0 to 9000, a wrong signature byte,
                      request direction
  --seconds S         stop after S seconds (default: run until killed)
  --verbose           one line per datagram on stderr
  --log FILE          those lines to FILE instead (appended), each as it
                      happens
  --help              this text
  --version           the program's version
)";

// The waits of one reply add up: DelayMs and a jitter count for each reply, SetDelayMs only for
// set replies, LateMs only for the last LateCount replies to a search. Seconds at 0 means no time
// limit.
struct Options {
  sim::FleetOptions Fleet;
  bool Unicast = false;
  int DelayMs = 0;
  int JitterMs = 0;
  int SetDelayMs = 0;
  std::size_t LateCount = 0;
  int LateMs = 0;
  bool Duplicate = false;
  int Junk = 0;
  double Seconds = 0;
  bool Verbose = false;
  std::string LogFile;
};

// Ends the process with status 2. Since it does not return, the parsers below can use their result
// right after the check. std::exit does not unwind, so destructors of the callers' locals do not
// run.
[[noreturn]] void Fail(const std::string& message) {
  std::cerr << "zq-dc810-sim: " << message << "\n";
  std::exit(2);
}

std::uint32_t ParseAddress(const std::string& text) {
  const auto address = support::ParseIpv4(text);
  if (!address) {
    Fail("not an IPv4 address: " + text);
  }
  return *address;
}

// Both bounds are allowed values. Text without a number, or one too large for int, makes stoi
// throw; the empty handler then lets it reach the same message as a number out of range.
int ParseNumber(const std::string& text, int low, int high) {
  try {
    std::size_t used = 0;
    const int value = std::stoi(text, &used);
    // stoi stops at the first character it cannot use, so "10ms" yields 10 with used at 2.
    // Comparing that with the size of 4 refuses the text.
    if (used == text.size() && value >= low && value <= high) {
      return value;
    }
  } catch (const std::exception&) {
  }
  Fail("not a number from " + std::to_string(low) + " to " + std::to_string(high) + ": " + text);
}

// The option's name is passed in only for the message, so all the MAC options share this parser.
std::array<std::uint8_t, 6> ParseControllerMac(const std::string& option, const std::string& text) {
  const auto mac = ParseMacText(text);
  if (!mac) {
    Fail(option + " takes a MAC such as 02-5A-51-00-00-01");
  }
  return *mac;
}

// What a received datagram asks, for the log.
std::string DescribeRequest(const std::uint8_t* bytes, std::size_t length) {
  // The packet check has to come first: the direction and command bytes are read only from a
  // datagram that passed it.
  if (!IsDiscoveryPacket(bytes, length) || bytes[DirectionOffset] != DirRequest) {
    return "no request";
  }
  if (bytes[CommandOffset] == CmdSearch) {
    return "search request";
  }
  if (bytes[CommandOffset] != CmdSetNetwork) {
    return "request with command " + std::to_string(bytes[CommandOffset]);
  }
  // The log is narrow text, so each UTF-16 unit is cut to a char. That keeps the MAC intact as
  // long as FormatMac yields ASCII.
  const std::u16string mac = FormatMac(std::span<const std::uint8_t, MacSize>(bytes + MacOffset, MacSize));
  return "set request for " + std::string(mac.begin(), mac.end());
}

// Reads the arguments once, left to right. A repeated single-value option overwrites the earlier
// one, while the MAC options collect. --help and --version exit from here, before main checks the
// network, so they work on any host.
Options ParseOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Moves i on to the argument it returns, so a branch must call it once per value and keep the
    // result if it needs it twice. The next argument is taken as it is: "--info --verbose" sets
    // the text to "--verbose".
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        Fail(arg + " needs a value");
      }
      return argv[++i];
    };
    if (arg == "--help") {
      std::cout << Usage;
      std::exit(0);
    } else if (arg == "--version") {
      std::cout << "zq-dc810-sim " << TESSARO_VERSION << "\n";
      std::exit(0);
    } else if (arg == "--every-other-search") {
      o.Fleet.EveryOtherSearch = true;
    } else if (arg == "--conflict-mac") {
      o.Fleet.ConflictMacs.push_back(ParseControllerMac(arg, value()));
    } else if (arg == "--count") {
      o.Fleet.Count = ParseNumber(value(), 1, 1000);
    } else if (arg == "--mac-prefix") {
      auto prefix = ParseMacPrefix(value());
      if (!prefix) {
        Fail("--mac-prefix takes 1 to 5 bytes such as 02-5A-51");
      }
      o.Fleet.MacPrefix = *prefix;
    } else if (arg == "--info") {
      o.Fleet.Info = value();
      // Counts bytes, not characters, so a text with multi-byte UTF-8 characters reaches the limit
      // sooner.
      if (o.Fleet.Info.size() > InfoSize) {
        Fail("--info takes at most 14 bytes");
      }
    } else if (arg == "--ip-base") {
      o.Fleet.IpBase = ParseAddress(value());
    } else if (arg == "--mask") {
      o.Fleet.Mask = ParseAddress(value());
    } else if (arg == "--gateway") {
      o.Fleet.Gateway = ParseAddress(value());
    } else if (arg == "--pjlink-base") {
      o.Fleet.PJLinkBase = ParseAddress(value());
    } else if (arg == "--dhcp-every") {
      o.Fleet.DhcpEvery = ParseNumber(value(), 0, 1000);
    } else if (arg == "--seed") {
      o.Fleet.Seed = static_cast<std::uint32_t>(ParseNumber(value(), 0, 1 << 30));
    } else if (arg == "--reply") {
      const std::string mode = value();
      if (mode != "broadcast" && mode != "unicast") {
        Fail("--reply takes broadcast or unicast");
      }
      o.Unicast = mode == "unicast";
    } else if (arg == "--delay-ms") {
      o.DelayMs = ParseNumber(value(), 0, 60000);
    } else if (arg == "--jitter-ms") {
      o.JitterMs = ParseNumber(value(), 0, 60000);
    } else if (arg == "--duplicate") {
      o.Duplicate = true;
    } else if (arg == "--silent-mac") {
      o.Fleet.SilentMacs.push_back(ParseControllerMac(arg, value()));
    } else if (arg == "--mute-mac") {
      o.Fleet.MuteMacs.push_back(ParseControllerMac(arg, value()));
    } else if (arg == "--leave-mac") {
      o.Fleet.LeaveMacs.push_back(ParseControllerMac(arg, value()));
    } else if (arg == "--keep-settings-mac") {
      o.Fleet.KeepSettingsMacs.push_back(ParseControllerMac(arg, value()));
    } else if (arg == "--answer-twice-mac") {
      o.Fleet.AnswerTwiceMacs.push_back(ParseControllerMac(arg, value()));
    } else if (arg == "--stale-reply-mac") {
      o.Fleet.StaleReplyMacs.push_back(ParseControllerMac(arg, value()));
    } else if (arg == "--late") {
      const std::string late = value();
      // For "10:400" the colon is at 2, which gives "10" and "400". A second colon stays in the
      // delay part, where ParseNumber refuses it.
      const std::size_t colon = late.find(':');
      if (colon == std::string::npos) {
        Fail("--late takes N:D, such as 10:400");
      }
      o.LateCount = static_cast<std::size_t>(ParseNumber(late.substr(0, colon), 0, 65535));
      o.LateMs = ParseNumber(late.substr(colon + 1), 0, 60000);
    } else if (arg == "--set-delay-ms") {
      o.SetDelayMs = ParseNumber(value(), 0, 60000);
    } else if (arg == "--log") {
      o.LogFile = value();
      // Lines are written only when Verbose is set, so a log file implies it.
      o.Verbose = true;
    } else if (arg == "--junk") {
      o.Junk = ParseNumber(value(), 0, 1000000);
    } else if (arg == "--seconds") {
      o.Seconds = ParseNumber(value(), 1, 86400);
    } else if (arg == "--verbose") {
      o.Verbose = true;
    } else {
      Fail("unknown option " + arg + " (see --help)");
    }
  }
  return o;
}

// One datagram waiting for its time. It holds its own bytes, so a set request handled in the
// meantime does not change an answer already queued. The target is stored too, because with
// unicast replies it can differ from request to request.
struct Outgoing {
  Clock::time_point Due;
  std::vector<std::uint8_t> Bytes;
  std::uint32_t ToAddress;
  std::uint16_t ToPort;
};

// The type that a signal handler may write portably. The handlers do nothing but set it, and the
// main loop reads it on each pass.
volatile std::sig_atomic_t stopRequested = 0;

} // namespace

int main(int argc, char** argv) {
  const Options options = ParseOptions(argc, argv);
  // Comes before the socket is made, so a refused run neither takes the port nor sends anything.
  if (const std::string why = support::WhyNotPrivateNetwork(); !why.empty()) {
    Fail("refusing to run: " + why + ".\nRun it inside a private network namespace (scripts/in-private-net.sh).");
  }
  std::signal(SIGTERM, [](int) { stopRequested = 1; });
  std::signal(SIGINT, [](int) { stopRequested = 1; });

  // Bound before the ready line is printed, so a request sent after that line finds the port open.
  const support::UdpSocket socket(DeviceUdpPort);
  if (!socket.Bound()) {
    Fail(std::string("cannot bind UDP port 54321: ") + std::strerror(socket.Error()));
  }

  std::ofstream logFile;
  // Opened only once the port is bound, so a start that fails on a taken port leaves no new log
  // file.
  if (!options.LogFile.empty()) {
    logFile.open(options.LogFile, std::ios::app);
    if (!logFile) {
      Fail("cannot write " + options.LogFile);
    }
  }
  std::ostream& log = logFile.is_open() ? logFile : std::cerr;

  sim::ControllerFleet fleet(options.Fleet);
  // Uses the fleet's seed, so runs with the same seed and options draw the same series of jitter
  // values.
  std::mt19937 random(options.Fleet.Seed);
  std::vector<Outgoing> outgoing;
  std::uint64_t junkCounter = 0;
  const auto start = Clock::now();
  const auto end = start + std::chrono::milliseconds(static_cast<long long>(options.Seconds * 1000));
  // Larger than the biggest UDP payload over IPv4 (65507 bytes), so no request is cut. It is
  // reused for each datagram, so whatever is needed from a request must be read before the next
  // receive.
  std::vector<std::uint8_t> buffer(65536);
  // Tests wait for this line before they send.
  std::cout << "zq-dc810-sim: " << options.Fleet.Count << " controllers on UDP port 54321" << std::endl;

  // One thread does everything: each pass sends what is due and then takes in at most one
  // datagram, so a reply can wait for its time without holding up new requests. Replies still
  // queued when the loop ends are dropped.
  while (stopRequested == 0 && (options.Seconds <= 0 || Clock::now() < end)) {
    // Send what is due, then wait for the next request or the next due reply.
    std::stable_sort(outgoing.begin(), outgoing.end(), [](const auto& a, const auto& b) { return a.Due < b.Due; });
    // One reading of the clock serves the whole pass. After the erase below, what is left is due
    // later than this instant, so the wait computed from it is not negative.
    const auto now = Clock::now();
    std::size_t sent = 0;
    for (; sent < outgoing.size() && outgoing[sent].Due <= now; ++sent) {
      const auto& o = outgoing[sent];
      socket.SendTo(o.ToAddress, o.ToPort, o.Bytes);
      if (options.Verbose) {
        log << "sent " << o.Bytes.size() << " bytes" << std::endl;
      }
    }
    outgoing.erase(outgoing.begin(), outgoing.begin() + static_cast<std::ptrdiff_t>(sent));

    // The longest wait also bounds how late the end of --seconds is noticed when nothing arrives.
    int timeoutMs = 200;
    if (!outgoing.empty()) {
      // The cast drops the fraction: 2.9 ms left gives a wait of 2, so the loop wakes early rather
      // than late. Under 1 ms the timeout is 0 and the loop polls until the reply is due.
      const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(outgoing.front().Due - now).count();
      timeoutMs = static_cast<int>(std::clamp<long long>(wait, 0, 200));
    }
    const auto from = socket.ReceiveInto(buffer, timeoutMs);
    // A timeout, an error and a wait broken by a signal all end up here and go back to the loop's
    // condition.
    if (!from) {
      continue;
    }
    const auto replies = fleet.HandleRequest(buffer.data(), from->Length);
    if (options.Verbose) {
      log << "received " << from->Length << " bytes from " << support::FormatIpv4(from->Address) << ":" << from->Port
          << " to " << support::FormatIpv4(from->Destination) << ": " << DescribeRequest(buffer.data(), from->Length)
          << ", " << replies.size() << " replies" << std::endl;
    }
    // A request that gets no reply draws no junk either, and the junk below needs a first reply as
    // its sample.
    if (replies.empty()) {
      continue;
    }
    const std::uint32_t toAddress = options.Unicast ? from->Address : support::BroadcastAddress;
    const std::uint16_t toPort = options.Unicast ? from->Port : HostUdpPort;
    // All delays count from this one instant, so they do not pile up: with --delay-ms 100, five
    // replies are all due 100 ms from now, not 100 ms apart.
    const auto received = Clock::now();
    const bool search = buffer[CommandOffset] == CmdSearch;
    // The second copy of a search's replies follows the whole first set in the queue, and each of
    // its replies draws a jitter of its own.
    for (int copy = 0; copy < (options.Duplicate && search ? 2 : 1); ++copy) {
      for (std::size_t k = 0; k < replies.size(); ++k) {
        const auto& reply = replies[k];
        // The + 1 makes the upper limit reachable: a jitter of 20 takes the remainder by 21, so 0
        // to 20.
        const int jitter = options.JitterMs > 0 ? static_cast<int>(random() % (options.JitterMs + 1)) : 0;
        const int setDelay = search ? 0 : options.SetDelayMs;
        // With 5 replies and a LateCount of 2, k + 2 reaches 5 at k = 3 and 4, the last two. A
        // count of 0 matches none, and one above the number of replies matches them all. Adding on
        // the left avoids an unsigned subtraction that would wrap.
        const int late = search && k + options.LateCount >= replies.size() ? options.LateMs : 0;
        outgoing.push_back({received + std::chrono::milliseconds(options.DelayMs + setDelay + jitter + late),
                            std::vector<std::uint8_t>(reply.begin(), reply.end()), toAddress, toPort});
      }
    }
    // Junk is due at once. The stable sort keeps it behind replies without a delay, but ahead of
    // delayed ones. The counter runs on between bursts, so the kinds continue in turn instead of
    // starting over.
    for (int j = 0; j < options.Junk; ++j) {
      outgoing.push_back({received, sim::MakeJunkDatagram(junkCounter++, replies.front()), toAddress, toPort});
    }
  }
  return 0;
}
