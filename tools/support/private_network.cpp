#include "private_network.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
// After the socket headers, which it needs.
#include <iphlpapi.h>

#include <cwchar>
#include <vector>

namespace tessaro::support {

// Windows (under Wine in a private namespace, for the tests): every adapter
// that is up is loopback or one of the links a test made ("tsr*").
std::string WhyNotPrivateNetwork() {
  std::vector<unsigned char> buffer(64 * 1024);
  ULONG size = static_cast<ULONG>(buffer.size());
  if (::GetAdaptersAddresses(AF_UNSPEC, GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER,
                             nullptr, reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size) != NO_ERROR) {
    return "the network interfaces cannot be listed";
  }
  for (auto* a = reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(buffer.data()); a != nullptr; a = a->Next) {
    if (a->OperStatus == IfOperStatusUp && a->IfType != IF_TYPE_SOFTWARE_LOOPBACK &&
        std::wcsncmp(a->FriendlyName, L"tsr", 3) != 0) {
      return "a network interface other than loopback and the test's own links is up";
    }
  }
  return {};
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
