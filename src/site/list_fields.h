#pragma once

// The fields of a list that find saved, named in one place: the caption of
// its column in the table and the CSV (the window's own), its JSON key, the
// plan's column for it, the other names a plan's header gives that column
// and the words that point to it. What reads or writes a list or a plan,
// its help and what names a field in a message, take the names from here.

#include "network_settings.h"

#include <array>
#include <span>
#include <string>
#include <string_view>

namespace tessaro {

enum class ListField { No, Mac, Ip, Mask, Gateway, Dhcp, PJLink, Info, Adapter };

struct ListFieldNames {
  ListField Field;
  std::u16string_view Caption;
  std::string_view Key;        // JSON; dry runs, diff and messages name the field so
  std::string_view PlanColumn; // empty where a plan has no column for it
  // A plan's header: the other names it takes for the column, as spreadsheets
  // write them, English then Japanese (the window's own words among them);
  // and the words that, anywhere in a header cell, say it is about this
  // setting, in lower case (a Japanese one as part of the cell).
  std::span<const std::string_view> Aliases = {};
  std::span<const std::string_view> Words = {};
};

// In the order find writes them, the first as the columns of the device list
// (DeviceColumnIndex); "Adapter" only where adapters are known.
extern const std::array<ListFieldNames, 9> ListFields;

const ListFieldNames& NamesOf(ListField field);

// The list's field of a settings field.
ListField ListFieldOf(SettingsField field);

// The plan's column for a settings field: ip, mask, gateway or pjlink.
std::string FieldName(SettingsField field);

// A plan's mode cell, and a summary's first word: "dhcp" or "static".
std::string_view ModeWord(bool dhcp);

} // namespace tessaro
