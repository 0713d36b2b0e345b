// tessaro2-cli diff: what changed between two lists that find saved.

#include "address_text.h"
#include "command.h"
#include "csv.h"
#include "list_fields.h"
#include "network_settings.h"
#include "output.h"
#include "record_text.h"
#include "saved_list.h"
#include "site_file.h"
#include "text_encoding.h"
#include "visible_text.h"

#include <map>

namespace tessaro::cli {
namespace {

// The fields compared, by name, with their texts; on DHCP in both lists,
// the addresses are the server's lease, not settings, and are left out.
NamedFields FieldsOf(const SavedController& saved, bool leased = false) {
  NamedFields fields = NamedSettings(saved.Record);
  if (leased) {
    std::erase_if(fields, [](const auto& field) {
      return field.first == NamesOf(ListField::Ip).Key || field.first == NamesOf(ListField::Mask).Key ||
             field.first == NamesOf(ListField::Gateway).Key;
    });
  }
  // Escaped as the lists write it, so that a text and its escape differ here too.
  std::string info = "\"";
  info += EscapedText(saved.Info);
  info += '"';
  fields.emplace_back(NamesOf(ListField::Info).Key, info);
  return fields;
}

// Leaves `leased` at false, so a controller added or removed is listed with its addresses even on
// DHCP: there is no second record to compare a lease with.
std::string Summary(const SavedController& saved) {
  std::string text;
  for (const auto& [name, value] : FieldsOf(saved)) {
    text.append(" ").append(name).append(" ").append(value);
  }
  return text;
}

// The map puts the controllers in MAC order, so the order of rows in the two files makes no
// difference to the result.
std::map<MacAddress, SavedController> Read(const QString& path) {
  const std::string name = path.toStdString();
  const std::vector<SavedController> list = ReadOrRefuse(ParseSavedList(ReadOrRefuse(ReadSiteFile(name))), name);
  std::map<MacAddress, SavedController> byMac;
  for (const SavedController& saved : list) {
    // emplace does not overwrite: should a MAC occur twice in the list, its first row stands.
    byMac.emplace(MacOf(saved.Record), saved);
  }
  return byMac;
}

void AddOptions(QCommandLineParser&) {}

int Run(const QCommandLineParser& parser) {
  const QStringList paths = Positionals(parser, 2, "give two saved lists");
  const auto before = Read(paths[0]);
  const auto after = Read(paths[1]);
  // Gathered whole and printed once, because the exit code depends on whether there is any text at
  // all.
  std::string out;
  for (const auto& [mac, saved] : before) {
    const std::string name = Utf8(FormatMac(mac));
    const auto other = after.find(mac);
    if (other == after.end()) {
      out += name + " removed:" + Summary(saved) + "\n";
      continue;
    }
    // One side on DHCP is not enough: with DHCP before and static after, leased is false, and IP,
    // mask and gateway are compared like the other fields.
    const bool leased = ReadNetworkSettings(saved.Record).Dhcp && ReadNetworkSettings(other->second.Record).Dhcp;
    // Equal fields have to add nothing here, not even an empty line, or equal lists would end as
    // different.
    out += FieldChanges(name + " changed ", FieldsOf(saved, leased), FieldsOf(other->second, leased));
  }
  // MACs in both lists were dealt with above, so this pass looks only for those the first list
  // lacks. The added lines therefore come after all removed and changed ones.
  for (const auto& [mac, saved] : after) {
    if (before.count(mac) == 0) {
      out += Utf8(FormatMac(mac)) + " added:" + Summary(saved) + "\n";
    }
  }
  Print(out);
  return out.empty() ? ExitOk : ExitDifferent;
}

} // namespace

const Command DiffCommand = {
    "diff",
    "compare two lists that find saved, per MAC",
    "BEFORE AFTER",
    "Reads two lists that find saved (CSV or JSON, either in either) and prints,\n"
    "by MAC, each controller removed or added and each field changed:\n"
    "  MAC removed: FIELDS    MAC added: FIELDS    MAC changed FIELD: OLD -> NEW\n"
    "A controller on DHCP in both lists has its IP, mask and gateway from the\n"
    "DHCP server; those are not compared.",
    "  0  the lists are equal\n"
    "  1  the lists differ, or standard output could not be written\n"
    "  2  bad command line, or a list that cannot be read\n",
    AddOptions,
    Run,
};

} // namespace tessaro::cli
