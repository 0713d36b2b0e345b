/*
 * Puts into words why a settings field is refused. FieldWarning gives the general sentence for a
 * field, and FieldReason looks for the cause, first in the typed text and then in the parsed
 * values. FieldWarningWithReason joins the two. An empty reason means there is nothing to add, as
 * for a clash.
 */
#include "field_warning.h"

#include "address_text.h"

#include <QCoreApplication>

#include <bit>

namespace tessaro::ui {
namespace {

// The context "FieldWarning" is part of the key by which translations are found; FieldWarning
// below uses the same one.
QString Tr(const char* text) { return QCoreApplication::translate("FieldWarning", text); }

QString Address(std::uint32_t value) { return QString::fromStdU16String(FormatIpv4(value)); }

QString Subnet(const NetworkSettings& values) {
  return Address(values.Ip & values.Mask) + QLatin1Char('/') + QString::number(std::popcount(values.Mask));
}

// A PartCount fault concerns the address as a whole, so it gets the general sentence about the
// format instead of quoting a part.
QString TextFault(const Ipv4TextFault& fault) {
  const QString part = QString::fromStdU16String(fault.Part);
  switch (fault.What) {
  case Ipv4TextFault::NotANumber:
    return Tr("\"%1\" is not a number.").arg(part);
  case Ipv4TextFault::Over255:
    return Tr("\"%1\" is above 255.").arg(part);
  case Ipv4TextFault::LeadingZero:
    return Tr("\"%1\" starts with a zero, which some systems read as octal.").arg(part);
  case Ipv4TextFault::PartCount:
    break;
  }
  return Tr("An address is four numbers of 0 to 255 separated by dots, such as 192.168.0.10.");
}

QString BreachText(Breach breach, std::uint32_t value, const NetworkSettings& values) {
  const QString address = Address(value);
  switch (breach) {
  case Breach::ThisNetwork:
    return Tr("%1 is in 0.0.0.0/8, which is no host's address.").arg(address);
  case Breach::Loopback:
    return Tr("%1 is a loopback address (127.0.0.0/8), which no other device can reach.").arg(address);
  case Breach::NotUnicast:
    return Tr("%1 is a multicast or reserved address (224.0.0.0 and above).").arg(address);
  case Breach::NetworkAddress:
    return Tr("%1 is the network address of the subnet %2.").arg(address, Subnet(values));
  case Breach::BroadcastAddress:
    return Tr("%1 is the broadcast address of the subnet %2.").arg(address, Subnet(values));
  case Breach::NoMask:
    return Tr("%1 is no subnet mask: it has no network part.").arg(address);
  case Breach::NoHosts:
    return Tr("%1 leaves no room for any host in the subnet.").arg(address);
  case Breach::MaskWithGaps:
    return Tr("%1 is no subnet mask: its one-bits must run unbroken from the left, as in 255.255.255.0.").arg(address);
  case Breach::OutsideSubnet:
    return Tr("%1 is outside the subnet %2 of the IP address %3.").arg(address, Subnet(values), Address(values.Ip));
  case Breach::OwnIp:
    return Tr("%1 is the controller's own IP address.").arg(address);
  case Breach::Clash:
    break;
  }
  return {};
}

} // namespace

QString FieldWarning(SettingsField field) {
  switch (field) {
  case SettingsField::Ip:
    return QCoreApplication::translate("FieldWarning", "Enter a valid IP address.");
  case SettingsField::Mask:
    return QCoreApplication::translate("FieldWarning", "Enter a valid subnet mask.");
  case SettingsField::Gateway:
    return QCoreApplication::translate("FieldWarning", "Enter a valid gateway address.");
  case SettingsField::PJLink:
    break;
  }
  return QCoreApplication::translate("FieldWarning", "Enter a valid PJLink IP address.");
}

QString FieldReason(SettingsField field, const NetworkSettingsText& texts, const NetworkSettings& current) {
  // The text is judged first, because a value is worth explaining only once its text reads as an
  // address.
  if (const auto fault = FaultOfIpv4Text(FieldOf(texts, field))) {
    return TextFault(*fault);
  }
  // Called without other controllers, so clashes play no part; only the parsed values are used.
  const NetworkSettings values = CheckSettingsText(texts).Values;
  const std::uint32_t value = FieldOf(values, field);
  // When no breach is found, Clash stands in for it and leaves the reason empty.
  QString reason = BreachText(WhyRefused(field, values).value_or(Breach::Clash), value, values);
  // An untouched field refused because another changed: the value is not
  // one the technician typed.
  if (!reason.isEmpty() && value == FieldOf(current, field) && !current.Dhcp) {
    reason += QLatin1Char('\n') + Tr("%1 is the value the controller holds now.").arg(Address(value));
  }
  return reason;
}

QString FieldWarningWithReason(SettingsField field, const NetworkSettingsText& texts, const NetworkSettings& current) {
  const QString reason = FieldReason(field, texts, current);
  // Without a reason the line break is dropped too.
  return reason.isEmpty() ? FieldWarning(field) : FieldWarning(field) + QLatin1Char('\n') + reason;
}

} // namespace tessaro::ui
