/*
 * Decides whether the current network namespace is isolated and gives the reason if it is not; an
 * empty string means that no objection was found. Default routes are looked for first, in the
 * kernel's IPv4 and IPv6 tables, then the interface names are checked, and the first objection is
 * the one reported.
 */
#include "private_network.h"

#include <net/if.h>

#include <fstream>
#include <sstream>

namespace tessaro {
namespace {

bool HasDefaultRouteV4() {
  std::ifstream routes("/proc/net/route");
  std::string line;
  std::getline(routes, line); // header
  while (std::getline(routes, line)) {
    std::istringstream fields(line);
    std::string device;
    std::string destination;
    fields >> device >> destination;
    if (destination == "00000000") {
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
    // The device is the last column, so the loop keeps overwriting it until the line ends.
    while (fields >> field) {
      device = field;
    }
    // A fresh namespace holds an unreachable ::/0 on lo; that one is harmless.
    if (destination == std::string(32, '0') && prefixLength == "00" && device != "lo") {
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
    // Comparing at position 0 makes this a prefix test: "tsr0" passes, "eth0" does not. The name
    // is a copy, so it outlives the list freed below.
    if (name != "lo" && name.rfind("tsr", 0) != 0) {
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

} // namespace tessaro
