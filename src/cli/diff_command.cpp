// tessaro2-cli diff: what changed between two lists that find saved.

#include "address_text.h"
#include "command_line.h"
#include "saved_list.h"

#include <map>

namespace tessaro::cli {
namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// The fields compared, by name, with their texts.
Fields FieldsOf(const SavedController& saved) {
  const auto address = [&saved](std::size_t offset) { return Utf8(FormatIpv4(Ipv4Bytes(saved.Record, offset))); };
  return {{"dhcp", saved.Record[DhcpOffset] != 0 ? "yes" : "no"},
          {"ip", address(IpOffset)},
          {"mask", address(MaskOffset)},
          {"gateway", address(GatewayOffset)},
          {"pjlink", address(PJLinkOffset)},
          {"info", Quoted(saved.Info)}};
}

std::string Summary(const SavedController& saved) {
  std::string text;
  for (const auto& [name, value] : FieldsOf(saved)) {
    text.append(" ").append(name).append(" ").append(value);
  }
  return text;
}

std::map<std::array<std::uint8_t, 6>, SavedController> Read(const QString& path) {
  std::optional<PlanError> error;
  const std::vector<SavedController> list = ParseSavedList(ReadInputFile(path), error);
  if (error) {
    throw CommandFailure(ExitBadInput, path.toStdString() + ":" + std::to_string(error->Line) + ": " + error->Message);
  }
  std::map<std::array<std::uint8_t, 6>, SavedController> byMac;
  for (const SavedController& saved : list) {
    std::array<std::uint8_t, 6> mac{};
    std::ranges::copy(MacBytes(saved.Record), mac.begin());
    byMac.emplace(mac, saved);
  }
  return byMac;
}

void AddOptions(QCommandLineParser&) {}

int Run(const QCommandLineParser& parser) {
  const QStringList paths = Positionals(parser, 2, "give two saved lists");
  const auto before = Read(paths[0]);
  const auto after = Read(paths[1]);
  std::string out;
  for (const auto& [mac, saved] : before) {
    const std::string name = Utf8(FormatMac(mac));
    const auto other = after.find(mac);
    if (other == after.end()) {
      out += name + " removed:" + Summary(saved) + "\n";
      continue;
    }
    const Fields was = FieldsOf(saved);
    const Fields is = FieldsOf(other->second);
    // On DHCP in both, the addresses are the server's lease, not settings.
    const bool leased = saved.Record[DhcpOffset] != 0 && other->second.Record[DhcpOffset] != 0;
    for (std::size_t f = 0; f < was.size(); ++f) {
      const bool lease = was[f].first == "ip" || was[f].first == "mask" || was[f].first == "gateway";
      if (was[f].second != is[f].second && !(leased && lease)) {
        out += name + " changed " + was[f].first + ": " + was[f].second + " -> " + is[f].second + "\n";
      }
    }
  }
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
    "DHCP server; those are not compared.\n"
    "Exit 0 when they are equal, 1 when not, 2 when a list cannot be read.",
    AddOptions,
    Run,
};

} // namespace tessaro::cli
