/*
 * Writes a controller's record as short texts for messages, dry runs and comparisons. The settings
 * are first read from the record and turned into texts, then joined into one line or paired with
 * their names; two such lists of pairs can then be compared field by field.
 */
#include "record_text.h"

#include "address_text.h"
#include "controller_store.h"
#include "device_row.h"
#include "list_fields.h"
#include "network_settings.h"
#include "text_encoding.h"
#include "visible_text.h"

namespace tessaro {

std::string Quoted(const std::string& text) {
  // Appended, as AppendListed explains.
  std::string quoted = "\"";
  quoted += VisibleText(text);
  quoted += '"';
  return quoted;
}

std::string InfoText(const DiscoveryPacket& record) { return VisibleText(Utf8(ShownInfoText(record))); }

void AppendListed(std::string& list, std::string_view item, std::string_view separator) {
  // The test is on the text, not on a count: after an empty first item the list is still empty,
  // and the next item gets no separator.
  if (!list.empty()) {
    list += separator;
  }
  list += item;
}

std::string MacText(const DiscoveryPacket& record) { return Utf8(FormatMac(MacBytes(record))); }

std::string SettingsSummary(const DiscoveryPacket& record) {
  const NetworkSettingsText settings = SettingsText(ReadNetworkSettings(record));
  std::string summary(ModeWord(settings.Dhcp));
  for (const SettingsField field : SettingsFields) {
    // On DHCP only the projector's address is the controller's own.
    if (!settings.Dhcp || field == SettingsField::PJLink) {
      // Appended, as AppendListed explains.
      summary += ' ';
      summary += FieldName(field);
      summary += ' ';
      summary += Utf8(FieldOf(settings, field));
    }
  }
  return summary;
}

NamedFields NamedSettings(const DiscoveryPacket& record) {
  const NetworkSettingsText settings = SettingsText(ReadNetworkSettings(record));
  // DHCP comes first and the addresses follow in the order of SettingsFields. FieldChanges relies
  // on this fixed order, since it pairs fields by position.
  NamedFields named{{std::string(NamesOf(ListField::Dhcp).Key), settings.Dhcp ? "yes" : "no"}};
  for (const SettingsField field : SettingsFields) {
    named.emplace_back(NamesOf(ListFieldOf(field)).Key, Utf8(FieldOf(settings, field)));
  }
  return named;
}

std::string FieldChanges(const std::string& prefix, const NamedFields& was, const NamedFields& is) {
  std::string lines;
  for (std::size_t f = 0; f < was.size() && f < is.size(); ++f) {
    if (was[f].second != is[f].second) {
      lines += prefix + was[f].first + ": " + was[f].second + " -> " + is[f].second + "\n";
    }
  }
  return lines;
}

} // namespace tessaro
