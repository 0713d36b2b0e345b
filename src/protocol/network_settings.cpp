#include "network_settings.h"

#include "address_text.h"

#include <array>
#include <utility>

namespace tessaro {

std::optional<SettingsField> FirstInvalidField(const NetworkSettingsText& settings) {
  const std::array<std::pair<SettingsField, const std::u16string*>, 4> fields = {{
      {SettingsField::Ip, &settings.Ip},
      {SettingsField::Mask, &settings.Mask},
      {SettingsField::Gateway, &settings.Gateway},
      {SettingsField::PJLink, &settings.PJLink},
  }};
  for (const auto& [field, text] : fields) {
    const bool written = !settings.Dhcp || field == SettingsField::PJLink;
    if (written && !IsValidIpText(*text)) {
      return field;
    }
  }
  return std::nullopt;
}

const char* FieldWarning(SettingsField field) {
  switch (field) {
  case SettingsField::Ip:
    return "IPアドレスを正しく設定して下さい。";
  case SettingsField::Mask:
    return "サブネットマスクを正しく設定して下さい。";
  case SettingsField::Gateway:
    return "ゲートウェイアドレスを正しく設定して下さい。";
  case SettingsField::PJLink:
    break;
  }
  return "PJLinkのIPアドレスを正しく設定して下さい。";
}

void WriteNetworkSettings(DiscoveryPacket& record, const NetworkSettingsText& settings) {
  record[DhcpOffset] = settings.Dhcp ? 1 : 0;
  StoreIpv4(record, PJLinkOffset, IpTextToValue(settings.PJLink));
  if (!settings.Dhcp) {
    StoreIpv4(record, IpOffset, IpTextToValue(settings.Ip));
    StoreIpv4(record, MaskOffset, IpTextToValue(settings.Mask));
    StoreIpv4(record, GatewayOffset, IpTextToValue(settings.Gateway));
  }
}

NetworkSettingsText CurrentSettings(const DiscoveryPacket& record) {
  return {
      record[DhcpOffset] != 0,
      FormatIpv4(Ipv4Bytes(record, IpOffset)),
      FormatIpv4(Ipv4Bytes(record, MaskOffset)),
      FormatIpv4(Ipv4Bytes(record, GatewayOffset)),
      FormatIpv4(Ipv4Bytes(record, PJLinkOffset)),
  };
}

} // namespace tessaro
