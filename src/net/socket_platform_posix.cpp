/*
 * Carries out the socket layer's host calls on Linux, with POSIX sockets, a pipe as wake signal
 * and a netlink socket for the neighbour table. Failures come back through LastError, which reads
 * errno and so has to run before another call changes it. WaitForDatagramOrWake blocks until the
 * socket or the pipe's read end is ready; ReceiveQueued then takes what is queued without
 * blocking. The adapter indexes that ListAdapterAddresses, SendTo, ReceiveQueued and
 * ReadNeighbourTable deal in are the same kernel interface indexes, so they can be compared with
 * each other.
 */
#include "socket_platform.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <ifaddrs.h>
#include <linux/neighbour.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <string>

#include "socket_address.h"

namespace tessaro::net {
namespace {

// A tenth of the main thread's share where both want one processor; a
// listener still reads at once whenever a processor is free.
constexpr int ListenerNice = 10;

// Host errno -> Windows Sockets number, for the conditions that have one.
int WinsockNumber(int error) {
  // The size has to equal the number of pairs, or the rest would be filled with {0, 0}. EAGAIN has
  // the same value as EWOULDBLOCK on Linux, so it becomes 10035 too.
  static constexpr std::array<std::pair<int, int>, 38> Map = {{
      {EINTR, 10004},         {EBADF, 10009},        {EACCES, 10013},          {EFAULT, 10014},
      {EINVAL, 10022},        {EMFILE, 10024},       {EWOULDBLOCK, 10035},     {EINPROGRESS, 10036},
      {EALREADY, 10037},      {ENOTSOCK, 10038},     {EDESTADDRREQ, 10039},    {EMSGSIZE, 10040},
      {EPROTOTYPE, 10041},    {ENOPROTOOPT, 10042},  {EPROTONOSUPPORT, 10043}, {ESOCKTNOSUPPORT, 10044},
      {EOPNOTSUPP, 10045},    {EPFNOSUPPORT, 10046}, {EAFNOSUPPORT, 10047},    {EADDRINUSE, 10048},
      {EADDRNOTAVAIL, 10049}, {ENETDOWN, 10050},     {ENETUNREACH, 10051},     {ENETRESET, 10052},
      {ECONNABORTED, 10053},  {ECONNRESET, 10054},   {ENOBUFS, 10055},         {EISCONN, 10056},
      {ENOTCONN, 10057},      {ESHUTDOWN, 10058},    {ETOOMANYREFS, 10059},    {ETIMEDOUT, 10060},
      {ECONNREFUSED, 10061},  {ELOOP, 10062},        {ENAMETOOLONG, 10063},    {EHOSTDOWN, 10064},
      {EHOSTUNREACH, 10065},  {ENOTEMPTY, 10066},
  }};
  const auto it = std::find_if(Map.begin(), Map.end(), [error](const auto& e) { return e.first == error; });
  // A condition without a Windows number keeps the host's own.
  return it != Map.end() ? it->second : error;
}

int LastError() { return WinsockNumber(errno); }

// For calls that return -1 on failure; zero and positive results both count as success.
int Check(int result) { return result < 0 ? LastError() : 0; }

} // namespace

// Marking the socket invalid after the close makes a second Reset, or the destructor after it, do
// nothing. Otherwise a descriptor number that the system had since given to something else could
// be closed.
void UniqueSocket::Reset() {
  if (socket_ != InvalidSocket) {
    ::close(socket_);
    socket_ = InvalidSocket;
  }
}

// POSIX sockets need no start-up, so the startup error stays at its initial 0.
SocketLibrary::SocketLibrary() = default;
SocketLibrary::~SocketLibrary() = default;

int WakeSignal::Create() {
  // Releases the pipe of an earlier Create, so calling it again leaks no descriptors.
  Close();
  int fds[2];
  if (::pipe(fds) < 0) {
    return LastError();
  }
  // Neither end is inherited by a program started with exec. Non-blocking ends keep Signal from
  // hanging on a full pipe, which is readable anyway, and Drain from hanging on an empty one.
  for (int fd : fds) {
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    ::fcntl(fd, F_SETFL, O_NONBLOCK);
  }
  Native = {fds[0], fds[1]};
  return 0;
}

void WakeSignal::Signal() {
  const char byte = 1;
  // Until a Drain, the byte keeps the read end readable for every poll.
  [[maybe_unused]] auto written = ::write(static_cast<int>(Native[1]), &byte, 1);
}

void WakeSignal::Drain() {
  // Signals are written only while nothing waits, so one read takes them all.
  char bytes[64];
  [[maybe_unused]] auto read = ::read(static_cast<int>(Native[0]), bytes, sizeof bytes);
}

void WakeSignal::Close() {
  for (auto& fd : Native) {
    if (fd >= 0) {
      ::close(static_cast<int>(fd));
      // -1 marks the end as closed, so the destructor can call Close again after an explicit one.
      fd = -1;
    }
  }
}

int OpenDatagramSocket(AddressFamily family, UniqueSocket& result) {
  const int s = ::socket(family == AddressFamily::IPv4 ? AF_INET : AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (s < 0) {
    return LastError();
  }
  // The move assignment closes whatever socket the caller's object held before; on failure above,
  // that socket is left as it was.
  result = UniqueSocket(s);
  return 0;
}

int SetReuseAddress(NativeSocket s, bool on) {
  const int value = on ? 1 : 0;
  return Check(::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &value, sizeof value));
}

int SetIpv6Only(NativeSocket s) {
  const int value = 1;
  return Check(::setsockopt(s, IPPROTO_IPV6, IPV6_V6ONLY, &value, sizeof value));
}

int SetBroadcast(NativeSocket s, bool on) {
  const int value = on ? 1 : 0;
  return Check(::setsockopt(s, SOL_SOCKET, SO_BROADCAST, &value, sizeof value));
}

int EnableArrivalAdapter(NativeSocket s) {
  const int value = 1;
  return Check(::setsockopt(s, IPPROTO_IP, IP_PKTINFO, &value, sizeof value));
}

int BindAny(NativeSocket s, AddressFamily family, std::uint16_t port) {
  if (family == AddressFamily::IPv4) {
    const sockaddr_in address = Ipv4SocketAddress(INADDR_ANY, port);
    return Check(::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address));
  }
  sockaddr_in6 address{};
  address.sin6_family = AF_INET6;
  address.sin6_addr = in6addr_any;
  address.sin6_port = htons(port);
  return Check(::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address));
}

bool Ipv6Offered() {
  // Opening an IPv6 socket is the test itself; the probe closes when the function returns.
  UniqueSocket probe;
  return OpenDatagramSocket(AddressFamily::IPv6, probe) == 0;
}

void LowerThisThreadsPriority() {
  // Linux keeps a nice value per thread (hence gettid); it is lowered
  // relative to the process's own, so a program started nice stays below its
  // main thread too. A failure changes nothing that works.
  const auto thread = static_cast<id_t>(::syscall(SYS_gettid));
  // getpriority can return -1 as a genuine nice value, so only errno, cleared beforehand, tells a
  // failure. A nice value of 0 becomes 10, while 15 is held at 19, the weakest priority Linux has.
  errno = 0;
  const int nice = ::getpriority(PRIO_PROCESS, thread);
  if (errno == 0) {
    ::setpriority(PRIO_PROCESS, thread, std::min(nice + ListenerNice, 19));
  }
}

int SetReceiveBuffer(NativeSocket s, int bytes, int& granted) {
  socklen_t length = sizeof granted;
  // No call comes between the failed setsockopt and LastError, so errno is still its own. The size
  // is read back because the system may grant something other than what was asked.
  return Check(::setsockopt(s, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes)) != 0
             ? LastError()
             : Check(::getsockopt(s, SOL_SOCKET, SO_RCVBUF, &granted, &length));
}

std::optional<std::vector<AdapterAddress>> ListAdapterAddresses() {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) {
    return std::nullopt;
  }
  std::vector<AdapterAddress> addresses;
  for (const ifaddrs* a = list; a != nullptr; a = a->ifa_next) {
    // Interfaces may be listed without an address or netmask, and the same list carries other
    // families such as IPv6.
    if (a->ifa_addr == nullptr || a->ifa_netmask == nullptr || a->ifa_addr->sa_family != AF_INET) {
      continue;
    }
    // A second address shows as a label ("eth0:1") of the same adapter.
    std::string name(a->ifa_name);
    if (const auto label = name.find(':'); label != std::string::npos) {
      name.resize(label);
    }
    // An adapter can vanish between getifaddrs and this lookup; 0 then means there is no such
    // interface, and the entry is dropped.
    const unsigned index = ::if_nametoindex(name.c_str());
    if (index == 0) {
      continue;
    }
    const std::uint32_t mask = ntohl(reinterpret_cast<const sockaddr_in*>(a->ifa_netmask)->sin_addr.s_addr);
    addresses.push_back(
        {{index, std::move(name), ntohl(reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr.s_addr),
          std::popcount(mask)},
         (a->ifa_flags & (IFF_UP | IFF_RUNNING)) == (IFF_UP | IFF_RUNNING),
         (a->ifa_flags & IFF_LOOPBACK) != 0});
  }
  ::freeifaddrs(list);
  return addresses;
}

namespace {

// One neighbour of a dump, when it is an IPv4 entry that holds a MAC.
std::optional<Neighbour> NeighbourOf(const nlmsghdr& message) {
  const auto* entry = static_cast<const ndmsg*>(NLMSG_DATA(&message));
  // The type is tested first, since only an RTM_NEWNEIGH message has an ndmsg behind its header.
  // Entries still being resolved, failed, or needing no resolution are dropped here.
  if (message.nlmsg_type != RTM_NEWNEIGH || entry->ndm_family != AF_INET ||
      (entry->ndm_state & (NUD_INCOMPLETE | NUD_FAILED | NUD_NOARP | NUD_NONE)) != 0) {
    return std::nullopt;
  }
  Neighbour neighbour;
  neighbour.Index = static_cast<unsigned>(entry->ndm_ifindex);
  neighbour.Reachable = (entry->ndm_state & (NUD_REACHABLE | NUD_PERMANENT)) != 0;
  bool hasAddress = false;
  bool hasMac = false;
  // RTM_PAYLOAD and RTM_RTA are written for rtmsg; they fit here because ndmsg is also 12 bytes
  // long. RTA_NEXT reduces the length at each step, and RTA_OK stops the walk before an attribute
  // that would run past the end.
  int length = static_cast<int>(RTM_PAYLOAD(&message));
  for (const rtattr* a = RTM_RTA(entry); RTA_OK(a, length); a = RTA_NEXT(a, length)) {
    const auto size = RTA_PAYLOAD(a);
    if (a->rta_type == NDA_DST && size == 4) {
      in_addr address{};
      std::memcpy(&address, RTA_DATA(a), 4);
      neighbour.Address = ntohl(address.s_addr);
      hasAddress = true;
    } else if (a->rta_type == NDA_LLADDR && size == neighbour.Mac.size()) {
      // Only a 6-byte link address is accepted, so the copy fills Mac exactly; an entry with
      // another length ends up without a MAC and is dropped below.
      std::memcpy(neighbour.Mac.data(), RTA_DATA(a), neighbour.Mac.size());
      hasMac = true;
    } else if (a->rta_type == NDA_CACHEINFO && size >= sizeof(nda_cacheinfo)) {
      nda_cacheinfo times{};
      std::memcpy(&times, RTA_DATA(a), sizeof times);
      // In the clock ticks the system shows times in (USER_HZ).
      const long ticks = ::sysconf(_SC_CLK_TCK);
      if (ticks > 0) {
        // Widened to 64 bits and multiplied before dividing, so neither overflow nor lost
        // fractions distort it: 250 ticks at 100 per second give 2500 ms.
        neighbour.ConfirmedAgo = std::chrono::milliseconds(std::int64_t{times.ndm_confirmed} * 1000 / ticks);
      }
    }
  }
  if (!hasAddress || !hasMac) {
    return std::nullopt;
  }
  return neighbour;
}

} // namespace

// The kernel's neighbour table through a routing socket, which anyone may
// read: unlike /proc/net/arp it says whether an entry was confirmed lately
// and when.
std::optional<std::vector<Neighbour>> ReadNeighbourTable() {
  // A failed socket call returns -1, which equals InvalidSocket, so IsOpen detects it. The owner
  // closes the socket on every return below.
  UniqueSocket routing(::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE));
  if (!routing.IsOpen()) {
    return std::nullopt;
  }
  struct {
    nlmsghdr header;
    ndmsg body;
  } request{};
  request.header.nlmsg_len = sizeof request;
  request.header.nlmsg_type = RTM_GETNEIGH;
  // NLM_F_DUMP asks for the whole table instead of a single entry.
  request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
  request.header.nlmsg_seq = 1;
  request.body.ndm_family = AF_INET;
  if (::send(routing.Get(), &request, sizeof request, 0) != static_cast<ssize_t>(sizeof request)) {
    return std::nullopt;
  }
  std::vector<Neighbour> neighbours;
  std::vector<std::uint8_t> buffer(std::size_t{32} * 1024);
  // A dump can span several reads, each holding several messages, so entries gather until
  // NLMSG_DONE. A read failure or an error message discards what was gathered: a partial table is
  // not passed off as a complete one.
  for (;;) {
    const ssize_t received = ::recv(routing.Get(), buffer.data(), buffer.size(), 0);
    if (received <= 0) {
      return std::nullopt;
    }
    int left = static_cast<int>(received);
    for (auto* m = reinterpret_cast<nlmsghdr*>(buffer.data()); NLMSG_OK(m, left); m = NLMSG_NEXT(m, left)) {
      if (m->nlmsg_type == NLMSG_DONE) {
        return neighbours;
      }
      if (m->nlmsg_type == NLMSG_ERROR) {
        return std::nullopt;
      }
      if (const auto neighbour = NeighbourOf(*m)) {
        neighbours.push_back(*neighbour);
      }
    }
  }
}

int SetNonBlocking(NativeSocket s) {
  // The existing flags are read first and kept, because F_SETFL replaces the whole set.
  const int flags = ::fcntl(s, F_GETFL);
  return flags < 0 ? LastError() : Check(::fcntl(s, F_SETFL, flags | O_NONBLOCK));
}

// The adapter goes with the datagram (IP_PKTINFO), so the socket keeps no
// state between sends and its replies arrive as before.
int SendTo(NativeSocket s, unsigned adapterIndex, std::uint32_t address, std::uint16_t port,
           std::span<const std::uint8_t> bytes, std::size_t& sent) {
  sockaddr_in target = Ipv4SocketAddress(address, port);
  // iovec has no const form; sendmsg only reads from the buffer, so casting const away changes
  // nothing in it.
  iovec io{const_cast<std::uint8_t*>(bytes.data()), bytes.size()};
  msghdr message{};
  message.msg_name = &target;
  message.msg_namelen = sizeof target;
  message.msg_iov = &io;
  message.msg_iovlen = 1;
  alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof(in_pktinfo))> control{};
  // For adapter 0 no control data is attached and routing decides. Otherwise only the interface
  // index is set, and the zeroed source address leaves that choice to the kernel.
  if (adapterIndex != 0) {
    message.msg_control = control.data();
    message.msg_controllen = control.size();
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = IPPROTO_IP;
    header->cmsg_type = IP_PKTINFO;
    header->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
    in_pktinfo info{};
    info.ipi_ifindex = static_cast<int>(adapterIndex);
    std::memcpy(CMSG_DATA(header), &info, sizeof info);
  }
  const ssize_t result = ::sendmsg(s, &message, 0);
  if (result < 0) {
    return LastError();
  }
  // Written on success only; after an error the caller's variable keeps its old value.
  sent = static_cast<std::size_t>(result);
  return 0;
}

// One system call for the whole batch: under a flood a listener reads what
// has gathered at once instead of a call (and a wait) per datagram.
std::size_t ReceiveQueued(NativeSocket s, std::span<ReceivedDatagram> batch) {
  using Control = std::array<char, CMSG_SPACE(sizeof(in_pktinfo))>;
  // The arrays below have a fixed size, so a batch of 100 slots is cut to 64 and the last 36 stay
  // untouched.
  const std::size_t count = std::min(batch.size(), MostReceivedAtOnce);
  std::array<mmsghdr, MostReceivedAtOnce> messages;
  std::array<iovec, MostReceivedAtOnce> io;
  std::array<sockaddr_storage, MostReceivedAtOnce> from;
  alignas(cmsghdr) std::array<Control, MostReceivedAtOnce> control;
  // The arrays start uninitialised to save clearing all 64 places; only the first count entries
  // are set up, and only those are passed to the kernel.
  for (std::size_t i = 0; i < count; ++i) {
    io[i] = {batch[i].Room.data(), batch[i].Room.size()};
    messages[i] = {};
    messages[i].msg_hdr.msg_name = &from[i];
    messages[i].msg_hdr.msg_namelen = sizeof from[i];
    messages[i].msg_hdr.msg_iov = &io[i];
    messages[i].msg_hdr.msg_iovlen = 1;
    messages[i].msg_hdr.msg_control = control[i].data();
    messages[i].msg_hdr.msg_controllen = control[i].size();
  }
  const int received = ::recvmmsg(s, messages.data(), static_cast<unsigned>(count), MSG_DONTWAIT, nullptr);
  // Taken once, right after the call, so every datagram of a batch carries the same time.
  const auto readAt = std::chrono::steady_clock::now();
  for (int i = 0; i < received; ++i) {
    msghdr& message = messages[static_cast<std::size_t>(i)].msg_hdr;
    ReceivedDatagram& datagram = batch[static_cast<std::size_t>(i)];
    datagram.ReadAt = readAt;
    // A datagram longer than its room is reported with length 0, and its sender is not recorded,
    // so Sender may still hold an earlier one.
    if ((message.msg_flags & MSG_TRUNC) != 0) {
      datagram.Outcome = {ReceiveStatus::Truncated, 0};
      continue;
    }
    RecordSender(from[static_cast<std::size_t>(i)], datagram.Sender);
    unsigned adapter = 0;
    // The control data is copied out because its alignment inside the buffer is not guaranteed.
    // Without an IP_PKTINFO entry the adapter stays 0.
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr; header = CMSG_NXTHDR(&message, header)) {
      if (header->cmsg_level == IPPROTO_IP && header->cmsg_type == IP_PKTINFO) {
        in_pktinfo info{};
        std::memcpy(&info, CMSG_DATA(header), sizeof info);
        adapter = static_cast<unsigned>(info.ipi_ifindex);
      }
    }
    datagram.Outcome = {ReceiveStatus::Datagram, messages[static_cast<std::size_t>(i)].msg_len, adapter};
  }
  // On failure, an empty queue included, the call returns -1; the loop above then does not run and
  // the result is 0.
  return received > 0 ? static_cast<std::size_t>(received) : 0;
}

ReceiveStatus WaitForDatagramOrWake(NativeSocket s, const WakeSignal& wake) {
  std::array<pollfd, 2> fds{{{s, POLLIN, 0}, {static_cast<int>(wake.Native[0]), POLLIN, 0}}};
  if (::poll(fds.data(), fds.size(), -1) < 0) {
    return ReceiveStatus::Failed;
  }
  // The wake signal is looked at first, so it wins when a datagram is waiting too, and a steady
  // flood cannot hide it. An error condition on the socket also ends the poll and is returned as
  // Datagram, so the read that follows may find nothing.
  return fds[1].revents != 0 ? ReceiveStatus::Woken : ReceiveStatus::Datagram;
}

} // namespace tessaro::net
