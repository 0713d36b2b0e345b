// tessaro2-cli: finds ZQ-DC810 controllers and sets their network parameters
// from a terminal or a script, with the window program's protocol code.

#include "address_text.h"
#include "cli_session.h"
#include "row_output.h"
#include "site_plan.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using namespace tessaro;
using namespace tessaro::cli;

namespace {

enum ExitCode { Ok = 0, Failed = 1, BadInput = 2, NotFound = 3, NoReply = 4, PlanIncomplete = 5 };

constexpr const char* ExitCodesHelp = R"(exit codes:
  0  done
  1  the network failed (for example, port 50002 is in use)
  2  bad command line, invalid address text or a refused plan; nothing was sent
  3  the controller did not answer the search
  4  the controller did not confirm the change within the reply window
  5  (apply) some rows did not end ok
)";

constexpr const char* MainHelp = R"(usage: tessaro2-cli COMMAND [options]

Finds ZQ-DC810 display controllers on the local network and sets their
network parameters.

commands:
  find    list the controllers that answer a search
  set     change one controller's settings and wait for its confirmation
  apply   set many controllers from a CSV plan

Run "tessaro2-cli COMMAND --help" for a command's options.
)";

constexpr const char* FindHelp = R"(usage: tessaro2-cli find [--format table|csv|json] [--all-interfaces]

Sends one search request, collects replies for one second and prints the
controllers as the window's list shows them.

  --format F         table (default), csv (RFC 4180, with a header row) or json
  --all-interfaces   also send to the directed broadcast address of every
                     network interface, to find controllers behind each adapter
)";

constexpr const char* SetHelp = R"(usage: tessaro2-cli set MAC (--dhcp | --ip IP --mask MASK --gateway GW)
                        [--pjlink IP] [--format F] [--all-interfaces]

Searches, changes the controller with that MAC (00-1A-2B-3C-4D-5E, with ":"
or "-", either case) and waits for its set reply, then prints its new row.

  --dhcp             the controller obtains its address automatically; its
                     static IP, mask and gateway stay as they were
  --ip, --mask, --gateway
                     static addressing (all three)
  --pjlink IP        the projector's address; without it, it stays as it is
)";

constexpr const char* ApplyHelp = R"(usage: tessaro2-cli apply PLAN.csv [--all-interfaces]

Searches once, then sets each controller of the plan in order and waits for
its confirmation. Each row: mac,mode,ip,mask,gateway,pjlink with mode dhcp or
static; an empty cell keeps the current value. Blank lines, lines starting
with "#" and a header row are skipped. A plan with a malformed row, two rows
for one MAC or two static rows with the same IP is refused whole, before
anything is sent. Prints one line per row: MAC and ok, not found,
invalid <field> or no reply.
)";

struct Arguments {
  std::vector<std::string> Positional;
  std::map<std::string, std::string> Options; // "--name" -> value ("" for flags)
};

const std::map<std::string, bool> KnownOptions = {
    {"--format", true}, {"--all-interfaces", false}, {"--dhcp", false},  {"--ip", true},
    {"--mask", true},   {"--gateway", true},         {"--pjlink", true}, {"--help", false},
};

[[noreturn]] void Refuse(const std::string& message) {
  std::cerr << "tessaro2-cli: " << message << "\n";
  std::exit(BadInput);
}

Arguments Parse(int argc, char** argv) {
  Arguments args;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--", 0) != 0) {
      args.Positional.push_back(arg);
      continue;
    }
    const auto known = KnownOptions.find(arg);
    if (known == KnownOptions.end()) {
      Refuse("unknown option " + arg);
    }
    if (known->second && i + 1 >= argc) {
      Refuse(arg + " needs a value");
    }
    args.Options[arg] = known->second ? argv[++i] : "";
  }
  return args;
}

std::optional<std::string> Option(const Arguments& args, const std::string& name) {
  const auto it = args.Options.find(name);
  return it == args.Options.end() ? std::nullopt : std::optional(it->second);
}

OutputFormat FormatOf(const Arguments& args) {
  const auto text = Option(args, "--format").value_or("table");
  const auto format = ParseOutputFormat(text);
  if (!format) {
    Refuse("--format takes table, csv or json");
  }
  return *format;
}

std::u16string Utf16(const std::string& text) { return QString::fromStdString(text).toStdU16String(); }

std::array<std::uint8_t, 6> MacOf(const std::string& text) {
  const auto bytes = ParseMacText(text);
  if (!bytes || bytes->size() != 6) {
    Refuse("not a MAC address: " + text);
  }
  std::array<std::uint8_t, 6> mac{};
  std::copy(bytes->begin(), bytes->end(), mac.begin());
  return mac;
}

std::string MacText(const std::array<std::uint8_t, 6>& mac) { return Utf8(FormatMac(mac)); }

std::vector<DeviceRow> AllRows(const DeviceTable& table) {
  std::vector<DeviceRow> rows;
  rows.reserve(static_cast<std::size_t>(table.DeviceCount()));
  for (int i = 0; i < table.DeviceCount(); ++i) {
    rows.push_back(MakeDeviceRow(i, table.Slot(i)));
  }
  return rows;
}

// The texts a command line or a plan row gives, over the record's current
// settings: what is not given stays.
NetworkSettingsText Overlay(NetworkSettingsText settings, std::optional<bool> dhcp, const std::string& ip,
                            const std::string& mask, const std::string& gateway, const std::string& pjlink) {
  if (dhcp) {
    settings.Dhcp = *dhcp;
  }
  for (auto [text, field] : {std::pair{&ip, &settings.Ip}, std::pair{&mask, &settings.Mask},
                             std::pair{&gateway, &settings.Gateway}, std::pair{&pjlink, &settings.PJLink}}) {
    if (!text->empty()) {
      *field = Utf16(*text);
    }
  }
  return settings;
}

int Find(const Arguments& args) {
  const OutputFormat format = FormatOf(args);
  CliSession session(Option(args, "--all-interfaces").has_value());
  session.Search();
  std::cout << RenderRows(AllRows(session.Devices()), format);
  return Ok;
}

int Set(const Arguments& args) {
  const OutputFormat format = FormatOf(args);
  if (args.Positional.size() != 1) {
    Refuse("set takes one MAC address (see set --help)");
  }
  const auto mac = MacOf(args.Positional[0]);
  const bool dhcp = Option(args, "--dhcp").has_value();
  const auto ip = Option(args, "--ip");
  const auto mask = Option(args, "--mask");
  const auto gateway = Option(args, "--gateway");
  if (dhcp == (ip || mask || gateway) || (!dhcp && !(ip && mask && gateway))) {
    Refuse("give either --dhcp or all of --ip, --mask and --gateway");
  }
  const std::string pjlink = Option(args, "--pjlink").value_or("");
  // Checked before anything is sent; an absent --pjlink keeps a valid address.
  const NetworkSettingsText given{dhcp, Utf16(ip.value_or("")), Utf16(mask.value_or("")), Utf16(gateway.value_or("")),
                                  pjlink.empty() ? u"0.0.0.0" : Utf16(pjlink)};
  if (const auto invalid = FirstInvalidField(given)) {
    Refuse(FieldWarning(*invalid));
  }

  CliSession session(Option(args, "--all-interfaces").has_value());
  session.Search();
  const auto slot = session.FindSlot(mac);
  if (!slot) {
    std::cerr << "controller " << MacText(mac) << " not found\n";
    return NotFound;
  }
  const NetworkSettingsText settings = Overlay(CurrentSettings(session.Devices().Slot(*slot)), dhcp, ip.value_or(""),
                                               mask.value_or(""), gateway.value_or(""), pjlink);
  if (!session.SetAndConfirm(*slot, settings)) {
    std::cerr << "no reply from " << MacText(mac) << "\n";
    return NoReply;
  }
  std::cout << RenderRows({MakeDeviceRow(*slot, session.Devices().Slot(*slot))}, format);
  return Ok;
}

std::string FieldName(SettingsField field) {
  switch (field) {
  case SettingsField::Ip:
    return "ip";
  case SettingsField::Mask:
    return "mask";
  case SettingsField::Gateway:
    return "gateway";
  case SettingsField::PJLink:
    break;
  }
  return "pjlink";
}

int Apply(const Arguments& args) {
  if (args.Positional.size() != 1) {
    Refuse("apply takes one plan file (see apply --help)");
  }
  std::ifstream file(args.Positional[0], std::ios::binary);
  if (!file) {
    Refuse("cannot read " + args.Positional[0]);
  }
  std::stringstream text;
  text << file.rdbuf();
  std::optional<PlanError> error;
  const std::vector<PlanRow> plan = ParsePlan(text.str(), error);
  if (error) {
    Refuse(args.Positional[0] + ":" + std::to_string(error->Line) + ": " + error->Message +
           "; the plan was refused and nothing was sent");
  }

  CliSession session(Option(args, "--all-interfaces").has_value());
  session.Search();
  bool allOk = true;
  for (const PlanRow& row : plan) {
    std::string result = "ok";
    if (const auto slot = session.FindSlot(row.Mac); !slot) {
      result = "not found";
    } else {
      const NetworkSettingsText settings =
          Overlay(CurrentSettings(session.Devices().Slot(*slot)), row.Dhcp, row.Ip, row.Mask, row.Gateway, row.PJLink);
      if (const auto invalid = FirstInvalidField(settings)) {
        result = "invalid " + FieldName(*invalid);
      } else if (!session.SetAndConfirm(*slot, settings)) {
        result = "no reply";
      }
    }
    allOk = allOk && result == "ok";
    std::cout << MacText(row.Mac) << " " << result << std::endl;
  }
  return allOk ? Ok : PlanIncomplete;
}

} // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const std::string command = argc > 1 ? argv[1] : "";
  const std::map<std::string, std::pair<int (*)(const Arguments&), const char*>> commands = {
      {"find", {Find, FindHelp}}, {"set", {Set, SetHelp}}, {"apply", {Apply, ApplyHelp}}};
  if (command == "--help" || command == "help") {
    std::cout << MainHelp << "\n" << ExitCodesHelp;
    return Ok;
  }
  const auto it = commands.find(command);
  if (it == commands.end()) {
    std::cerr << MainHelp;
    return BadInput;
  }
  const Arguments args = Parse(argc, argv);
  if (args.Options.count("--help") != 0) {
    std::cout << it->second.second << "\n" << ExitCodesHelp;
    return Ok;
  }
  try {
    return it->second.first(args);
  } catch (const std::exception& e) {
    std::cerr << "tessaro2-cli: " << e.what() << "\n";
    return Failed;
  }
}
