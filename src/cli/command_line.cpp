#include "command_line.h"

#include "address_text.h"

#include <algorithm>
#include <iostream>

namespace tessaro::cli {

void AddFormatOption(QCommandLineParser& parser) {
  parser.addOption({"format", "table (default), csv (RFC 4180, with a header row) or json.", "table|csv|json"});
}

OutputFormat FormatOption(const QCommandLineParser& parser) {
  const std::string text = OptionValue(parser, "format").value_or("table");
  const auto format = ParseOutputFormat(text);
  if (!format) {
    throw CommandFailure(ExitBadInput, "--format " + Quoted(text) + ": takes table, csv or json");
  }
  return *format;
}

void AddAllInterfacesOption(QCommandLineParser& parser) {
  parser.addOption({"all-interfaces", "Also send to the directed broadcast address of every network interface, to "
                                      "reach controllers behind each adapter."});
}

std::optional<std::string> OptionValue(const QCommandLineParser& parser, const QString& name) {
  const QStringList values = parser.values(name);
  if (values.size() > 1) {
    throw CommandFailure(ExitBadInput, "--" + name.toStdString() + " is given more than once");
  }
  return values.isEmpty() ? std::nullopt : std::optional(values.front().toStdString());
}

QStringList Positionals(const QCommandLineParser& parser, qsizetype count, const char* missing) {
  QStringList given = parser.positionalArguments();
  if (given.size() > count) {
    throw CommandFailure(ExitBadInput, "unexpected argument " + Quoted(given[count].toStdString()));
  }
  if (given.size() < count) {
    throw CommandFailure(ExitBadInput, std::string(missing) + " (see --help)");
  }
  return given;
}

void Print(const std::string& text) { std::cout << text << std::flush; }

void Note(const std::string& message) {
  std::size_t start = 0;
  while (start <= message.size()) {
    const std::size_t end = std::min(message.find('\n', start), message.size());
    std::cerr << "tessaro2-cli: " << message.substr(start, end - start) << "\n";
    start = end + 1;
  }
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string MacText(const DiscoveryPacket& record) { return Utf8(FormatMac(MacBytes(record))); }

std::string SettingsSummary(const DiscoveryPacket& record) {
  const auto ip = [&record](std::size_t offset) { return Utf8(FormatIpv4(Ipv4Bytes(record, offset))); };
  const std::string pjlink = "pjlink " + ip(PJLinkOffset);
  if (record[DhcpOffset] != 0) {
    return "dhcp " + pjlink;
  }
  return "static ip " + ip(IpOffset) + " mask " + ip(MaskOffset) + " gateway " + ip(GatewayOffset) + " " + pjlink;
}

} // namespace tessaro::cli
