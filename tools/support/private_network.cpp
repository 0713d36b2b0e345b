#include "private_network.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>

#include <array>

namespace tessaro::support {

// Windows (under Wine in a private namespace, for the tests): every
// interface that is up must be loopback.
std::string WhyNotPrivateNetwork() {
  WSADATA data;
  ::WSAStartup(MAKEWORD(2, 2), &data);
  std::string why;
  const SOCKET probe = ::socket(AF_INET, SOCK_DGRAM, 0);
  std::array<INTERFACE_INFO, 64> interfaces{};
  DWORD bytes = 0;
  if (probe == INVALID_SOCKET || ::WSAIoctl(probe, SIO_GET_INTERFACE_LIST, nullptr, 0, interfaces.data(),
                                            sizeof interfaces, &bytes, nullptr, nullptr) == SOCKET_ERROR) {
    why = "the network interfaces cannot be listed";
  }
  for (std::size_t i = 0; why.empty() && i < bytes / sizeof(INTERFACE_INFO); ++i) {
    if ((interfaces[i].iiFlags & IFF_UP) != 0 && (interfaces[i].iiFlags & IFF_LOOPBACK) == 0) {
      why = "a network interface other than loopback is up";
    }
  }
  ::closesocket(probe);
  ::WSACleanup();
  return why;
}

} // namespace tessaro::support

#else
#include <net/if.h>

#include <fstream>
#include <sstream>

namespace tessaro::support {
namespace {

// Links that tests make between namespaces of their own ("tsr*" veths) lead
// nowhere else, so a default route through one stays inside too.
bool IsTestLink(const std::string& name) { return name.rfind("tsr", 0) == 0; }

bool HasDefaultRouteV4() {
  std::ifstream routes("/proc/net/route");
  std::string line;
  std::getline(routes, line); // header
  while (std::getline(routes, line)) {
    std::istringstream fields(line);
    std::string device;
    std::string destination;
    fields >> device >> destination;
    if (destination == "00000000" && !IsTestLink(device)) {
      return true;
    }
  }
  return false;
}

bool HasDefaultRouteV6() {
  std::ifstream routes("/proc/net/ipv6_route");
  std::string destination;
  std::string prefixLength;
  std::string line;
  while (std::getline(routes, line)) {
    std::istringstream fields(line);
    std::string field;
    std::string device;
    fields >> destination >> prefixLength;
    while (fields >> field) {
      device = field;
    }
    // A fresh namespace holds an unreachable ::/0 on lo; that one is harmless.
    if (destination == std::string(32, '0') && prefixLength == "00" && device != "lo" && !IsTestLink(device)) {
      return true;
    }
  }
  return false;
}

} // namespace

std::string WhyNotPrivateNetwork() {
  if (HasDefaultRouteV4() || HasDefaultRouteV6()) {
    return "this network namespace has a default route";
  }
  struct if_nameindex* names = if_nameindex();
  if (names == nullptr) {
    return "the network interfaces cannot be listed";
  }
  std::string foreign;
  for (const struct if_nameindex* n = names; n->if_index != 0; ++n) {
    const std::string name = n->if_name;
    if (name != "lo" && !IsTestLink(name)) {
      foreign = name;
      break;
    }
  }
  if_freenameindex(names);
  if (!foreign.empty()) {
    return "interface " + foreign + " belongs to a real network";
  }
  return {};
}

} // namespace tessaro::support

#endif
