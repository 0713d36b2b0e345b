#include "socket_platform.h"

#include <winsock2.h>
#include <ws2tcpip.h>
// After the socket headers, which they need.
#include <iphlpapi.h>
#include <mswsock.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "socket_address.h"

namespace tessaro::net {
namespace {

// Winsock's numbers are the Windows Sockets numbers already.
int LastError() { return ::WSAGetLastError(); }

int Check(int result) { return result == SOCKET_ERROR ? LastError() : 0; }

SOCKET Raw(NativeSocket s) { return static_cast<SOCKET>(s); }

} // namespace

void UniqueSocket::Reset() {
  if (socket_ != InvalidSocket) {
    ::closesocket(Raw(socket_));
    socket_ = InvalidSocket;
  }
}

SocketLibrary::SocketLibrary() {
  WSADATA data;
  startupError_ = ::WSAStartup(MAKEWORD(2, 2), &data);
}

SocketLibrary::~SocketLibrary() {
  if (startupError_ == 0) {
    ::WSACleanup();
  }
}

// Winsock polls sockets only, so the wake-up is a datagram between two
// loopback sockets. Each is connected to the other, so the stack drops a
// datagram from any other sender: no other process can set the signal.
int WakeSignal::Create() {
  Close();
  UniqueSocket receiver(::socket(AF_INET, SOCK_DGRAM, 0));
  UniqueSocket sender(::socket(AF_INET, SOCK_DGRAM, 0));
  if (!receiver.IsOpen() || !sender.IsOpen()) {
    return LastError();
  }
  std::array<sockaddr_in, 2> addresses{};
  const std::array<SOCKET, 2> sockets{Raw(receiver.Get()), Raw(sender.Get())};
  for (std::size_t i = 0; i < 2; ++i) {
    addresses[i] = Ipv4SocketAddress(INADDR_LOOPBACK, 0);
    int length = sizeof addresses[i];
    if (::bind(sockets[i], reinterpret_cast<sockaddr*>(&addresses[i]), sizeof addresses[i]) == SOCKET_ERROR ||
        ::getsockname(sockets[i], reinterpret_cast<sockaddr*>(&addresses[i]), &length) == SOCKET_ERROR) {
      return LastError();
    }
  }
  u_long nonBlocking = 1;
  if (::connect(sockets[0], reinterpret_cast<sockaddr*>(&addresses[1]), sizeof addresses[1]) == SOCKET_ERROR ||
      ::connect(sockets[1], reinterpret_cast<sockaddr*>(&addresses[0]), sizeof addresses[0]) == SOCKET_ERROR ||
      ::ioctlsocket(sockets[0], FIONBIO, &nonBlocking) == SOCKET_ERROR) {
    return LastError();
  }
  Native = {static_cast<std::intptr_t>(receiver.Release()), static_cast<std::intptr_t>(sender.Release())};
  return 0;
}

void WakeSignal::Signal() {
  const char byte = 1;
  ::send(static_cast<SOCKET>(Native[1]), &byte, 1, 0);
}

void WakeSignal::Drain() {
  char bytes[64];
  while (::recv(static_cast<SOCKET>(Native[0]), bytes, sizeof bytes, 0) > 0) {
  }
}

void WakeSignal::Close() {
  for (auto& s : Native) {
    if (s != -1) {
      ::closesocket(static_cast<SOCKET>(s));
      s = -1;
    }
  }
}

int OpenDatagramSocket(AddressFamily family, UniqueSocket& result) {
  const SOCKET s = ::socket(family == AddressFamily::IPv4 ? AF_INET : AF_INET6, SOCK_DGRAM, 0);
  if (s == INVALID_SOCKET) {
    return LastError();
  }
  result = UniqueSocket(static_cast<NativeSocket>(s));
  // Receiving never blocks: the listener waits in WSAPoll instead.
  u_long nonBlocking = 1;
  return Check(::ioctlsocket(s, FIONBIO, &nonBlocking));
}

int SetReuseAddress(NativeSocket s, bool on) {
  const BOOL value = on ? TRUE : FALSE;
  return Check(::setsockopt(Raw(s), SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&value), sizeof value));
}

int SetIpv6Only(NativeSocket s) {
  const DWORD value = 1;
  return Check(::setsockopt(Raw(s), IPPROTO_IPV6, IPV6_V6ONLY, reinterpret_cast<const char*>(&value), sizeof value));
}

int SetBroadcast(NativeSocket s, bool on) {
  const BOOL value = on ? TRUE : FALSE;
  return Check(::setsockopt(Raw(s), SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&value), sizeof value));
}

int EnableArrivalAdapter(NativeSocket s) {
  const DWORD value = 1;
  return Check(::setsockopt(Raw(s), IPPROTO_IP, IP_PKTINFO, reinterpret_cast<const char*>(&value), sizeof value));
}

int BindAny(NativeSocket s, AddressFamily family, std::uint16_t port) {
  if (family == AddressFamily::IPv4) {
    const sockaddr_in address = Ipv4SocketAddress(INADDR_ANY, port);
    return Check(::bind(Raw(s), reinterpret_cast<const sockaddr*>(&address), sizeof address));
  }
  sockaddr_in6 address{};
  address.sin6_family = AF_INET6;
  address.sin6_addr = in6addr_any;
  address.sin6_port = htons(port);
  return Check(::bind(Raw(s), reinterpret_cast<const sockaddr*>(&address), sizeof address));
}

bool Ipv6Offered() {
  SocketLibrary library;
  UniqueSocket probe;
  return OpenDatagramSocket(AddressFamily::IPv6, probe) == 0;
}

void LowerThisThreadsPriority() { ::SetThreadPriority(::GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL); }

int SetReceiveBuffer(NativeSocket s, int bytes, int& granted) {
  int length = sizeof granted;
  if (const int error =
          Check(::setsockopt(Raw(s), SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&bytes), sizeof bytes));
      error != 0) {
    return error;
  }
  return Check(::getsockopt(Raw(s), SOL_SOCKET, SO_RCVBUF, reinterpret_cast<char*>(&granted), &length));
}

namespace {
std::string Utf8(const wchar_t* text) {
  std::string utf8(static_cast<std::size_t>(::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr)),
                   '\0');
  if (!utf8.empty()) {
    ::WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), static_cast<int>(utf8.size()), nullptr, nullptr);
    utf8.pop_back(); // the terminating zero
  }
  return utf8;
}
} // namespace

std::optional<std::vector<AdapterAddress>> ListAdapterAddresses() {
  std::vector<AdapterAddress> addresses;
  // The list's size is known only by asking; an adapter may come between two
  // calls, so a few tries.
  std::vector<std::uint8_t> buffer(16 * 1024);
  ULONG size = static_cast<ULONG>(buffer.size());
  ULONG result = ERROR_BUFFER_OVERFLOW;
  constexpr ULONG Flags = GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;
  for (int attempt = 0; attempt < 3 && result == ERROR_BUFFER_OVERFLOW; ++attempt) {
    buffer.resize(size);
    result =
        ::GetAdaptersAddresses(AF_INET, Flags, nullptr, reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
  }
  if (result == ERROR_NO_DATA) {
    return addresses;
  }
  if (result != NO_ERROR) {
    return std::nullopt;
  }
  for (auto* a = reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(buffer.data()); a != nullptr; a = a->Next) {
    if (a->IfIndex == 0) {
      continue;
    }
    const std::string name = Utf8(a->FriendlyName);
    for (const IP_ADAPTER_UNICAST_ADDRESS* u = a->FirstUnicastAddress; u != nullptr; u = u->Next) {
      if (u->Address.lpSockaddr->sa_family != AF_INET) {
        continue;
      }
      const auto* address = reinterpret_cast<const sockaddr_in*>(u->Address.lpSockaddr);
      addresses.push_back({{a->IfIndex, name, ntohl(address->sin_addr.s_addr), static_cast<int>(u->OnLinkPrefixLength)},
                           a->OperStatus == IfOperStatusUp,
                           a->IfType == IF_TYPE_SOFTWARE_LOOPBACK});
    }
  }
  return addresses;
}

// The IP Helper's neighbour table, readable without administrator rights
// (Wine reads the host's table into it).
std::optional<std::vector<Neighbour>> ReadNeighbourTable() {
  std::vector<Neighbour> neighbours;
  MIB_IPNET_TABLE2* table = nullptr;
  if (const DWORD result = ::GetIpNetTable2(AF_INET, &table); result == ERROR_NOT_FOUND) {
    return neighbours; // an empty table
  } else if (result != NO_ERROR || table == nullptr) {
    return std::nullopt;
  }
  for (ULONG i = 0; i < table->NumEntries; ++i) {
    const MIB_IPNET_ROW2& row = table->Table[i];
    // Unreachable and incomplete entries hold no answer.
    if (row.State == NlnsUnreachable || row.State == NlnsIncomplete || row.PhysicalAddressLength != 6 ||
        row.Address.si_family != AF_INET) {
      continue;
    }
    Neighbour entry;
    entry.Index = row.InterfaceIndex;
    // Windows says no more than the state: reachable is an answer of late.
    entry.Reachable = row.State == NlnsReachable || row.State == NlnsPermanent;
    entry.Address = ntohl(row.Address.Ipv4.sin_addr.s_addr);
    std::copy_n(row.PhysicalAddress, entry.Mac.size(), entry.Mac.begin());
    neighbours.push_back(entry);
  }
  ::FreeMibTable(table);
  return neighbours;
}

int SetNonBlocking(NativeSocket s) {
  u_long on = 1;
  return Check(::ioctlsocket(Raw(s), FIONBIO, &on));
}

// Winsock takes no interface with a single send, so the socket's outgoing
// adapter (IP_UNICAST_IF, which the limited broadcast obeys too; 0 gives the
// choice back to the routing table) is set before each send. Sends run on one
// thread only, and the option does not touch receiving.
int SendTo(NativeSocket s, unsigned adapterIndex, std::uint32_t address, std::uint16_t port,
           std::span<const std::uint8_t> bytes, std::size_t& sent) {
  const DWORD index = htonl(adapterIndex); // this option takes the index in network order
  if (const int error =
          Check(::setsockopt(Raw(s), IPPROTO_IP, IP_UNICAST_IF, reinterpret_cast<const char*>(&index), sizeof index));
      error != 0 && adapterIndex != 0) {
    return error;
  }
  const sockaddr_in target = Ipv4SocketAddress(address, port);
  const int result = ::sendto(Raw(s), reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()), 0,
                              reinterpret_cast<const sockaddr*>(&target), sizeof target);
  if (result == SOCKET_ERROR) {
    return LastError();
  }
  sent = static_cast<std::size_t>(result);
  return 0;
}

namespace {

// WSARecvMsg, the one receive that hands over IP_PKTINFO, is an extension
// that Winsock gives by pointer; nullptr where it has none.
LPFN_WSARECVMSG RecvMsgOf(SOCKET s) {
  static const LPFN_WSARECVMSG function = [s] {
    GUID id = WSAID_WSARECVMSG;
    LPFN_WSARECVMSG found = nullptr;
    DWORD bytes = 0;
    if (::WSAIoctl(s, SIO_GET_EXTENSION_FUNCTION_POINTER, &id, sizeof id, &found, sizeof found, &bytes, nullptr,
                   nullptr) == SOCKET_ERROR) {
      return LPFN_WSARECVMSG{nullptr};
    }
    return found;
  }();
  return function;
}

// One datagram into the buffer if one is queued, without waiting.
ReceiveOutcome ReceiveNow(NativeSocket s, std::span<std::uint8_t> buffer, SenderAddress& sender) {
  sockaddr_storage from{};
  int fromLength = sizeof from;
  int length = 0;
  unsigned adapter = 0;
  if (const LPFN_WSARECVMSG recvMsg = RecvMsgOf(Raw(s))) {
    WSABUF data{static_cast<ULONG>(buffer.size()), reinterpret_cast<char*>(buffer.data())};
    alignas(WSACMSGHDR) std::array<char, WSA_CMSG_SPACE(sizeof(IN_PKTINFO))> control{};
    WSAMSG message{};
    message.name = reinterpret_cast<sockaddr*>(&from);
    message.namelen = fromLength;
    message.lpBuffers = &data;
    message.dwBufferCount = 1;
    message.Control = {static_cast<ULONG>(control.size()), control.data()};
    DWORD received = 0;
    length = recvMsg(Raw(s), &message, &received, nullptr, nullptr) == SOCKET_ERROR ? SOCKET_ERROR
                                                                                    : static_cast<int>(received);
    if (length != SOCKET_ERROR && (message.dwFlags & MSG_TRUNC) != 0) {
      return {ReceiveStatus::Truncated, 0};
    }
    for (WSACMSGHDR* header = WSA_CMSG_FIRSTHDR(&message); length != SOCKET_ERROR && header != nullptr;
         header = WSA_CMSG_NXTHDR(&message, header)) {
      if (header->cmsg_level == IPPROTO_IP && header->cmsg_type == IP_PKTINFO) {
        IN_PKTINFO info{};
        std::memcpy(&info, WSA_CMSG_DATA(header), sizeof info);
        adapter = info.ipi_ifindex;
      }
    }
  } else {
    length = ::recvfrom(Raw(s), reinterpret_cast<char*>(buffer.data()), static_cast<int>(buffer.size()), 0,
                        reinterpret_cast<sockaddr*>(&from), &fromLength);
  }
  if (length == SOCKET_ERROR) {
    // Winsock reports a datagram longer than the buffer as an error; the
    // rest of it is discarded.
    switch (LastError()) {
    case WSAEWOULDBLOCK:
      return {ReceiveStatus::NoneQueued, 0};
    case WSAEMSGSIZE:
      return {ReceiveStatus::Truncated, 0};
    default:
      return {ReceiveStatus::Failed, 0};
    }
  }
  RecordSender(from, sender);
  return {ReceiveStatus::Datagram, static_cast<std::size_t>(length), adapter};
}

} // namespace

// Winsock has no call for many datagrams at once: as many single reads as are
// ready.
std::size_t ReceiveQueued(NativeSocket s, std::span<ReceivedDatagram> batch) {
  std::size_t filled = 0;
  for (; filled < std::min(batch.size(), MostReceivedAtOnce); ++filled) {
    ReceivedDatagram& datagram = batch[filled];
    datagram.Outcome = ReceiveNow(s, datagram.Room, datagram.Sender);
    datagram.ReadAt = std::chrono::steady_clock::now();
    if (datagram.Outcome.Status != ReceiveStatus::Datagram && datagram.Outcome.Status != ReceiveStatus::Truncated) {
      break;
    }
  }
  return filled;
}

ReceiveStatus WaitForDatagramOrWake(NativeSocket s, const WakeSignal& wake) {
  std::array<WSAPOLLFD, 2> fds{{{Raw(s), POLLRDNORM, 0}, {static_cast<SOCKET>(wake.Native[0]), POLLRDNORM, 0}}};
  if (::WSAPoll(fds.data(), static_cast<ULONG>(fds.size()), -1) == SOCKET_ERROR) {
    return ReceiveStatus::Failed;
  }
  return fds[1].revents != 0 ? ReceiveStatus::Woken : ReceiveStatus::Datagram;
}

} // namespace tessaro::net
