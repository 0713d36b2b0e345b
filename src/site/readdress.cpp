/*
 * Turns a choice of controllers into plan rows. For static addresses it walks the subnet once,
 * upwards from the first address: the controllers are served in the order given from one shared
 * position, and a candidate is tested against the settings, this PC, the found controllers and the
 * answering hosts. A refused address goes to Skipped with its reason, and a controller that gets
 * no address goes to LeftOut. With DHCP there is no search, so both lists stay empty.
 */
#include "readdress.h"

#include "address_text.h"
#include "network_settings.h"
#include "text_encoding.h"

#include <algorithm>

namespace tessaro {
namespace {

std::string AddressCell(std::uint32_t address) { return Utf8(FormatIpv4(address)); }

// The projector address a controller ends with.
std::uint32_t FinalPJLink(const ReaddressSettings& settings, const FoundController& controller, std::size_t place) {
  return settings.FirstPJLink ? *settings.FirstPJLink + static_cast<std::uint32_t>(place)
                              : ReadNetworkSettings(controller.Record).PJLink;
}

} // namespace

Readdress AssignAddresses(std::span<const FoundController> chosen, std::span<const FoundController> found,
                          std::span<const std::uint32_t> thisPc, const ReaddressSettings& settings,
                          const std::map<std::uint32_t, MacAddress>& hosts) {
  Readdress result;
  const auto chosenPlace = [&](const MacAddress& mac) -> std::optional<std::size_t> {
    const auto at = std::ranges::find_if(chosen, [&](const FoundController& c) { return MacOf(c.Record) == mac; });
    return at != chosen.end() ? std::optional(static_cast<std::size_t>(at - chosen.begin())) : std::nullopt;
  };
  const auto rowOf = [&](std::size_t k, std::optional<std::uint32_t> ip) {
    PlanRow row;
    row.Line = static_cast<int>(k + 1);
    row.Mac = MacOf(chosen[k].Record);
    row.Dhcp = !ip.has_value();
    if (ip) {
      row.Ip = AddressCell(*ip);
      row.Mask = AddressCell(settings.Mask);
      row.Gateway = AddressCell(settings.Gateway);
    }
    if (settings.FirstPJLink) {
      row.PJLink = AddressCell(*settings.FirstPJLink + static_cast<std::uint32_t>(k));
    }
    return row;
  };
  if (settings.Dhcp) {
    for (std::size_t k = 0; k < chosen.size(); ++k) {
      result.Rows.push_back(rowOf(k, std::nullopt));
    }
    return result;
  }

  const std::uint32_t network = settings.FirstIp & settings.Mask;
  const std::uint32_t broadcast = network | ~settings.Mask;
  std::uint32_t next = settings.FirstIp; // upwards only: no address is given twice
  // Why an address cannot be the k-th controller's; none when it can.
  const auto whyNot = [&](std::uint32_t address, std::size_t k) -> std::optional<SkippedAddress> {
    const FoundController& self = chosen[k];
    if (IsNetworkOrBroadcast(address, settings.Mask)) {
      return SkippedAddress{address, SkipReason::NetworkOrBroadcast, {}};
    }
    if (address == settings.Gateway) {
      return SkippedAddress{address, SkipReason::Gateway, {}};
    }
    if (std::ranges::count(thisPc, address) > 0) {
      return SkippedAddress{address, SkipReason::ThisPc, {}};
    }
    for (const FoundController& other : found) {
      const MacAddress mac = MacOf(other.Record);
      // A controller is not held against itself, so it may be given the address it already has.
      if (mac == MacOf(self.Record) || !OnOneSegment(other.HeardThrough, self.HeardThrough)) {
        continue;
      }
      const NetworkSettings now = ReadNetworkSettings(other.Record);
      const std::optional<std::size_t> place = chosenPlace(mac);
      // One readdressed before this one has moved away by the time this one
      // is sent; one after it still holds its address then.
      if (now.Ip == address && (!place || *place > k)) {
        // Say the search starts at .11, which the second controller holds: the first skips it and
        // gets .12, and the second gets .13. The search does not return to an address it has
        // passed, even for its holder.
        return SkippedAddress{address, place ? SkipReason::TakenLater : SkipReason::ControllersIp, mac};
      }
      // Chosen controllers need no test here: they are given the gateway from the settings, which
      // was compared above.
      if (!place && now.Gateway == address) {
        return SkippedAddress{address, SkipReason::ControllersGateway, mac};
      }
      if ((place ? FinalPJLink(settings, other, *place) : now.PJLink) == address) {
        return SkippedAddress{address, SkipReason::ControllersProjector, mac};
      }
    }
    if (const auto host = hosts.find(address); host != hosts.end()) {
      return SkippedAddress{address, SkipReason::HostAnswers, host->second};
    }
    return std::nullopt;
  };
  for (std::size_t k = 0; k < chosen.size(); ++k) {
    std::optional<std::uint32_t> taken;
    // The increment also runs after an address is taken, so the next controller starts one further
    // on. From .253 in a /24 with nothing else in the way, three controllers get .253, .254 and
    // nothing: .255 is refused as broadcast and the third is left out.
    for (; !taken && next >= network && next <= broadcast && next >= settings.FirstIp; ++next) {
      if (const auto skipped = whyNot(next, k)) {
        result.Skipped.push_back(*skipped);
      } else {
        taken = next;
      }
      if (next == broadcast) {
        next = 0; // past the subnet; stops the search for every later one
        break;
      }
    }
    if (!taken) {
      result.LeftOut.push_back(MacOf(chosen[k].Record));
      continue;
    }
    result.Rows.push_back(rowOf(k, taken));
  }
  return result;
}

} // namespace tessaro
