// tessaro2-cli end to end, the simulator as the peer.

#include "row_output.h"
#include "simulator.h"
#include "site_plan.h"
#include "test_support.h"
#include "visible_text.h"

#include <QProcess>
#include <QTemporaryFile>

#include <gtest/gtest.h>

using namespace tessaro;
using namespace tessaro::cli;
using tessaro::test::PlainSocket;
using tessaro::test::Simulator;

namespace {

struct CliRun {
  int ExitCode;
  std::string Out;
  std::string Err;
};

CliRun Cli(const QStringList& arguments) {
  QProcess process;
  process.start(TESSARO_CLI_PATH, arguments);
  process.waitForFinished(15000);
  return {process.exitCode(), process.readAllStandardOutput().toStdString(),
          process.readAllStandardError().toStdString()};
}

std::string FindCsv() { return Cli({"find", "--format", "csv"}).Out; }

const char* const Header = "No,MAC Address,IP Address,Subnet Mask,Gateway,DHCP,PJLink IP Address,Information\r\n";

} // namespace

TEST(CliOutput, CsvCellsAreQuotedAndGuardedAgainstFormulas) {
  EXPECT_EQ(CsvCell("plain"), "plain");
  EXPECT_EQ(CsvCell(" "), " ");
  EXPECT_EQ(CsvCell("a,b"), "\"a,b\"");
  EXPECT_EQ(CsvCell("say \"hi\""), "\"say \"\"hi\"\"\"");
  EXPECT_EQ(CsvCell("line\nbreak"), "\"line\nbreak\"");
  for (const char* formula : {"=1+1", "+1", "-1", "@SUM(A1)", "\t=1+1", "\r=1+1"}) {
    EXPECT_EQ(CsvCell(formula), "\"'" + std::string(formula) + "\"");
  }
}

TEST(CliOutput, ControlCharactersBecomeVisibleEscapes) {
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
TEST(CliOutput, HostileInformationTextCannotChangeOtherRows) {
  DeviceRow honest{u"1", u"02-5A-51-00-00-01", u"10.0.0.1", u"255.0.0.0", u"10.0.0.254", u" ", u"0.0.0.0", u"Hall"};
  DeviceRow hostile = honest;
  hostile[0] = u"2";
  hostile[7] = u"\x1b[1A\x1b[2K\r\nX\x07\u009b";
  const std::vector<DeviceRow> rows{honest, hostile};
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
  EXPECT_NE(RenderRows(rows, OutputFormat::Json).find(R"("info": "\u001b[1A\u001b[2K\u000d\u000aX\u0007)"),
            std::string::npos);
}

TEST(CliPlan, ParsesRowsAndRefusesBadPlansWhole) {
  std::optional<PlanError> error;
  const auto rows = ParsePlan("mac,mode,ip,mask,gateway,pjlink\r\n"
                              "# first floor\n"
                              "02-5A-51-00-00-01,static,10.0.0.1,255.0.0.0,10.0.0.254,\n"
                              "\n"
                              "02:5a:51:00:00:02,dhcp,,,,\"10.0.0.99\"\n"
                              "02-5A-51-00-00-03,,,,,\n",
                              error);
  ASSERT_FALSE(error);
  ASSERT_EQ(rows.size(), 3U);
  EXPECT_EQ(rows[0].Line, 3);
  EXPECT_EQ(rows[0].Dhcp, false);
  EXPECT_EQ(rows[1].Mac[5], 2);
  EXPECT_EQ(rows[1].PJLink, "10.0.0.99");
  EXPECT_FALSE(rows[2].Dhcp.has_value());

  struct Bad {
    const char* plan;
    int line;
  };
  for (const Bad& bad : {
           Bad{"02-5A-51-00-00-01,static,10.0.0.1,,,\n02-5A-51-00-00-01,dhcp,,,,\n", 2},
           Bad{"02-5A-51-00-00-01,static,10.0.0.1,,,\n02-5A-51-00-00-02,static,10.0.0.1,,,\n", 2},
           Bad{"02-5A-51-00-00-01,static,10.0.0.1,,\n", 1},
           Bad{"# x\n02-5A-51-00-00,static,,,,\n", 2},
           Bad{"02-5A-51-00-00-01,auto,,,,\n", 1},
           Bad{"02-5A-51-00-00-01,static,\"10.0.0.1,,,\n", 1},
       }) {
    std::optional<PlanError> refused;
    EXPECT_TRUE(ParsePlan(bad.plan, refused).empty()) << bad.plan;
    ASSERT_TRUE(refused) << bad.plan;
    EXPECT_EQ(refused->Line, bad.line) << bad.plan;
  }
}

TEST(Cli, FindPrintsTheListInEachFormat) {
  Simulator sim({"--count", "2", "--dhcp-every", "2", "--info", "=Hall"});
  EXPECT_EQ(FindCsv(),
            std::string(Header) +
                "1,02-5A-51-00-00-01,192.168.0.10,255.255.255.0,192.168.0.1, ,192.168.0.100,\"'=Hall\"\r\n"
                "2,02-5A-51-00-00-02,192.168.0.11,255.255.255.0,192.168.0.1,Yes,192.168.0.101,\"'=Hall\"\r\n");
  const CliRun json = Cli({"find", "--format", "json"});
  EXPECT_EQ(json.ExitCode, 0);
  EXPECT_NE(json.Out.find(R"({"no": 2, "mac": "02-5A-51-00-00-02", "ip": "192.168.0.11", "mask": "255.255.255.0", )"
                          R"("gateway": "192.168.0.1", "dhcp": true, "pjlink": "192.168.0.101", "info": "=Hall"})"),
            std::string::npos)
      << json.Out;
  const CliRun table = Cli({"find"});
  EXPECT_EQ(table.Out.substr(0, table.Out.find('\n')),
            "No  MAC Address        IP Address    Subnet Mask    Gateway      DHCP  PJLink IP Address  Information");
}

TEST(Cli, AControllerCannotWriteControlCharactersToTheTerminal) {
  Simulator sim({"--count", "1", "--info", QString::fromLatin1("\x1b[2J\x1b]0;x\x07\r")});
  for (const char* format : {"table", "csv"}) {
    const CliRun run = Cli({"find", "--format", format});
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Out.find('\x1b'), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("\\x1b[2J\\x1b]0;x\\x07\\x0d"), std::string::npos) << run.Out;
  }
}

TEST(Cli, SetStaticAndDhcpAreConfirmedByTheController) {
  Simulator sim({"--count", "3"});
  const CliRun set = Cli({"set", "02:5a:51:00:00:02", "--ip", "10.1.2.3", "--mask", "255.0.0.0", "--gateway",
                          "10.0.0.1", "--pjlink", "10.0.0.50", "--format", "csv"});
  EXPECT_EQ(set.ExitCode, 0) << set.Err;
  EXPECT_EQ(set.Out, std::string(Header) + "2,02-5A-51-00-00-02,10.1.2.3,255.0.0.0,10.0.0.1, ,10.0.0.50,ZQ-DC810\r\n");

  const CliRun dhcp = Cli({"set", "02-5A-51-00-00-03", "--dhcp", "--format", "csv"});
  EXPECT_EQ(dhcp.ExitCode, 0) << dhcp.Err;
  EXPECT_NE(dhcp.Out.find(",10.77.0.100,255.255.255.0,192.168.0.1,Yes,192.168.0.102,"), std::string::npos) << dhcp.Out;
  EXPECT_NE(FindCsv().find("2,02-5A-51-00-00-02,10.1.2.3,"), std::string::npos);
}

TEST(Cli, InvalidTextIsRefusedBeforeAnythingIsSent) {
  // With the port held, anything that tried to send would fail with exit 1.
  PlainSocket holder(50002);
  ASSERT_TRUE(holder.Bound());
  const CliRun run = Cli({"set", "02-5A-51-00-00-01", "--ip", "10.0.0.1", "--mask", "256.0.0.0", "--gateway", "1.1"});
  EXPECT_EQ(run.ExitCode, 2);
  EXPECT_EQ(run.Err, "tessaro2-cli: サブネットマスクを正しく設定して下さい。\n");
  EXPECT_EQ(Cli({"set", "02-5A-51-00-00-01", "--dhcp", "--ip", "10.0.0.1"}).ExitCode, 2);
  EXPECT_EQ(Cli({"find", "--format", "xml"}).ExitCode, 2);
  const CliRun busy = Cli({"find"});
  EXPECT_EQ(busy.ExitCode, 1);
  EXPECT_NE(busy.Err.find("ソケットをバインドできませんでした。"), std::string::npos);
}

TEST(Cli, UnknownAndSilentControllers) {
  Simulator sim({"--count", "2", "--silent-mac", "02-5A-51-00-00-02"});
  const CliRun unknown = Cli({"set", "02-5A-51-00-00-07", "--dhcp"});
  EXPECT_EQ(unknown.ExitCode, 3);
  EXPECT_EQ(unknown.Err, "controller 02-5A-51-00-00-07 not found\n");
  const CliRun silent = Cli({"set", "02-5A-51-00-00-02", "--dhcp"});
  EXPECT_EQ(silent.ExitCode, 4);
  EXPECT_EQ(silent.Err, "no reply from 02-5A-51-00-00-02\n");
}

TEST(Cli, ApplyReportsEachRowAndRefusesBadPlansWhole) {
  Simulator sim({"--count", "4", "--silent-mac", "02-5A-51-00-00-04"});
  QTemporaryFile plan;
  ASSERT_TRUE(plan.open());
  plan.write("mac,mode,ip,mask,gateway,pjlink\n"
             "02-5A-51-00-00-01,static,10.0.0.1,255.0.0.0,10.0.0.254,\n"
             "02-5A-51-00-00-02,dhcp,,,,10.0.0.99\n"
             "02-5A-51-00-00-09,dhcp,,,,\n"
             "02-5A-51-00-00-03,static,,255.0.0.256,,\n"
             "02-5A-51-00-00-04,,,,,10.0.0.98\n");
  plan.flush();
  const CliRun run = Cli({"apply", plan.fileName()});
  EXPECT_EQ(run.ExitCode, 5) << run.Err;
  EXPECT_EQ(run.Out, "02-5A-51-00-00-01 ok\n"
                     "02-5A-51-00-00-02 ok\n"
                     "02-5A-51-00-00-09 not found\n"
                     "02-5A-51-00-00-03 invalid mask\n"
                     "02-5A-51-00-00-04 no reply\n");
  const std::string after = FindCsv();
  EXPECT_NE(after.find("1,02-5A-51-00-00-01,10.0.0.1,255.0.0.0,10.0.0.254, ,192.168.0.100,"), std::string::npos);
  EXPECT_NE(after.find(",Yes,10.0.0.99,"), std::string::npos);

  QTemporaryFile refused;
  ASSERT_TRUE(refused.open());
  refused.write("02-5A-51-00-00-03,static,10.9.9.9,255.0.0.0,10.0.0.1,\n02-5A-51-00-00-03,dhcp,,,,\n");
  refused.flush();
  const CliRun whole = Cli({"apply", refused.fileName()});
  EXPECT_EQ(whole.ExitCode, 2);
  EXPECT_NE(whole.Err.find(":2: 02-5A-51-00-00-03 is already planned on line 1"), std::string::npos) << whole.Err;
  EXPECT_EQ(FindCsv(), after);
}
