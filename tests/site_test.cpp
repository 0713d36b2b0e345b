// The site's files and rules, without a network: CSV and rows as written,
// plans as spreadsheets write them, the site check and the plan check.

#include "controller_store.h"
#include "csv.h"
#include "list_fields.h"
#include "network_settings.h"
#include "plan_columns.h"
#include "readdress.h"
#include "record_text.h"
#include "row_output.h"
#include "saved_list.h"
#include "site_check.h"
#include "site_file.h"
#include "site_fixtures.h"
#include "site_lists.h"
#include "site_plan.h"
#include "text_encoding.h"
#include "visible_text.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <vector>

using namespace tessaro;
using tessaro::test::ControllerRecord;
using tessaro::test::Header;
using tessaro::test::HeardAnywhere;

TEST(SiteOutput, CsvCellsAreQuotedAndGuardedAgainstFormulas) {
  EXPECT_EQ(CsvCell("plain"), "plain");
  EXPECT_EQ(CsvCell(" "), " ");
  EXPECT_EQ(CsvCell("a,b"), "\"a,b\"");
  EXPECT_EQ(CsvCell("say \"hi\""), "\"say \"\"hi\"\"\"");
  EXPECT_EQ(CsvCell("line\nbreak"), "\"line\nbreak\"");
  for (const char* formula : {"=1+1", "+1", "-1", "@SUM(A1)", "\t=1+1", "\r=1+1"}) {
    EXPECT_EQ(CsvCell(formula), "\"'" + std::string(formula) + "\"");
  }
}

TEST(SiteOutput, ControlCharactersBecomeVisibleEscapes) {
  const struct {
    std::string In, Out;
  } cases[] = {
      {"ZQ-DC810", "ZQ-DC810"},
      {"\x1b[2J\x1b[1A", R"(\x1b[2J\x1b[1A)"},
      {"\x1b]0;title\x07", R"(\x1b]0;title\x07)"},
      {std::string("a\0b", 3), R"(a\x00b)"},
      {"\t\r\n\x7f", R"(\x09\x0d\x0a\x7f)"},
      {"\u0080\u0085\u009b\u009f", R"(\x80\x85\x9b\x9f)"},
      {"\u00a0\u00e9 \u3042", "\u00a0\u00e9 \u3042"}, // printable from U+00A0 on
      {"\xc2", "\xc2"},                               // a cut sequence stays as it is
  };
  for (const auto& c : cases) {
    EXPECT_EQ(VisibleText(c.In), c.Out) << c.In;
  }
}

// A reply's information text cannot move the cursor, hide a row or split one,
// in the table or CSV; JSON escapes it already.
TEST(SiteOutput, HostileInformationTextCannotChangeOtherRows) {
  DiscoveryPacket honest = ControllerRecord(1, 0xC0A8000A);
  const std::string hall = "Hall";
  std::copy(hall.begin(), hall.end(), honest.begin() + InfoOffset);
  DiscoveryPacket hostile = ControllerRecord(2, 0xC0A8000B);
  const std::string attack = "\x1b[1A\x1b[2K\r\nX\x07\x9b"; // one byte per character, as sent
  std::copy(attack.begin(), attack.end(), hostile.begin() + InfoOffset);
  const std::vector<NumberedRecord> rows{{0, honest}, {1, hostile}};
  for (const OutputFormat format : {OutputFormat::Table, OutputFormat::Csv}) {
    const std::string out = RenderRows(rows, format);
    const std::string lineEnd = format == OutputFormat::Csv ? "\r\n" : "\n";
    std::string rest = out;
    int lines = 0;
    for (std::size_t end; (end = rest.find(lineEnd)) != std::string::npos; rest.erase(0, end + lineEnd.size())) {
      const std::string line = rest.substr(0, end);
      EXPECT_EQ(VisibleText(line), line) << "a control character in " << line;
      ++lines;
    }
    EXPECT_EQ(lines, 3) << out;
    EXPECT_TRUE(rest.empty()) << out;
    EXPECT_NE(out.find("\\x1b[1A\\x1b[2K\\x0d\\x0aX\\x07\\x9b"), std::string::npos) << out;
  }
  const std::string json = RenderRows(rows, OutputFormat::Json);
  EXPECT_NE(json.find(R"(\u001b[1A\u001b[2K\r\nX\u0007\u009b")"), std::string::npos) << json;
  for (std::size_t start = 0, end; (end = json.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = json.substr(start, end - start);
    EXPECT_EQ(VisibleText(line), line) << "a control character left in the JSON";
  }
}

TEST(SitePlan, ParsesRowsAndRefusesBadPlansWhole) {
  const auto plan = ParsePlan("\xEF\xBB\xBFmac,mode,ip,mask,gateway,pjlink\r\n"
                              "# first floor\n"
                              "02-5A-51-00-00-01,static,10.0.0.1,255.0.0.0,10.0.0.254,\n"
                              "\n"
                              "02:5a:51:00:00:02,dhcp,,,,\"10.0.0.99\"\n"
                              "02-5A-51-00-00-03,,,,,\n");
  ASSERT_FALSE(plan.Error) << plan.Error->Message;
  const std::vector<PlanRow>& rows = plan.Value;
  ASSERT_EQ(rows.size(), 3U);
  EXPECT_EQ(rows[0].Line, 3);
  EXPECT_EQ(rows[0].Dhcp, false);
  EXPECT_EQ(rows[1].Mac[5], 2);
  EXPECT_EQ(rows[1].PJLink, "10.0.0.99");
  EXPECT_FALSE(rows[2].Dhcp.has_value());

  struct Bad {
    const char* plan;
    int line;
    const char* message;
  };
  for (const Bad& bad : {
           Bad{"02-5A-51-00-00-01,static,10.0.0.1,,,\n02-5A-51-00-00-01,dhcp,,,,\n", 2,
               "02-5A-51-00-00-01 is already planned on line 1"},
           Bad{"02-5A-51-00-00-01,static,10.0.0.1,,\n", 1, "expected 6 cells"},
           Bad{"# x\n02-5A-51-00-00,static,,,,\n", 2, "not a MAC address"},
           Bad{"02-5A-51-00-00-01,auto,,,,\n", 1, "mode must be"},
           Bad{"02-5A-51-00-00-01,static,\"10.0.0.1,,,\n", 1, "a quote is not closed"},
           Bad{"02-5A-51-00-00-01,,,,,\n02-5A-51-00-00-02,static,192.168.001.010,,,\n", 2,
               R"(ip "192.168.001.010": is not an IPv4 address: "001" starts with a zero)"},
           Bad{"02-5A-51-00-00-01,,,,10.1,\n", 1,
               "gateway \"10.1\": is not an IPv4 address: four numbers of 0 to 255 separated by dots"},
           Bad{"02-5A-51-00-00-01,,,,,10.0.0.256\n", 1,
               R"(pjlink "10.0.0.256": is not an IPv4 address: "256" is above 255)"},
           Bad{"02-5A-51-00-00-01,,10.0.0.1a,,,\n", 1,
               R"(ip "10.0.0.1a": is not an IPv4 address: "1a" is not a number)"},
           Bad{"mac,mode,ip,mask,gateway,pjlink\n\xEF\xBB\xBF"
               "02-5A-51-00-00-01,,,,,\n",
               2, "not a MAC address"},
       }) {
    const auto read = ParsePlan(bad.plan);
    EXPECT_TRUE(read.Value.empty()) << bad.plan;
    const std::optional<ReadError>& refused = read.Error;
    ASSERT_TRUE(refused) << bad.plan;
    EXPECT_EQ(refused->Line, bad.line) << bad.plan;
    EXPECT_NE(refused->Message.find(bad.message), std::string::npos) << refused->Message;
  }
}

// Plans as spreadsheets save them: columns named in any order and case, with
// spaces, "-" and "_", other columns beside them, comma, semicolon or tab,
// quotes, spaces around cells, empty rows below, any line end, a MAC in any
// common form, UTF-16, and the PC's code page where the plan's own cells are
// ASCII.
TEST(SitePlan, ReadsWhatSpreadsheetsWriteAndRefusesWhatItCannotName) {
  struct Case {
    std::string plan;
    const char* ip;     // of the first row, when read
    const char* pjlink; // of the first row, when read
    int line;           // of the refusal
    const char* message;
  };
  const std::string mac = "02-5A-51-00-00-01";
  const Case cases[] = {
      {"mac,mode,pjlink,mask,gateway,ip\n" + mac + ",static,10.0.0.99,255.0.0.0,10.0.0.254,10.0.0.1\n", "10.0.0.1",
       "10.0.0.99", 0, ""},
      {"PJLink, IP ,MAC\r\n10.0.0.99,10.0.0.1," + mac + "\r\n", "10.0.0.1", "10.0.0.99", 0, ""},
      {"MAC;pjlink-ip\n" + mac + ";10.0.0.99\n", "", "10.0.0.99", 0, ""},
      {"mac;mode;ip;mask;gateway;pjlink\r" + mac + ";static;10.0.0.1;255.0.0.0;10.0.0.254;10.0.0.99\r", "10.0.0.1",
       "10.0.0.99", 0, ""},
      {"\"mac\"\t\"ip\"\n\"" + mac + "\"\t10.0.0.1\n", "10.0.0.1", "", 0, ""},
      {mac + ";static;10.0.0.1;255.0.0.0;10.0.0.254;\n", "10.0.0.1", "", 0, ""},
      {"Room,MAC Address,IP Address,Notes\nB-204 , " + mac + " ,10.0.0.1 ,by the window\n,,,\n , ,,\n", "10.0.0.1", "",
       0, ""},
      {"mac,Mode,ip,Subnet_Mask,gate-way\n025a51000001,Static,10.0.0.1,255.0.0.0,10.0.0.254\n", "10.0.0.1", "", 0, ""},
      {"mac,mode,ip\n025A.5100.0001,STATIC,10.0.0.1\n", "10.0.0.1", "", 0, ""},
      {AsciiOfOtherEncoding("mac;ip;Salle\n" + mac + ";10.0.0.1;R\xE9union\n"), "10.0.0.1", "", 0, ""},
      {AsciiOfOtherEncoding("mac,ip,部屋\n" + mac + ",10.0.0.1,\x89\xEF\x8B\x63\x8E\xBA\n"), "10.0.0.1", "", 0, ""},
      {AsciiOfOtherEncoding("mac,ip\n" + mac + ",10.0.0.1\xA0\n"), nullptr, nullptr, 2,
       "ip \"10.0.0.1\xEF\xBF\xBD\": not plain ASCII, and the file is not UTF-8 text"},
      {"mac,ip,IP Address\n", nullptr, nullptr, 1, R"(columns "ip" and "IP Address" both name the plan's ip column)"},
      {"ip,mask\n", nullptr, nullptr, 1, "no column \"mac\" in the header row"},
      {"mac,mode\n" + mac + ",auto\n", nullptr, nullptr, 2, "mode must be dhcp, static or empty"},
      {std::string(Header), nullptr, nullptr, 1, "the list has no controllers"},
      {"mac,ip\n" + mac + ",10.0.0.1,\n", nullptr, nullptr, 2, "expected 2 cells (mac,ip), found 3"},
      {"Room;MAC Address;IP\nB1;" + mac + "\n", nullptr, nullptr, 2, "expected 3 cells (Room,MAC Address,IP), found 2"},
      {"mac,mode,ip,mask,gateway,pjlink\r\n# none yet\r\n", nullptr, nullptr, 2, "the plan has no rows"},
      // A saved list: its header in quotes, its rows whole.
      {"\"No\",\"MAC Address\",\"IP Address\",\"Subnet Mask\",\"Gateway\",\"DHCP\",\"PJLink IP Address\","
       "\"Information\"\r\n1," +
           mac + ",10.0.0.1,255.0.0.0,10.0.0.254, ,10.0.0.99,\"'=1+1\"\r\n",
       "10.0.0.1", "10.0.0.99", 0, ""},
      {"No,MAC Address,IP Address,Subnet Mask,Gateway,DHCP,PJLink IP Address,Information\r\n1," + mac +
           ",10.0.0.1,255.0.0.0\r\n",
       nullptr, nullptr, 2, "expected 8 cells as the header row has, found 4"},
      // A saved list's blank cell keeps the controller's value, as a plan's
      // does; 0.0.0.0 is what clears it.
      {"No,MAC Address,IP Address,Subnet Mask,Gateway,DHCP,PJLink IP Address,Information\r\n1," + mac +
           ",10.0.0.1,255.0.0.0,, ,,x\r\n",
       "10.0.0.1", "", 0, ""},
      {"No,MAC Address,IP Address,Subnet Mask,Gateway,DHCP,PJLink IP Address,Information\r\n1," + mac +
           ",,255.0.0.0,, ,0.0.0.0,x\r\n",
       "", "0.0.0.0", 0, ""},
      {"No,MAC Address,IP Address,Mask,Gateway,DHCP,PJLink IP Address\r\n", nullptr, nullptr, 1,
       "column \"Mask\" in a saved list"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plan);
    const auto [rows, error, more] = ParsePlan(c.plan);
    if (c.ip == nullptr) {
      ASSERT_TRUE(error);
      EXPECT_EQ(error->Line, c.line);
      EXPECT_NE(error->Message.find(c.message), std::string::npos) << error->Message;
      continue;
    }
    ASSERT_FALSE(error) << error->Message;
    ASSERT_EQ(rows.size(), 1U);
    EXPECT_EQ(rows[0].Mac[5], 1);
    EXPECT_EQ(rows[0].Ip, c.ip);
    EXPECT_EQ(rows[0].PJLink, c.pjlink);
  }
  // The columns left out are named, once each, for the command to say so.
  std::vector<std::string> ignored;
  EXPECT_EQ(ParsePlan("Room,mac,ip,Notes,\nA," + mac + ",10.0.0.1,,\n", &ignored).Value.size(), 1U);
  EXPECT_EQ(ignored, (std::vector<std::string>{"Room", "Notes"}));

  // UTF-16 with its byte-order mark, either order; bytes that are no text
  // are refused with their line.
  int badLine = 0;
  const std::string utf8 = "mac,ip\r\n" + mac + ",10.0.0.1\r\n";
  std::string little = "\xFF\xFE";
  std::string big = "\xFE\xFF";
  for (const char c : utf8) {
    little += std::string{c, '\0'};
    big += std::string{'\0', c};
  }
  EXPECT_EQ(DecodeText(little, badLine), utf8);
  EXPECT_EQ(DecodeText(big, badLine), utf8);
  EXPECT_EQ(DecodeText("\xEF\xBB\xBF" + utf8, badLine), utf8);
  EXPECT_EQ(DecodeText("mac,ip\n" + mac + ",10.0.0.1\xFF\n", badLine), std::nullopt);
  EXPECT_EQ(badLine, 2);
  EXPECT_EQ(DecodeText(little + "\xFF", badLine), std::nullopt);
  EXPECT_EQ(DecodeText(little.substr(2), badLine), std::nullopt) << "UTF-16 without its byte-order mark";
}

// Against what a search found: every row's settings and every IP address the
// plan ends with.
// The site check on records, one small site per case: each finding's kind and
// MACs, and whether it is only information.
TEST(SitePlan, SiteCheckNamesEachFindingWithItsControllers) {
  const auto at = [](std::uint8_t last, NetworkSettings settings) {
    return ReportedRecord(std::array<std::uint8_t, MacSize>{2, 0, 0, 0, 0, last}, settings);
  };
  constexpr std::uint32_t Mask24 = 0xFFFFFF00;
  struct Case {
    const char* what;
    std::vector<DiscoveryPacket> site;
    std::vector<std::string> findings; // "kind MAC MAC (information)"
  };
  const std::vector<Case> cases = {
      {"clean", {at(1, {false, 0xC0A8000A, Mask24, 0xC0A80001, 0xC0A80064})}, {}},
      {"one IP twice, a third apart",
       {at(1, {false, 0xC0A8000A, Mask24, 0, 0}), at(2, {false, 0xC0A8000B, Mask24, 0, 0}),
        at(3, {false, 0xC0A8000A, Mask24, 0, 0})},
       {"same-ip 02-00-00-00-00-01 02-00-00-00-00-03"}},
      {"an IP that is another's projector, DHCP included",
       {at(1, {true, 0xC0A80064, Mask24, 0, 0}), at(2, {false, 0xC0A8000B, Mask24, 0, 0xC0A80064})},
       {"ip-is-projector 02-00-00-00-00-01 02-00-00-00-00-02", "dhcp 02-00-00-00-00-01 (information)"}},
      {"one projector for two: a switcher",
       {at(1, {false, 0xC0A8000A, Mask24, 0, 0xC0A80064}), at(2, {false, 0xC0A8000B, Mask24, 0, 0xC0A80064})},
       {"same-projector 02-00-00-00-00-01 02-00-00-00-00-02 (information)"}},
      {"a gateway outside, a broadcast IP",
       {at(1, {false, 0xC0A8000A, Mask24, 0x0A000001, 0}), at(2, {false, 0xC0A800FF, Mask24, 0, 0})},
       {"gateway 02-00-00-00-00-01", "network-or-broadcast 02-00-00-00-00-02"}},
      {"a mask with a gap: nothing else to hold to",
       {at(1, {false, 0xC0A800FF, 0xFF00FF00, 0x0A000001, 0})},
       {"mask 02-00-00-00-00-01"}},
      {"a DHCP lease is not the controller's to fix",
       {at(1, {true, 0xC0A800FF, Mask24, 0x0A000001, 0})},
       {"dhcp 02-00-00-00-00-01 (information)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> seen;
    for (const Finding& finding : CheckSite(HeardAnywhere(c.site))) {
      std::string line = finding.Kind;
      for (const std::string& mac : finding.Macs) {
        line += " " + mac;
      }
      seen.push_back(line + (finding.Information ? " (information)" : ""));
    }
    EXPECT_EQ(seen, c.findings);
  }
}

// The site check looks addresses up and groups by address: one finding for
// each address where comparing every controller with every other finds one
// whose IP is another's projector address, naming each controller once (up
// to MacsNamed), those that hold it as IP, then those that only drive a
// projector at it, and counting the rest; on random sites whose addresses
// often meet.
TEST(SitePlan, SiteCheckGroupsByAddressWhatComparingEveryPairFinds) {
  std::mt19937 random(20261216);
  for (int site = 0; site < 200; ++site) {
    SCOPED_TRACE("site " + std::to_string(site));
    std::vector<DiscoveryPacket> records;
    const int size = 1 + static_cast<int>(random() % 40);
    for (int i = 0; i < size; ++i) {
      // Four addresses and "none" for each field, so that they meet often.
      const auto address = [&]() -> std::uint32_t { return random() % 5 == 0 ? 0U : 0xC0A80001U + random() % 4; };
      const NetworkSettings settings{random() % 4 == 0, address(), 0xFFFFFF00, address(), address()};
      records.push_back(ReportedRecord(std::array<std::uint8_t, MacSize>{2, 0, 0, 0, static_cast<std::uint8_t>(i >> 8),
                                                                         static_cast<std::uint8_t>(i)},
                                       settings));
    }
    std::set<std::uint32_t> paired;
    for (const DiscoveryPacket& controller : records) {
      for (const DiscoveryPacket& other : records) {
        const std::uint32_t ip = ReadNetworkSettings(controller).Ip;
        if (&other != &controller && ip != 0 && ReadNetworkSettings(other).PJLink == ip) {
          paired.insert(ip);
        }
      }
    }
    // Per address that comparing every pair finds: the controllers holding
    // it as IP, and all involved.
    struct Involved {
      std::set<std::string> Holding;
      std::set<std::string> All;
    };
    std::vector<Involved> expected;
    for (const std::uint32_t address : paired) {
      Involved involved;
      for (const DiscoveryPacket& record : records) {
        const NetworkSettings settings = ReadNetworkSettings(record);
        if (settings.Ip == address) {
          involved.Holding.insert(MacText(record));
        }
        if (settings.Ip == address || settings.PJLink == address) {
          involved.All.insert(MacText(record));
        }
      }
      expected.push_back(involved);
    }
    std::size_t findings = 0;
    for (const Finding& finding : CheckSite(HeardAnywhere(records))) {
      if (finding.Kind != "ip-is-projector") {
        continue;
      }
      ++findings;
      const std::set<std::string> named(finding.Macs.begin(), finding.Macs.end());
      EXPECT_EQ(named.size(), finding.Macs.size()) << "each controller once";
      EXPECT_LE(named.size(), MacsNamed);
      const auto match = std::ranges::find_if(expected, [&](const Involved& involved) {
        return std::ranges::includes(involved.All, named) && named.size() + finding.MoreMacs == involved.All.size();
      });
      ASSERT_NE(match, expected.end()) << finding.Detail;
      // Both sides named, where there are two.
      const auto holding = [&](const std::string& mac) { return match->Holding.count(mac) > 0; };
      EXPECT_TRUE(std::ranges::any_of(named, holding));
      if (match->All.size() > match->Holding.size()) {
        EXPECT_FALSE(std::ranges::all_of(named, holding)) << finding.Detail;
      }
    }
    EXPECT_EQ(findings, paired.size());
  }
}

// A flood of replies from new MACs: the store keeps the first
// MaxControllersKept and only counts the rest, while the controllers it keeps
// still take their later replies and show two devices behind one MAC.
TEST(SitePlan, CheckHoldsTheWholePlanAgainstTheControllersFound) {
  const std::vector<FoundController> found =
      HeardAnywhere({ControllerRecord(1, 0xC0A8000A), ControllerRecord(2, 0xC0A8000B),
                     ControllerRecord(3, 0xC0A8000C, true), ControllerRecord(4, 0xC0A8000D)});
  struct Case {
    const char* plan;
    std::optional<std::size_t> row; // the refused row, none when accepted
    SettingsField field;
    const char* text;
  };
  const Case cases[] = {
      // Rows of controllers that keep their mode and IP address.
      {"02-00-00-00-00-01,,,,,192.168.0.90\n02-00-00-00-00-02,static,,,,\n", std::nullopt, SettingsField::Ip, ""},
      // Controllers that trade addresses, two or more in a ring: one would
      // take an address while another still holds it.
      {"02-00-00-00-00-01,,192.168.0.11,,,\n02-00-00-00-00-02,,192.168.0.10,,,\n", 0, SettingsField::Ip,
       "ip \"192.168.0.11\": is held now by the controller of another row, and the rows on lines 1, 2 each take an "
       "address another of them holds (a swap): one would have to take it while it is still held. Do it in two "
       "plans: first move one of them to a free address, then the others"},
      {"02-00-00-00-00-02,,192.168.0.13,,,\n02-00-00-00-00-01,,192.168.0.11,,,\n02-00-00-00-00-04,,192.168.0.10,,,\n",
       0, SettingsField::Ip,
       "ip \"192.168.0.13\": is held now by the controller of another row, and the rows on lines 1, 2, 3 each take an "
       "address another of them holds (a swap): one would have to take it while it is still held. Do it in two "
       "plans: first move one of them to a free address, then the others"},
      // A controller not found takes part with the address it names.
      {"02-00-00-00-00-09,static,192.168.0.50,255.255.255.0,192.168.0.1,\n"
       "02-00-00-00-00-01,,192.168.0.50,,,\n",
       1, SettingsField::Ip, "ip \"192.168.0.50\": is also the IP address planned on line 1"},
      {"02-00-00-00-00-01,,192.168.0.50,,,\n02-00-00-00-00-08,static,192.168.0.50,,,\n", 1, SettingsField::Ip,
       "ip \"192.168.0.50\": is also the IP address planned on line 1"},
      {"02-00-00-00-00-01,,192.168.0.50,,,\n02-00-00-00-00-02,,192.168.0.50,,,\n", 1, SettingsField::Ip,
       "ip \"192.168.0.50\": is also the IP address planned on line 1"},
      {"02-00-00-00-00-01,,192.168.0.11,,,\n", 0, SettingsField::Ip,
       "ip \"192.168.0.11\": is the IP address of controller 02-00-00-00-00-02, which is left as it is"},
      {"02-00-00-00-00-01,,192.168.0.12,,,\n", 0, SettingsField::Ip,
       "ip \"192.168.0.12\": is the IP address of controller 02-00-00-00-00-03, which is left as it is"},
      {"02-00-00-00-00-02,,192.168.0.77,,,\n02-00-00-00-00-01,,,,,\n02-00-00-00-00-04,static,192.168.0.10,,,\n", 2,
       SettingsField::Ip, "ip \"192.168.0.10\": is also the IP address planned on line 2"},
      {"02-00-00-00-00-03,,192.168.0.40,,,\n", 0, SettingsField::Ip,
       "ip \"192.168.0.40\": is given, but with DHCP the controller would not use it (it reports "
       "192.168.0.12); make the row static to give it this address"},
      // The address a DHCP controller reports, given again, changes nothing.
      {"02-00-00-00-00-03,dhcp,192.168.0.12,,,\n", std::nullopt, SettingsField::Ip, ""},
      {"02-00-00-00-00-01,dhcp,,255.255.0.0,,\n", 0, SettingsField::Mask,
       "mask \"255.255.0.0\": is given, but with DHCP the controller would not use it (it reports "
       "255.255.255.0); make the row static to give it this address"},
      {"02-00-00-00-00-01,,10.0.0.5,,,\n", 0, SettingsField::Gateway,
       "gateway \"192.168.0.1\" (the controller's current value): is outside the subnet 10.0.0.0/24 of the IP "
       "address 10.0.0.5"},
      {"02-00-00-00-00-03,static,,,,\n02-00-00-00-00-01,,192.168.0.0,,,\n", 1, SettingsField::Ip,
       "ip \"192.168.0.0\": is the network address of the subnet 192.168.0.0/24"},
      {"02-00-00-00-00-04,,,,,224.0.0.1\n", 0, SettingsField::PJLink,
       "pjlink \"224.0.0.1\": is a multicast or reserved address (224.0.0.0 and above), which is no host's address"},
      {"02-00-00-00-00-01,,,255.255.255.255,0.0.0.0,\n", 0, SettingsField::Mask,
       "mask \"255.255.255.255\": leaves no room for any host in the subnet"},
      {"02-00-00-00-00-01,,,,,192.168.0.10\n", 0, SettingsField::PJLink,
       "pjlink \"192.168.0.10\": is the controller's own IP address"},
      {"02-00-00-00-00-01,,,,,0.0.0.9\n", 0, SettingsField::PJLink,
       "pjlink \"0.0.0.9\": is in 0.0.0.0/8, which is no host's address"},
      // Clashes with the other controllers as the plan leaves them.
      {"02-00-00-00-00-01,,192.168.0.1,,0.0.0.0,\n", 0, SettingsField::Ip,
       "ip \"192.168.0.1\": is the gateway of controller 02-00-00-00-00-02"},
      {"02-00-00-00-00-01,,192.168.0.100,,,0.0.0.0\n", 0, SettingsField::Ip,
       "ip \"192.168.0.100\": is the PJLink address of controller 02-00-00-00-00-02"},
      {"02-00-00-00-00-01,,,,,192.168.0.11\n", 0, SettingsField::PJLink,
       "pjlink \"192.168.0.11\": is the IP address of controller 02-00-00-00-00-02"},
      {"02-00-00-00-00-02,,192.168.0.60,,,\n02-00-00-00-00-01,,,,,192.168.0.11\n", std::nullopt, SettingsField::Ip, ""},
      {"02-00-00-00-00-03,dhcp,,,,\n02-00-00-00-00-01,,192.168.0.12,,,\n", 1, SettingsField::Ip,
       "ip \"192.168.0.12\": is the IP address of controller 02-00-00-00-00-03"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plan);
    const auto [rows, error, more] = ParsePlan(c.plan);
    ASSERT_FALSE(error);
    const PlanCheck check = CheckPlan(rows, found);
    if (!c.row) {
      EXPECT_TRUE(check.Refusals.empty())
          << RefusalText(check.Refusals.front(), FieldName(check.Refusals.front().Field));
      EXPECT_EQ(check.Changes.size(), rows.size());
      continue;
    }
    ASSERT_EQ(check.Refusals.size(), 1U);
    const PlanRefusal& refusal = check.Refusals.front();
    EXPECT_EQ(refusal.Row, *c.row);
    EXPECT_EQ(refusal.Field, c.field);
    EXPECT_EQ(RefusalText(refusal, FieldName(refusal.Field)), c.text);
    EXPECT_TRUE(check.Changes.empty());
  }

  // A chain: each row waits for the row whose controller holds its new IP.
  const std::vector<PlanRow> chain = ParsePlan("02-00-00-00-00-01,,192.168.0.11,,,\n02-00-00-00-00-02,,192.168.0.13,,,"
                                               "\n02-00-00-00-00-04,,192.168.0.50,,,\n")
                                         .Value;
  const PlanCheck check = CheckPlan(chain, found);
  ASSERT_TRUE(check.Refusals.empty());
  EXPECT_EQ(check.HeldBy, (std::vector<std::vector<std::size_t>>{{1}, {2}, {}}));
}

// Every header cell that names a setting is one of the plan's columns or
// refused naming what it could mean; only a cell that names no setting,
// something else of it or what is there now is passed over, and named.
// English and Japanese, full-width and half-width forms included.
TEST(SitePlan, EveryHeaderCellThatNamesASettingIsTakenOrRefused) {
  const std::string mac = "02-5A-51-00-00-01";
  // The value each column's cell holds in the case's row, and where the row
  // keeps it.
  const std::map<std::string, std::string> values = {
      {"mode", "dhcp"}, {"ip", "10.0.0.1"}, {"mask", "255.0.0.0"}, {"gateway", "10.0.0.254"}, {"pjlink", "10.0.0.99"}};
  const auto kept = [](const PlanRow& row) {
    return std::map<std::string, std::string>{{"mode", row.Dhcp ? std::string(ModeWord(*row.Dhcp)) : ""},
                                              {"ip", row.Ip},
                                              {"mask", row.Mask},
                                              {"gateway", row.Gateway},
                                              {"pjlink", row.PJLink}};
  };
  enum Outcome { Taken, Refused, Ignored };
  struct Case {
    const char* cell;
    Outcome outcome;
    const char* what; // Taken: the column; Refused: what the refusal says after the cell
  };
  const Case cases[] = {
      {"mac", Taken, "mac"},
      {"MAC Address", Taken, "mac"},
      {"Physical Address", Taken, "mac"},
      {"MACアドレス", Taken, "mac"},
      {"ＭＡＣアドレス", Taken, "mac"},
      {"物理アドレス", Taken, "mac"},
      {"Mode", Taken, "mode"},
      {"IP Mode", Taken, "mode"},
      {"モード", Taken, "mode"},
      {"ip", Taken, "ip"},
      {"IP Address", Taken, "ip"},
      {"ip_address", Taken, "ip"},
      {"New IP", Taken, "ip"},
      {"New IP Address", Taken, "ip"},
      {"IP Address (new)", Taken, "ip"},
      {"IP (new)", Taken, "ip"},
      {"IPv4", Taken, "ip"},
      {"IPv4 Address", Taken, "ip"},
      {"Static IP", Taken, "ip"},
      {"Static IP Address", Taken, "ip"},
      {"IPアドレス", Taken, "ip"},
      {"ＩＰアドレス", Taken, "ip"},
      {"IPアドレス（新）", Taken, "ip"},
      {"新IP", Taken, "ip"},
      {"新IPアドレス", Taken, "ip"},
      {"新しいIPアドレス", Taken, "ip"},
      {"変更後のIPアドレス", Taken, "ip"},
      {"固定IP", Taken, "ip"},
      {"固定IPアドレス", Taken, "ip"},
      {"mask", Taken, "mask"},
      {"Subnet_Mask", Taken, "mask"},
      {"Subnet", Taken, "mask"},
      {"Netmask", Taken, "mask"},
      {"New Mask", Taken, "mask"},
      {"New Subnet Mask", Taken, "mask"},
      {"Subnet Mask (new)", Taken, "mask"},
      {"サブネットマスク", Taken, "mask"},
      {"ｻﾌﾞﾈｯﾄﾏｽｸ", Taken, "mask"},
      {"サブネット", Taken, "mask"},
      {"マスク", Taken, "mask"},
      {"新しいサブネットマスク", Taken, "mask"},
      {"Gateway", Taken, "gateway"},
      {"Ｇａｔｅｗａｙ", Taken, "gateway"},
      {"GW", Taken, "gateway"},
      {"Default Gateway", Taken, "gateway"},
      {"Default GW", Taken, "gateway"},
      {"New Gateway", Taken, "gateway"},
      {"Gateway (new)", Taken, "gateway"},
      {"Gateway IP", Taken, "gateway"},
      {"Gateway Address", Taken, "gateway"},
      {"GW IP", Taken, "gateway"},
      {"Router", Taken, "gateway"},
      {"ゲートウェイ", Taken, "gateway"},
      {"デフォルトゲートウェイ", Taken, "gateway"},
      {"デフォルト　ゲートウェイ", Taken, "gateway"},
      {"既定のゲートウェイ", Taken, "gateway"},
      {"ゲートウェイアドレス", Taken, "gateway"},
      {"新しいゲートウェイ", Taken, "gateway"},
      {"ルーター", Taken, "gateway"},
      {"pjlink-ip", Taken, "pjlink"},
      {"PJLink IP Address", Taken, "pjlink"},
      {"PJLink IP", Taken, "pjlink"},
      {"PJLink Address", Taken, "pjlink"},
      {"Projector", Taken, "pjlink"},
      {"Projector IP", Taken, "pjlink"},
      {"Projector Address", Taken, "pjlink"},
      {"Projector IP Address", Taken, "pjlink"},
      {"IP Address(VP)", Taken, "pjlink"},
      {"VP IP", Taken, "pjlink"},
      {"PJ IP", Taken, "pjlink"},
      {"New PJLink", Taken, "pjlink"},
      {"New PJLink IP", Taken, "pjlink"},
      {"プロジェクター", Taken, "pjlink"},
      {"プロジェクターIP", Taken, "pjlink"},
      {"プロジェクターIPアドレス", Taken, "pjlink"},
      {"プロジェクターアドレス", Taken, "pjlink"},
      {"PJLink IPアドレス", Taken, "pjlink"},
      {"PJLinkのIPアドレス", Taken, "pjlink"},
      {"IPアドレス(VP)", Taken, "pjlink"},
      {"dhcp", Refused, "(did you mean mode, which holds dhcp or static?)"},
      {"DHCP Mode", Refused, "(did you mean mode, which holds dhcp or static?)"},
      {"Gatway", Refused, "(did you mean gateway?)"},
      {"Router Address 2", Refused, "(did you mean gateway?)"},
      {"IP2", Refused, "(did you mean ip?)"},
      {"IP Adress", Refused, "(did you mean ip?)"},
      {"IPアドレス２", Refused, "(did you mean ip?)"},
      {"Subnet Mask 2", Refused, "(did you mean mask?)"},
      {"Projecter", Refused, "(did you mean pjlink?)"},
      {"VP", Refused, "(did you mean pjlink?)"},
      {"プロジェクター2", Refused, "(did you mean pjlink?)"},
      {"MAC Adress", Refused, "(did you mean mac?)"},
      {"Address", Refused, "(it could mean ip, gateway or pjlink)"},
      {"アドレス", Refused, "(it could mean ip, gateway or pjlink)"},
      {"Gateway or Projector", Refused, "(it could mean gateway or pjlink)"},
      {"Room", Ignored, nullptr},
      {"部屋", Ignored, nullptr},
      {"Name", Ignored, nullptr},
      {"Notes", Ignored, nullptr},
      {"備考", Ignored, nullptr},
      {"Location", Ignored, nullptr},
      {"Information", Ignored, nullptr},
      {"Code", Ignored, nullptr}, // no "mode" one letter off
      {"Model", Ignored, nullptr},
      {"ID", Ignored, nullptr},
      {"Old IP", Ignored, nullptr},
      {"Current IP", Ignored, nullptr},
      {"Original IP", Ignored, nullptr},
      {"Gateway (old)", Ignored, nullptr},
      {"現在のIPアドレス", Ignored, nullptr},
      {"旧IP", Ignored, nullptr},
      {"変更前のゲートウェイ", Ignored, nullptr},
      {"Projector name", Ignored, nullptr},
      {"PJLink password", Ignored, nullptr},
      {"プロジェクター名", Ignored, nullptr},
  };
  // A header and one row for the controller.
  const auto plan = [&mac](std::string header, std::string_view row) {
    header += '\n';
    header += mac;
    header += row;
    header += '\n';
    return header;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell);
    const std::string cell = c.cell;
    std::vector<std::string> ignored;
    if (c.outcome == Taken && std::string(c.what) == "mac") {
      const auto read = ParsePlan(plan(cell + ",ip", ",10.0.0.1"), &ignored);
      ASSERT_FALSE(read.Error) << read.Error->Message;
      EXPECT_EQ(read.Value.front().Mac, (MacAddress{0x02, 0x5A, 0x51, 0x00, 0x00, 0x01}));
      EXPECT_EQ(read.Value.front().Ip, "10.0.0.1");
      continue;
    }
    if (c.outcome == Taken) {
      const auto read = ParsePlan(plan("mac," + cell, "," + values.at(c.what)), &ignored);
      ASSERT_FALSE(read.Error) << read.Error->Message;
      std::map<std::string, std::string> expected = {
          {"mode", ""}, {"ip", ""}, {"mask", ""}, {"gateway", ""}, {"pjlink", ""}};
      expected[c.what] = values.at(c.what);
      EXPECT_EQ(kept(read.Value.front()), expected);
      EXPECT_TRUE(ignored.empty());
      continue;
    }
    const auto read = ParsePlan(plan("mac,ip," + cell, ",10.0.0.1,x"), &ignored);
    if (c.outcome == Refused) {
      ASSERT_TRUE(read.Error);
      EXPECT_EQ(read.Error->Line, 1);
      EXPECT_NE(read.Error->Message.find(Quoted(cell) + " " + c.what), std::string::npos) << read.Error->Message;
      EXPECT_NE(read.Error->Message.find("the columns are mac (required), mode, ip"), std::string::npos);
      continue;
    }
    ASSERT_FALSE(read.Error) << read.Error->Message;
    EXPECT_EQ(read.Value.front().Ip, "10.0.0.1");
    EXPECT_EQ(ignored, std::vector<std::string>{cell});
  }
}

// Each other name of the field table is its own column's, whatever it is
// compared with.
TEST(SitePlan, EveryOtherNameOfAColumnIsTakenAsThatColumn) {
  for (const ListFieldNames& field : ListFields) {
    for (const std::string_view alias : field.Aliases) {
      SCOPED_TRACE(alias);
      const HeaderCell cell = ReadHeaderCell(std::string(alias));
      EXPECT_EQ(cell.Is, HeaderCell::Outcome::Taken);
      EXPECT_EQ(cell.Fields, std::vector<ListField>{field.Field});
    }
  }
}

// docs/cli.md and apply's help list every name and word of the field table:
// the help is made from it, the page is held to it here.
TEST(SitePlan, TheCommandLinePageListsEveryColumnNameAndWord) {
  QFile page(QStringLiteral(TESSARO_CLI_DOCS));
  ASSERT_TRUE(page.open(QIODevice::ReadOnly));
  const std::string text = page.readAll().toStdString();
  const std::string help = PlanAliasLines(78) + PlanWordLines(78);
  for (const ListField field : PlanOrder) {
    // Appended: GCC 12 at -O3 (the Windows build) warns falsely (-Wrestrict)
    // on a literal + a string.
    std::string row = "| `";
    row.append(NamesOf(field).PlanColumn).append("` |");
    for (const std::string_view alias : NamesOf(field).Aliases) {
      row += std::string(row.ends_with('|') ? " `" : ", `") + std::string(alias) + "`";
      EXPECT_NE(help.find(alias), std::string::npos) << alias;
    }
    EXPECT_NE(text.find(row + " |\n"), std::string::npos) << row;
    for (const std::string_view word : NamesOf(field).Words) {
      std::string quoted = "`";
      quoted.append(word).append("`");
      EXPECT_NE(text.find(quoted), std::string::npos) << word;
      EXPECT_NE(help.find(word), std::string::npos) << word;
    }
  }
}

// A plan headed in Japanese reads alike from a spreadsheet's cp932, UTF-8
// and UTF-16 ("Unicode text").
TEST(SitePlan, AJapaneseHeaderReadsInEveryEncodingASpreadsheetSaves) {
  const QString plan =
      QStringLiteral("部屋,ＭＡＣアドレス,IPアドレス,サブネットマスク,ゲートウェイ,プロジェクターIP\r\n"
                     "B-204,02-5A-51-00-00-01,10.0.0.1,255.0.0.0,10.0.0.254,10.0.0.99\r\n");
  QByteArray utf16 = "\xFF\xFE";
  utf16 += QStringEncoder(QStringEncoder::Utf16LE)(plan);
  const std::pair<const char*, QByteArray> files[] = {
      {"cp932", QStringEncoder("Shift_JIS")(plan)},
      {"UTF-8", "\xEF\xBB\xBF" + plan.toUtf8()},
      {"UTF-16", utf16},
  };
  const QTemporaryDir dir;
  for (const auto& [encoding, bytes] : files) {
    SCOPED_TRACE(encoding);
#ifdef _WIN32
    // Windows reads a code page's file in the system's own.
    if (std::string_view(encoding) == "cp932" && GetACP() != 932) {
      continue;
    }
#endif
    QFile file(dir.filePath(QString::fromUtf8(encoding)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    const auto text = ReadSiteFile(file.fileName().toStdString(), true);
    ASSERT_FALSE(text.Error) << text.Error->Message;
    std::vector<std::string> ignored;
    const auto read = ParsePlan(text.Value, &ignored);
    ASSERT_FALSE(read.Error) << read.Error->Message;
    const PlanRow& row = read.Value.front();
    EXPECT_EQ((std::vector<std::string>{row.Ip, row.Mask, row.Gateway, row.PJLink}),
              (std::vector<std::string>{"10.0.0.1", "255.0.0.0", "10.0.0.254", "10.0.0.99"}));
    EXPECT_EQ(ignored, std::vector<std::string>{"部屋"});
  }
}

// A header row as a whole: several columns placed at once, every refused
// cell named in one message, a plan that sets nothing refused naming what it
// named, and a first row that is neither header nor controller said so.
TEST(SitePlan, AHeaderIsTakenByItsAliasesOrRefusedNeverReadAsSettingNothing) {
  const std::string mac = "02-5A-51-00-00-01";
  struct Case {
    std::string header;
    std::string row;
    std::vector<const char*> set; // ip, mask, gateway, pjlink of the row, when taken
    std::vector<std::string> ignored;
    const char* refusal; // when refused
  };
  const Case cases[] = {
      {"MAC;Old IP;New IP", mac + ";192.168.0.10;10.0.0.1", {"10.0.0.1", "", "", ""}, {"Old IP"}, nullptr},
      {"MAC,GW,Subnet,Projector,Room",
       mac + ",10.0.0.254,255.0.0.0,10.0.0.99,B-204",
       {"", "255.0.0.0", "10.0.0.254", "10.0.0.99"},
       {"Room"},
       nullptr},
      {"MACアドレス;ゲートウェイ;サブネット;プロジェクター;部屋",
       mac + ";10.0.0.254;255.0.0.0;10.0.0.99;B-204",
       {"", "255.0.0.0", "10.0.0.254", "10.0.0.99"},
       {"部屋"},
       nullptr},
      {"MAC,IP2,Projecter",
       mac + ",10.0.0.1,10.0.0.99",
       {},
       {},
       R"(the header row names columns that are not a plan's: "IP2" (did you mean ip?), "Projecter" (did you mean )"
       R"(pjlink?))"},
      {"MAC,IP Address,新IP",
       mac + ",10.0.0.1,10.0.0.2",
       {},
       {},
       R"(columns "IP Address" and "新IP" both name the plan's ip column)"},
      {"MAC;Old IP;Room",
       mac + ";192.168.0.10;B-204",
       {},
       {},
       "the plan sets nothing: its header row names no column to set (it names \"Old IP\", \"Room\", which are not "
       "a plan's)"},
      {"番号;名前",
       "1;A",
       {},
       {},
       "the first row is neither a header row that names a plan's columns nor a controller's row (\"番号\" is not a "
       "MAC address)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    std::vector<std::string> ignored;
    const auto read = ParsePlan(c.header + "\n" + c.row + "\n", &ignored);
    if (c.refusal != nullptr) {
      ASSERT_TRUE(read.Error);
      EXPECT_EQ(read.Error->Line, 1);
      EXPECT_NE(read.Error->Message.find(c.refusal), std::string::npos) << read.Error->Message;
      continue;
    }
    ASSERT_FALSE(read.Error) << read.Error->Message;
    ASSERT_EQ(read.Value.size(), 1U);
    const PlanRow& row = read.Value.front();
    EXPECT_EQ((std::vector<std::string>{row.Ip, row.Mask, row.Gateway, row.PJLink}),
              (std::vector<std::string>(c.set.begin(), c.set.end())));
    EXPECT_EQ(ignored, c.ignored);
  }
}

// A refused plan names every row at fault in one run, each on its line: as
// the reader finds them, and as the check against the controllers does.
TEST(SitePlan, EveryBadRowIsNamedAtOnce) {
  const auto read = ParsePlan("mac,mode,ip\n"
                              "02-00-00-00-00-01,static,10.0.0.1\n"
                              "02-00-00-00-00-0X,static,10.0.0.2\n"
                              "02-00-00-00-00-03,auto,10.0.0.3\n"
                              "02-00-00-00-00-04,static,10.0.0.256\n"
                              "02-00-00-00-00-01,dhcp,\n");
  ASSERT_TRUE(read.Error);
  EXPECT_TRUE(read.Value.empty());
  std::vector<int> lines{read.Error->Line};
  for (const ReadError& more : read.More) {
    lines.push_back(more.Line);
  }
  EXPECT_EQ(lines, (std::vector<int>{3, 4, 5, 6}));
  EXPECT_NE(read.More.back().Message.find("already planned on line 2"), std::string::npos);
  // A row at fault still holds its MAC against the rows after it.
  const auto twice = ParsePlan("02-00-00-00-00-01,static,10.0.0.256,,,\n02-00-00-00-00-01,static,10.0.0.2,,,\n");
  ASSERT_TRUE(twice.Error);
  ASSERT_EQ(twice.More.size(), 1U);
  EXPECT_EQ(twice.More.front().Line, 2);

  const std::vector<FoundController> found =
      HeardAnywhere({ControllerRecord(1, 0xC0A8000A), ControllerRecord(2, 0xC0A8000B), ControllerRecord(3, 0xC0A8000C),
                     ControllerRecord(4, 0xC0A8000D)});
  const auto rows = ParsePlan("02-00-00-00-00-01,,192.168.0.0,,,\n"
                              "02-00-00-00-00-02,,,,,192.168.0.10\n"
                              "02-00-00-00-00-03,,,,10.0.0.1,\n"
                              "02-00-00-00-00-04,,127.0.0.1,,,\n")
                        .Value;
  const PlanCheck check = CheckPlan(rows, found);
  std::vector<std::size_t> refused;
  for (const PlanRefusal& refusal : check.Refusals) {
    refused.push_back(refusal.Row);
  }
  // Row 1's projector is the IP address of row 0's controller, which its
  // refusal leaves as it is.
  EXPECT_EQ(refused, (std::vector<std::size_t>{0, 1, 2, 3}));

  // The same across rules: row 0 is refused for the address of a controller
  // left alone, so its controller keeps 192.168.0.10, which row 1 may not take.
  const PlanCheck across =
      CheckPlan(ParsePlan("02-00-00-00-00-01,,192.168.0.13,,,\n02-00-00-00-00-02,,192.168.0.10,,,\n").Value,
                std::vector<FoundController>{found[0], found[1], found[3]});
  refused.clear();
  for (const PlanRefusal& refusal : across.Refusals) {
    refused.push_back(refusal.Row);
  }
  EXPECT_EQ(refused, (std::vector<std::size_t>{0, 1}));
}

// Two rooms with one address plan behind two adapters of this PC: a plan's
// rows are held only against the controllers heard where theirs was, and no
// row takes an address of this PC.
TEST(SitePlan, CheckHoldsEachRoomApartAndKeepsThisPcsAddresses) {
  std::vector<FoundController> found = HeardAnywhere(
      {ControllerRecord(1, 0xC0A8000A), ControllerRecord(2, 0xC0A8000B), ControllerRecord(3, 0xC0A8000A)});
  found[0].HeardThrough = {2};
  found[1].HeardThrough = {2};
  found[2].HeardThrough = {3};
  const std::vector<Adapter> thisPc = {{2, "eth0", 0xC0A80005, 24}, {3, "eth1", 0xC0A80006, 24}};
  struct Case {
    const char* plan;
    std::string reason; // of the one refusal; empty: the plan passes
  };
  const std::vector<Case> cases = {
      {"02-00-00-00-00-02,,192.168.0.10,,,\n",
       "is the IP address of controller 02-00-00-00-00-01, which is left as it is"},
      {"02-00-00-00-00-03,,192.168.0.11,,,\n", ""}, // held in the other room only
      {"02-00-00-00-00-01,,192.168.0.20,,,\n02-00-00-00-00-03,,192.168.0.20,,,\n", ""},
      {"02-00-00-00-00-03,,192.168.0.5,,,\n", "is the address of this PC's network adapter eth0 192.168.0.5/24"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plan);
    const PlanCheck check = CheckPlan(ParsePlan(c.plan).Value, found, thisPc);
    if (c.reason.empty()) {
      EXPECT_TRUE(check.Refusals.empty()) << check.Refusals.front().Reason;
    } else {
      ASSERT_EQ(check.Refusals.size(), 1U);
      EXPECT_EQ(check.Refusals.front().Reason, c.reason);
    }
  }
}

// A list that find saved, as technicians edit it: a column added is read
// past and named; a row left on DHCP ("Yes") whose address was typed over is
// refused, since it would keep DHCP and drop what was typed.
TEST(SitePlan, ASavedListWithAColumnAddedIsReadAndAnEditedDhcpRowRefused) {
  const std::string header =
      "No,MAC Address,IP Address,Subnet Mask,Gateway,DHCP,PJLink IP Address,Information,Room\r\n";
  std::vector<std::string> ignored;
  const auto list =
      ParseSavedList(header + "1,02-00-00-00-00-01,192.168.0.10,255.255.255.0,192.168.0.1, ,,x,B-204\r\n", &ignored);
  ASSERT_FALSE(list.Error) << list.Error->Message;
  EXPECT_EQ(list.Value.size(), 1U);
  EXPECT_EQ(ignored, (std::vector<std::string>{"Room"}));
  // A column a plan would set from sets nothing in a saved list: refused.
  const auto newIp =
      ParseSavedList("No,MAC Address,IP Address,Subnet Mask,Gateway,DHCP,PJLink IP Address,Information,New IP\r\n"
                     "1,02-00-00-00-00-01,192.168.0.10,255.255.255.0,192.168.0.1, ,,x,192.168.0.50\r\n");
  ASSERT_TRUE(newIp.Error);
  EXPECT_NE(newIp.Error->Message.find("column \"New IP\" in a saved list"), std::string::npos) << newIp.Error->Message;

  const std::vector<FoundController> found = HeardAnywhere({ControllerRecord(1, 0xC0A8000A, true)});
  for (const auto& [ip, refused] : {std::pair{"192.168.0.10", false}, std::pair{"192.168.0.50", true}}) {
    SCOPED_TRACE(ip);
    const auto plan =
        ParsePlan(header + "1,02-00-00-00-00-01," + ip + ",255.255.255.0,192.168.0.1,Yes,,x,B-204\r\n", &ignored);
    ASSERT_FALSE(plan.Error) << plan.Error->Message;
    const PlanCheck check = CheckPlan(plan.Value, found);
    ASSERT_EQ(check.Refusals.size(), refused ? 1U : 0U);
    if (refused) {
      EXPECT_EQ(RefusalText(check.Refusals.front(), "ip"),
                "ip \"192.168.0.50\": is listed, but the row's DHCP is \"Yes\", which keeps the controller on DHCP and "
                "drops it (it reports 192.168.0.10): empty the address cells to keep DHCP, or the DHCP cell to give it "
                "this address");
    }
  }
}

// A plan saved in the PC's code page shows its names as written: Shift_JIS
// on a Japanese PC (on Windows, the system's code page decides).
TEST(SitePlan, AShiftJisPlanShowsItsNamesAsWritten) {
#ifdef _WIN32
  if (GetACP() != 932) {
    GTEST_SKIP() << "this PC's code page is " << GetACP() << ", not Shift_JIS";
  }
#endif
  const std::string text = TextOfOtherEncoding("mac,ip,\x95\x94\x89\xAE\n02-00-00-00-00-01,10.0.0.1,\x82\x60\n");
  std::vector<std::string> ignored;
  const auto read = ParsePlan(text, &ignored);
  ASSERT_FALSE(read.Error) << read.Error->Message;
  EXPECT_EQ(ignored, (std::vector<std::string>{"部屋"}));
}

// Findings grow with the controllers, not with their pairs: a site of forged
// replies that all hold one address gives one short finding per kind.
TEST(SitePlan, FindingsStayShortWhenEveryControllerSharesOneAddress) {
  std::vector<DiscoveryPacket> records;
  for (std::uint32_t i = 0; i < 3000; ++i) {
    const std::array<std::uint8_t, MacSize> mac{
        2, 0, 0, 0, static_cast<std::uint8_t>(i >> 8), static_cast<std::uint8_t>(i)};
    records.push_back(ReportedRecord(mac, {false, 0xC0A80005, 0xFFFFFF00, 0, 0xC0A80005}));
  }
  std::vector<std::string> kinds;
  for (const Finding& finding : CheckSite(HeardAnywhere(records))) {
    kinds.push_back(finding.Kind);
    EXPECT_LE(finding.Macs.size(), MacsNamed);
    EXPECT_EQ(finding.Macs.size() + finding.MoreMacs, 3000U);
  }
  EXPECT_EQ(kinds, (std::vector<std::string>{"same-ip", "ip-is-projector", "same-projector"}));
}

// The saved-list reader alone, CSV and JSON: each field from its caption or
// key, "Yes" and an empty DHCP cell, a blank address cell, and the refusals
// (a MAC listed twice, a field missing, a DHCP cell that is neither), each on
// its line.
// A list of as many controllers as a search keeps, written by find in either
// format, reads back whole as a list and as a plan.
TEST(SavedList, AListOfEveryControllerASearchKeepsReadsBack) {
  const std::vector<NumberedRecord> records = test::EveryControllerASearchKeeps();
  const QTemporaryDir dir;
  for (const OutputFormat format : {OutputFormat::Csv, OutputFormat::Json}) {
    SCOPED_TRACE(format == OutputFormat::Csv ? "CSV" : "JSON");
    QFile file(dir.filePath(QStringLiteral("site")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray::fromStdString(RenderRows(records, format)));
    file.close();
    const auto text = ReadSiteFile(file.fileName().toStdString());
    ASSERT_FALSE(text.Error) << text.Error->Text();
    const auto list = ParseSavedList(text.Value);
    ASSERT_FALSE(list.Error) << list.Error->Text();
    EXPECT_EQ(list.Value.size(), MaxControllersKept);
    EXPECT_EQ(list.Value.back().Record, records.back().Record);
    EXPECT_EQ(ParsePlan(text.Value).Value.size(), MaxControllersKept);
  }
}

TEST(SavedList, ReadsEachFieldFromItsCaptionOrKeyAndRefusesWhatIsNotAList) {
  const std::string csv = std::string(Header) +
                          "1,02-00-00-00-00-01,192.168.0.10,255.255.255.0,192.168.0.1, ,192.168.0.100,A\r\n"
                          "2,02-00-00-00-00-02,10.0.0.5,255.0.0.0,,Yes,0.0.0.0,B\r\n";
  const std::string json = R"([{"mac": "02-00-00-00-00-01", "ip": "192.168.0.10", "mask": "255.255.255.0",
                                "gateway": "192.168.0.1", "dhcp": false, "pjlink": "192.168.0.100", "info": "A"},
                               {"mac": "02-00-00-00-00-02", "ip": "10.0.0.5", "mask": "255.0.0.0",
                                "gateway": "", "dhcp": true, "pjlink": "0.0.0.0", "info": "B"}])";
  for (const std::string& text : {csv, json}) {
    SCOPED_TRACE(text.substr(0, 20));
    const auto read = ParseSavedList(text);
    ASSERT_FALSE(read.Error) << read.Error->Message;
    ASSERT_EQ(read.Value.size(), 2U);
    const NetworkSettings first = ReadNetworkSettings(read.Value[0].Record);
    const NetworkSettings second = ReadNetworkSettings(read.Value[1].Record);
    EXPECT_EQ(MacText(read.Value[1].Record), "02-00-00-00-00-02");
    EXPECT_EQ((std::array<std::uint32_t, 4>{first.Ip, first.Mask, first.Gateway, first.PJLink}),
              (std::array<std::uint32_t, 4>{0xC0A8000A, 0xFFFFFF00, 0xC0A80001, 0xC0A80064}));
    EXPECT_FALSE(first.Dhcp);
    EXPECT_TRUE(second.Dhcp);
    EXPECT_EQ(second.Ip, 0x0A000005U);
    EXPECT_TRUE(read.Value[1].Blank[2]) << "the blank gateway keeps the controller's";
    EXPECT_FALSE(read.Value[1].Blank[3]) << "0.0.0.0 clears the projector";
    EXPECT_EQ(read.Value[0].Info, "A");
  }
  struct Bad {
    std::string text;
    int line;
    const char* message;
  };
  const Bad bad[] = {
      {std::string(Header) + "1,02-00-00-00-00-01,192.168.0.10,255.255.255.0,192.168.0.1, ,0.0.0.0,A\r\n" +
           "2,02-00-00-00-00-01,192.168.0.11,255.255.255.0,192.168.0.1, ,0.0.0.0,B\r\n",
       3, "02-00-00-00-00-01 is already listed on line 2"},
      {std::string(Header) + "1,02-00-00-00-00-01,192.168.0.10,255.255.255.0,192.168.0.1,yes,0.0.0.0,A\r\n", 2,
       "DHCP must be Yes or empty, not \"yes\""},
      {R"([{"mac": "02-00-00-00-00-01", "ip": "192.168.0.10", "mask": "255.255.255.0", "dhcp": false,
           "pjlink": "0.0.0.0"}])",
       1, "controller 1: no text \"gateway\""},
      {R"([{"mac": "02-00-00-00-00-01", "ip": "192.168.0.10", "mask": "255.255.255.0", "gateway": "",
           "dhcp": "Yes", "pjlink": "0.0.0.0"}])",
       1, "controller 1: no true or false \"dhcp\""},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.text);
    const auto read = ParseSavedList(b.text);
    ASSERT_TRUE(read.Error);
    EXPECT_EQ(read.Error->Line, b.line);
    EXPECT_EQ(read.Error->Message, b.message);
    EXPECT_TRUE(read.Value.empty());
  }
}

// A readdress gives each controller the next address that a single change
// may take, in the order given: past another's IP, gateway or projector, one
// readdressed later, this PC's, the gateway, the subnet's own addresses and a
// host's; a controller in another room holds nothing against it; the subnet's
// end leaves the rest out; DHCP and numbered projectors fill every row.
TEST(Readdress, EachTakesTheNextAddressThatASingleChangeMay) {
  using test::ControllerRecord;
  const auto mac = [](std::uint8_t last) { return MacAddress{2, 0, 0, 0, 0, last}; };
  // Chosen 1, 2, 3 (at .10 to .12); left alone: 4 at .21, 5 (at .48) with
  // gateway .23, 6 in another room at .24.
  std::vector<FoundController> found = test::HeardAnywhere(
      {ControllerRecord(1, 0xC0A8000A), ControllerRecord(2, 0xC0A8000B), ControllerRecord(3, 0xC0A8000C),
       ControllerRecord(4, 0xC0A80015), ReportedRecord(mac(5), {false, 0xC0A80030, 0xFFFFFF00, 0xC0A80017, 0}),
       ControllerRecord(6, 0xC0A80018)});
  for (FoundController& controller : found) {
    controller.HeardThrough = {MacOf(controller.Record) == mac(6) ? 2U : 1U};
  }
  const std::vector<FoundController> chosen = {found[2], found[0], found[1]}; // in the list's order: 3, 1, 2
  const std::vector<std::uint32_t> thisPc = {0xC0A80016};                     // .22
  ReaddressSettings settings{false, 0xC0A80014, 0xFFFFFF00, 0xC0A80001, std::nullopt};
  const auto ips = [](const Readdress& result) {
    std::vector<std::string> cells;
    for (const PlanRow& row : result.Rows) {
      cells.push_back(std::to_string(row.Mac[5]) + " " + (row.Dhcp.value_or(false) ? "dhcp" : row.Ip) + " " +
                      row.PJLink);
    }
    return cells;
  };
  const auto why = [](const Readdress& result) {
    std::vector<std::pair<std::uint32_t, SkipReason>> skipped;
    for (const SkippedAddress& s : result.Skipped) {
      skipped.emplace_back(s.Address & 0xFF, s.Why);
    }
    return skipped;
  };

  // From .20: .21 is 4's IP, .22 this PC's, .23 5's gateway; .24 is room B's.
  Readdress result = AssignAddresses(chosen, found, thisPc, settings, {{0xC0A80019, mac(9)}});
  EXPECT_EQ(ips(result), (std::vector<std::string>{"3 192.168.0.20 ", "1 192.168.0.24 ", "2 192.168.0.26 "}));
  EXPECT_EQ(why(result), (std::vector<std::pair<std::uint32_t, SkipReason>>{{21, SkipReason::ControllersIp},
                                                                            {22, SkipReason::ThisPc},
                                                                            {23, SkipReason::ControllersGateway},
                                                                            {25, SkipReason::HostAnswers}}));
  EXPECT_EQ(result.Skipped.back().By, mac(9));

  // From .10: 3 may not take 1's .10 nor 2's .11 (they move after it), so it
  // keeps its own .12; 1 takes the next.
  settings.FirstIp = 0xC0A8000A;
  result = AssignAddresses(chosen, found, thisPc, settings, {});
  EXPECT_EQ(ips(result)[0], "3 192.168.0.12 ");
  EXPECT_EQ(why(result), (std::vector<std::pair<std::uint32_t, SkipReason>>{{10, SkipReason::TakenLater},
                                                                            {11, SkipReason::TakenLater}}));
  EXPECT_EQ(ips(result)[1], "1 192.168.0.13 ");

  // A /30 holds two hosts: .1 is the gateway, so the third is left out.
  settings = {false, 0x0A000001, 0xFFFFFFFC, 0x0A000001, 0x0A000064};
  result = AssignAddresses(chosen, found, thisPc, settings, {});
  EXPECT_EQ(ips(result), (std::vector<std::string>{"3 10.0.0.2 10.0.0.100"}));
  EXPECT_EQ(result.LeftOut, (std::vector<MacAddress>{mac(1), mac(2)}));

  settings.Dhcp = true;
  result = AssignAddresses(chosen, found, thisPc, settings, {});
  EXPECT_EQ(ips(result), (std::vector<std::string>{"3 dhcp 10.0.0.100", "1 dhcp 10.0.0.101", "2 dhcp 10.0.0.102"}));
}
