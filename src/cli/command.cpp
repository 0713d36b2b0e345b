/*
 * Registers options that several commands share and reads them back after parsing. Misuse ends in
 * a CommandFailure with exit code 2, which RunCli turns into a line on standard error.
 * FormatOption reads through OptionValue, so a repeated --format is refused there.
 */
#include "command.h"

#include "record_text.h"

namespace tessaro::cli {

void AddFormatOption(QCommandLineParser& parser) {
  parser.addOption({{"f", "format"}, "table (default), csv (RFC 4180, with a header row) or json.", "table|csv|json"});
}

void AddIgnoreArpOption(QCommandLineParser& parser) {
  parser.addOption({"ignore-arp", "Send even where another host answers ARP for a new IP address (a device that is "
                                  "not a controller holds it)."});
}

OutputFormat FormatOption(const QCommandLineParser& parser) {
  // Without --format the text is "table", which goes through the same parsing as a given value.
  const std::string text = OptionValue(parser, "format").value_or("table");
  const auto format = ParseOutputFormat(text);
  if (!format) {
    throw CommandFailure(ExitBadInput, "--format " + Quoted(text) + ": takes table, csv or json");
  }
  return *format;
}

std::optional<std::string> OptionValue(const QCommandLineParser& parser, const QString& name) {
  const QStringList values = parser.values(name);
  // Giving --format csv and then --format json is refused; neither silently wins.
  if (values.size() > 1) {
    throw CommandFailure(ExitBadInput, "--" + name.toStdString() + " is given more than once");
  }
  return values.isEmpty() ? std::nullopt : std::optional(values.front().toStdString());
}

QStringList Positionals(const QCommandLineParser& parser, qsizetype count, const char* missing) {
  QStringList given = parser.positionalArguments();
  // With a count of 0, the first argument given is the one named.
  if (given.size() > count) {
    throw CommandFailure(ExitBadInput, "unexpected argument " + Quoted(given[count].toStdString()));
  }
  if (given.size() < count) {
    throw CommandFailure(ExitBadInput, std::string(missing) + " (see --help)");
  }
  return given;
}

} // namespace tessaro::cli
