/*
 * Words the reason a settings field is refused. The field's text is examined first: if it does not
 * parse, the fault lies in its form and the offending part is quoted. If it parses, all the
 * settings are checked together and the breach found for that field is put into words. The results
 * are predicates without a subject, so the caller names the field or value before them.
 */
#include "settings_faults.h"

#include "address_text.h"
#include "text_encoding.h"

#include <bit>

namespace tessaro {
namespace {

std::string SubnetText(std::uint32_t ip, std::uint32_t mask) {
  return Utf8(FormatIpv4(ip & mask)) + "/" + std::to_string(std::popcount(mask));
}

std::string BreachText(Breach breach, const NetworkSettings& values) {
  switch (breach) {
  case Breach::ThisNetwork:
    return "is in 0.0.0.0/8, which is no host's address";
  case Breach::Loopback:
    return "is a loopback address (127.0.0.0/8), which no other device can reach";
  case Breach::NotUnicast:
    return "is a multicast or reserved address (224.0.0.0 and above), which is no host's address";
  case Breach::NetworkAddress:
    return "is the network address of the subnet " + SubnetText(values.Ip, values.Mask);
  case Breach::BroadcastAddress:
    return "is the broadcast address of the subnet " + SubnetText(values.Ip, values.Mask);
  case Breach::NoMask:
    return "is no subnet mask: it has no network part";
  case Breach::NoHosts:
    return "leaves no room for any host in the subnet";
  case Breach::MaskWithGaps:
    return "is no subnet mask: its one-bits must run unbroken from the left, as in 255.255.255.0";
  case Breach::Clash:
    return "clashes with another controller";
  case Breach::OutsideSubnet:
    return "is outside the subnet " + SubnetText(values.Ip, values.Mask) + " of the IP address " +
           Utf8(FormatIpv4(values.Ip));
  // Worded after the switch, so that the function returns a text on every path.
  case Breach::OwnIp:
    break;
  }
  return "is the controller's own IP address";
}

} // namespace

std::string AddressTextFault(const std::string& text) {
  const auto fault = FaultOfIpv4Text(Utf16(text));
  if (!fault) {
    return "is an address";
  }
  // Appended, as AppendListed explains.
  std::string part = "\"";
  part.append(Utf8(fault->Part)).append("\"");
  switch (fault->What) {
  case Ipv4TextFault::NotANumber:
    return "is not an IPv4 address: " + part + " is not a number";
  case Ipv4TextFault::Over255:
    return "is not an IPv4 address: " + part + " is above 255";
  case Ipv4TextFault::LeadingZero:
    return "is not an IPv4 address: " + part + " starts with a zero, which some systems read as octal";
  // The wrong count concerns the whole text, so no part is quoted.
  case Ipv4TextFault::PartCount:
    break;
  }
  return "is not an IPv4 address: four numbers of 0 to 255 separated by dots, such as 192.168.0.10";
}

std::string FieldFault(SettingsField field, const NetworkSettingsText& texts) {
  const std::u16string& text = FieldOf(texts, field);
  if (!ParseIpv4Text(text)) {
    return AddressTextFault(Utf8(text));
  }
  // The whole set is needed even for one field: whether a gateway is outside the subnet, for
  // example, depends on the IP address and the mask.
  const SettingsCheck check = CheckSettingsText(texts);
  // Only clashes are left out, and those are worded where they are found.
  return BreachText(WhyRefused(field, check.Values).value_or(Breach::Clash), check.Values);
}

} // namespace tessaro
