#include "list_fields.h"

#include "device_row.h"

#include <algorithm>

namespace tessaro {

const std::array<ListFieldNames, 9> ListFields = {{
    {ListField::No, DeviceColumnCaptions[NoColumn], "no", ""},
    {ListField::Mac, DeviceColumnCaptions[MacColumn], "mac", "mac"},
    {ListField::Ip, DeviceColumnCaptions[IpColumn], "ip", "ip"},
    {ListField::Mask, DeviceColumnCaptions[MaskColumn], "mask", "mask"},
    {ListField::Gateway, DeviceColumnCaptions[GatewayColumn], "gateway", "gateway"},
    // A plan gives the mode (dhcp or static) where the list says DHCP "Yes".
    {ListField::Dhcp, DeviceColumnCaptions[DhcpColumn], "dhcp", "mode"},
    {ListField::PJLink, DeviceColumnCaptions[PjlinkColumn], "pjlink", "pjlink"},
    {ListField::Info, DeviceColumnCaptions[InfoColumn], "info", ""},
    {ListField::Adapter, AdapterCaption, "adapters", ""},
}};

const ListFieldNames& NamesOf(ListField field) { return *std::ranges::find(ListFields, field, &ListFieldNames::Field); }

ListField ListFieldOf(SettingsField field) {
  switch (field) {
  case SettingsField::Ip:
    return ListField::Ip;
  case SettingsField::Mask:
    return ListField::Mask;
  case SettingsField::Gateway:
    return ListField::Gateway;
  case SettingsField::PJLink:
    break;
  }
  return ListField::PJLink;
}

std::string FieldName(SettingsField field) { return std::string(NamesOf(ListFieldOf(field)).PlanColumn); }

std::string_view ModeWord(bool dhcp) { return dhcp ? "dhcp" : "static"; }

} // namespace tessaro
