/*
 * Holds the names of a list's fields and the lookups into them. The arrays of aliases and words
 * feed the rows of ListFields, which keep views of them, not copies. NamesOf finds a row by its
 * field, and FieldName reaches it from a settings field by way of ListFieldOf.
 */
#include "list_fields.h"

#include "device_row.h"

#include <algorithm>

namespace tessaro {
namespace {

// What technicians call a plan's columns in their spreadsheets: the new
// value, the short forms, the window's own labels ("IP Address(VP)") and
// Japanese words ("ゲートウェイアドレス", "PJLinkのIPアドレス").
constexpr std::array<std::string_view, 3> MacAliases = {"Physical Address", "MACアドレス", "物理アドレス"};
constexpr std::array<std::string_view, 2> MacWords = {"mac", "物理"};

constexpr std::array<std::string_view, 2> ModeAliases = {"IP Mode", "モード"};
constexpr std::array<std::string_view, 3> ModeWords = {"mode", "dhcp", "モード"};

// The array sizes are written out: one name more than the size does not compile, while one fewer
// leaves an empty view at the end. Change the number along with the names.
constexpr std::array<std::string_view, 16> IpAliases = {
    "New IP",         "New IP Address",     "IP Address (new)", "IP (new)",      "IPv4",         "IPv4 Address",
    "Static IP",      "Static IP Address",  "IPアドレス",       "新IP",          "新IPアドレス", "新しいIPアドレス",
    "IPアドレス(新)", "変更後のIPアドレス", "固定IP",           "固定IPアドレス"};
// "Gateway IP" and "PJLink IP" hold "ip" as well as a word of their own field, so this word alone
// does not settle which column a heading means.
constexpr std::array<std::string_view, 2> IpWords = {"ip", "ipv4"};

constexpr std::array<std::string_view, 9> MaskAliases = {
    "Subnet",           "Netmask",    "New Mask", "New Subnet Mask",       "Subnet Mask (new)",
    "サブネットマスク", "サブネット", "マスク",   "新しいサブネットマスク"};
constexpr std::array<std::string_view, 5> MaskWords = {"mask", "subnet", "netmask", "サブネット", "マスク"};

constexpr std::array<std::string_view, 15> GatewayAliases = {"GW",
                                                             "Default Gateway",
                                                             "Default GW",
                                                             "New Gateway",
                                                             "Gateway (new)",
                                                             "Gateway IP",
                                                             "Gateway Address",
                                                             "GW IP",
                                                             "Router",
                                                             "ゲートウェイ",
                                                             "デフォルトゲートウェイ",
                                                             "既定のゲートウェイ",
                                                             "ゲートウェイアドレス",
                                                             "新しいゲートウェイ",
                                                             "ルーター"};
// "ルータ", without the final long mark, is also part of "ルーター", so it covers both spellings.
constexpr std::array<std::string_view, 5> GatewayWords = {"gateway", "gw", "router", "ゲートウェイ", "ルータ"};

// "IPアドレス(VP)" and "IPアドレス(新)" differ only inside the parentheses, yet one names the projector's
// address and the other the controller's new IP, so that part has to count when headings are
// compared.
constexpr std::array<std::string_view, 18> PjlinkAliases = {"PJLink IP",
                                                            "PJLink Address",
                                                            "Projector",
                                                            "Projector IP",
                                                            "Projector Address",
                                                            "Projector IP Address",
                                                            "IP Address(VP)",
                                                            "VP IP",
                                                            "PJ IP",
                                                            "New PJLink",
                                                            "New PJLink IP",
                                                            "プロジェクター",
                                                            "プロジェクターIP",
                                                            "プロジェクターIPアドレス",
                                                            "プロジェクターアドレス",
                                                            "PJLink IPアドレス",
                                                            "PJLinkのIPアドレス",
                                                            "IPアドレス(VP)"};
constexpr std::array<std::string_view, 5> PjlinkWords = {"pjlink", "projector", "vp", "pj", "プロジェクタ"};

} // namespace

// The rows for No, Info and Adapter have an empty plan column and therefore neither aliases nor
// words. The spans in the others point into the arrays above, which live as long as the program.
const std::array<ListFieldNames, 9> ListFields = {{
    {ListField::No, DeviceColumnCaptions[NoColumn], "no", ""},
    {ListField::Mac, DeviceColumnCaptions[MacColumn], "mac", "mac", MacAliases, MacWords},
    {ListField::Ip, DeviceColumnCaptions[IpColumn], "ip", "ip", IpAliases, IpWords},
    {ListField::Mask, DeviceColumnCaptions[MaskColumn], "mask", "mask", MaskAliases, MaskWords},
    {ListField::Gateway, DeviceColumnCaptions[GatewayColumn], "gateway", "gateway", GatewayAliases, GatewayWords},
    // A plan gives the mode (dhcp or static) where the list says DHCP "Yes".
    {ListField::Dhcp, DeviceColumnCaptions[DhcpColumn], "dhcp", "mode", ModeAliases, ModeWords},
    {ListField::PJLink, DeviceColumnCaptions[PjlinkColumn], "pjlink", "pjlink", PjlinkAliases, PjlinkWords},
    {ListField::Info, DeviceColumnCaptions[InfoColumn], "info", ""},
    {ListField::Adapter, AdapterCaption, "adapters", ""},
}};

// Searched by field, not indexed, so the rows can be ordered for the output alone. The result is
// dereferenced without a check for the end, so each ListField must have its row, a newly added one
// included.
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

// SettingsField::Gateway becomes ListField::Gateway, whose plan column is "gateway". None of the
// four settings fields leads to a row with an empty plan column, so the name is never empty.
std::string FieldName(SettingsField field) { return std::string(NamesOf(ListFieldOf(field)).PlanColumn); }

// Both views are of string literals, so a caller may keep them.
std::string_view ModeWord(bool dhcp) { return dhcp ? "dhcp" : "static"; }

} // namespace tessaro
