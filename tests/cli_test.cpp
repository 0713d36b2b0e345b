// tessaro2-cli end to end, the simulator as the peer.

#include "cli_program.h"
#include "controller_store.h"
#include "csv.h"
#include "device_row.h"
#include "network_settings.h"
#include "plan_columns.h"
#include "record_text.h"
#include "row_output.h"
#include "saved_list.h"
#include "simulator.h"
#include "site_check.h"
#include "site_file.h"
#include "site_fixtures.h"
#include "site_lists.h"
#include "site_plan.h"
#include "test_support.h"
#include "text_encoding.h"
#include "udp_socket.h"
#include "visible_text.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <iostream>
#include <iterator>
#include <random>
#include <set>
#include <sstream>
#include <vector>

using namespace tessaro;
using namespace tessaro::cli;
using tessaro::support::UdpSocket;
using tessaro::test::Header;
using tessaro::test::RequestLog;
using tessaro::test::Simulator;

namespace {

// What one run leaves behind. Out stays empty when the standard output was sent to a file or a
// device, so such a test reads the file instead.
struct CliRun {
  int ExitCode;
  std::string Out;
  std::string Err;
};

// The simulator answers at once in the private network, so a command that
// searches or waits for a confirmation waits a short window here instead of
// the default second, unless the case gives its own --wait or reads a saved
// list.
QStringList WithShortWait(QStringList arguments) {
  static const QStringList waiting = {"find", "check", "set", "apply"};
  // Only the first argument is looked at. A line that starts with a global option, such as
  // --verbose find, is passed on unchanged and has to bring its own --wait. The test for an empty
  // list comes first because front() needs an element.
  if (!arguments.isEmpty() && waiting.contains(arguments.front()) && !arguments.contains("--wait") &&
      !arguments.contains("-w") && !arguments.contains("--from") && !arguments.contains("--help")) {
    // Both inserts go to index 1, the number first, so that the option ends up before it: find
    // --format csv becomes find --wait N --format csv.
    arguments.insert(1, QString::number(test::ShortReplyWindowMs));
    arguments.insert(1, "--wait");
  }
  return arguments;
}

// The program itself, for what only a process shows: the exit code the shell
// sees and an output that cannot be written.
CliRun CliProcess(const QStringList& arguments, const QString& standardOutput = {}) {
  QProcess process;
  if (!standardOutput.isEmpty()) {
    process.setStandardOutputFile(standardOutput);
  }
  process.start(TESSARO_CLI_PATH, WithShortWait(arguments));
  // Bounds a hanging program to 15 seconds; the destructor of QProcess then kills what is still
  // running.
  process.waitForFinished(15000);
  return {process.exitCode(), process.readAllStandardOutput().toStdString(),
          process.readAllStandardError().toStdString()};
}

// The command line run in this process, as the program runs it, with its
// standard output (into a file when one is named) and error captured.
CliRun Cli(const QStringList& arguments, const QString& standardOutput = {}) {
#ifdef __SANITIZE_THREAD__
  // ThreadSanitizer loses this process's locks once QProcess has started the
  // simulator, and then reports the endpoint's own mutex as a race; the
  // program, run as a process of its own, is checked clean there instead.
  return CliProcess(arguments, standardOutput);
#endif
  std::ostringstream out;
  std::ostringstream err;
  // From here until the old buffers are put back, what RunCli writes to the C++ streams lands in
  // the two strings. The buffers must go back before out and err are destroyed, or the next write
  // to std::cout would reach a buffer that is gone. Output written past these streams is not
  // caught, which is one more use of CliProcess.
  std::streambuf* const outWas = std::cout.rdbuf(out.rdbuf());
  std::streambuf* const errWas = std::cerr.rdbuf(err.rdbuf());
  // RunCli expects the program's name in front, as main gets it.
  const int code = RunCli(QStringList{"tessaro2-cli"} + WithShortWait(arguments));
  std::cout.rdbuf(outWas);
  std::cerr.rdbuf(errWas);
  if (standardOutput.isEmpty()) {
    return {code, out.str(), err.str()};
  }
  // The file is written by the test from the captured text, after the run has ended. How the
  // program itself copes with an output that fails is therefore tested through CliProcess.
  QFile file(standardOutput);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray::fromStdString(out.str()));
  return {code, "", err.str()};
}

// The list as a search finds it now. The tests use it to see what a controller really holds after
// a change, independent of what the command that changed it reported.
std::string FindCsv() { return Cli({"find", "--format", "csv"}).Out; }

// Writes the bytes as given, without translating line ends, so that a test decides between LF and
// CRLF. An existing file of that name is truncated, which lets a loop use one name again. The file
// is closed, and so flushed, before the caller gets the path.
QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& content) {
  QString path = dir.filePath(name);
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(content);
  return path;
}

// The set requests the simulator has received so far, by its log. A search
// first makes sure that it has read everything sent before.
int SetRequestsReceived(const Simulator& sim) {
  // The callers start their simulator with RequestLog::On. The count covers the simulator's whole
  // life, so a test with several commands compares running totals, not the requests of the last
  // command.
  FindCsv();
  return static_cast<int>(sim.Log().count("set request"));
}

} // namespace

// Fills a store past its limit and then sends it three more replies, one for each way a reply can
// be treated: the same again, changed, and new but over the limit.
TEST(CliStore, TheStoreOfASearchIsBoundedAndCountsWhatItDidNotKeep) {
  const auto reply = [](std::uint32_t n, std::uint32_t ip) {
    // Spreads n over the last four bytes of the MAC, highest first, so that every n gives a MAC of
    // its own: n = 258 ends in 00-00-01-02. The records share one IP address in the flood, so only
    // the MAC can keep them apart.
    return ReportedRecord(
        std::array<std::uint8_t, MacSize>{2, 0, static_cast<std::uint8_t>(n >> 24), static_cast<std::uint8_t>(n >> 16),
                                          static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)},
        {false, ip, 0xFFFF0000, 0, 0});
  };
  ControllerStore store;
  constexpr std::uint32_t Flood = MaxControllersKept + 1000;
  for (std::uint32_t n = 0; n < Flood; ++n) {
    store.Add(reply(n, 0x0A000001));
  }
  store.Add(reply(0, 0x0A000001));         // a kept controller answers again: the same record
  store.Add(reply(1, 0x0A000002));         // another device behind a kept MAC
  store.Add(reply(Flood + 5, 0x0A000003)); // one more new MAC
  ASSERT_EQ(store.Found().size(), MaxControllersKept);
  // 1000 MACs of the flood were over the limit, and the last new one makes 1001. The two replies
  // from MACs already kept do not count, although the store was full when they came.
  EXPECT_EQ(store.RepliesNotKept(), 1001U);
  EXPECT_EQ(store.Found().front().Record, reply(0, 0x0A000001));
  EXPECT_EQ(store.Found()[1].Record, reply(1, 0x0A000002)) << "the latest reply of a MAC is kept";
  // The first controllers to answer stay; later ones do not push them out.
  EXPECT_EQ(store.Found().back().Record, reply(MaxControllersKept - 1, 0x0A000001));
  ASSERT_EQ(store.Conflicts().size(), 1U);
  EXPECT_EQ(store.Conflicts()[0].Second.Record, reply(1, 0x0A000002));
}

// A technician asking why a controller is missing: --verbose says what was
// sent, what came in and what became of each datagram; without it, nothing.
TEST(Cli, VerboseSaysWhatCameInAndWhyEachDatagramWasDropped) {
  // Four junk datagrams with each burst: one of a wrong size, one without the
  // signature, a request, an unknown command. The first search takes the
  // empty one, which the socket layer drops unlogged; the sizes after it are
  // 388 and 776 bytes.
  Simulator sim({"--count", "1", "--junk", "4", "--stale-reply-mac", "02-5A-51-00-00-01"});
  const CliRun quiet = CliProcess({"find"});
  EXPECT_EQ(quiet.ExitCode, 0);
  EXPECT_EQ(quiet.Err, "");
  // Given in both command lines below, because WithShortWait would add nothing to the one that
  // starts with --verbose. With the option present it leaves the other alone too, so the two runs
  // differ in the place of --verbose only.
  const QString wait = QString::number(test::ShortReplyWindowMs);
  for (const QStringList& arguments :
       {QStringList{"--verbose", "find", "--wait", wait}, QStringList{"find", "--verbose", "--wait", wait}}) {
    SCOPED_TRACE(arguments.join(' ').toStdString());
    const CliRun run = CliProcess(arguments);
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Out, quiet.Out) << "the log goes to standard error only";
    // Fragments instead of whole lines where the text goes on with something that depends on the
    // machine, such as the sender's address or the adapter. The order of the lines is not checked.
    for (const char* line : {"tessaro2-cli: tessaro.net: sent a search request to 255.255.255.255 port 54321",
                             "tessaro2-cli: tessaro.net: received 64 bytes from ", " port 54321 through adapter ",
                             "tessaro2-cli: tessaro.cycle: passed on: search reply from 02-5A-51-00-00-01\n",
                             "tessaro2-cli: tessaro.cycle: passed on: set reply from 02-5A-51-00-00-01\n",
                             "tessaro2-cli: tessaro.cycle: dropped: not the size of a discovery packet\n",
                             "tessaro2-cli: tessaro.cycle: dropped: no discovery packet's signature\n",
                             "tessaro.cycle: passed on: no reply (direction 0, command 3): nothing takes it\n"}) {
      EXPECT_NE(run.Err.find(line), std::string::npos) << line << " missing from:\n" << run.Err;
    }
  }
}

// The same two controllers are printed as CSV, JSON and table. The information text =Hall would be
// a formula in a spreadsheet: the CSV guards it with an apostrophe, while the JSON carries the
// plain text. DHCP off is a single space in the CSV and false in the JSON.
TEST(Cli, FindPrintsTheListInEachFormat) {
  Simulator sim({"--count", "2", "--dhcp-every", "2", "--info", "=Hall"});
  EXPECT_EQ(FindCsv(),
            std::string(Header) +
                "1,02-5A-51-00-00-01,192.168.0.10,255.255.255.0,192.168.0.1, ,192.168.0.100,\"'=Hall\"\r\n"
                "2,02-5A-51-00-00-02,192.168.0.11,255.255.255.0,192.168.0.1,Yes,192.168.0.101,\"'=Hall\"\r\n");
  const CliRun json = Cli({"find", "--format", "json"});
  EXPECT_EQ(json.ExitCode, 0);
  const QJsonArray controllers = QJsonDocument::fromJson(QByteArray::fromStdString(json.Out)).array();
  // An ASSERT, because the element accesses below need both entries.
  ASSERT_EQ(controllers.size(), 2) << json.Out;
  EXPECT_EQ(controllers[1].toObject(), (QJsonObject{{"no", 2},
                                                    {"mac", "02-5A-51-00-00-02"},
                                                    {"ip", "192.168.0.11"},
                                                    {"mask", "255.255.255.0"},
                                                    {"gateway", "192.168.0.1"},
                                                    {"dhcp", true},
                                                    {"pjlink", "192.168.0.101"},
                                                    {"info", "=Hall"}}))
      << json.Out;
  EXPECT_EQ(controllers[0].toObject()["dhcp"], false);
  EXPECT_EQ(Cli({"find", "-f", "json", "-w", "300"}).Out, json.Out) << "the short forms";
  const CliRun table = Cli({"find"});
  // Compares the header line alone; the captions are padded to the width of their columns.
  EXPECT_EQ(table.Out.substr(0, table.Out.find('\n')),
            "No  MAC Address        IP Address    Subnet Mask    Gateway      DHCP  PJLink IP Address  Information");

  // Linux fails each write to /dev/full as if the disk were full. It takes a real process, since
  // in this one the output would go to a string, which does not fail.
  const CliRun full = CliProcess({"find"}, "/dev/full");
  EXPECT_EQ(full.ExitCode, 1);
  EXPECT_EQ(full.Err, "tessaro2-cli: standard output could not be written\n");
}

TEST(Cli, AControllerCannotWriteControlCharactersToTheTerminal) {
  // Holds the terminal sequences that clear the screen and set the window's title, then a carriage
  // return, which could overwrite the line already printed.
  Simulator sim({"--count", "1", "--info", QString::fromLatin1("\x1b[2J\x1b]0;x\x07\r")});
  for (const char* format : {"table", "csv"}) {
    const CliRun run = Cli({"find", "--format", format});
    EXPECT_EQ(run.ExitCode, 0);
    // Two checks: no raw escape byte is left anywhere in the output, and the text is still there
    // in readable form, so it was escaped and not just dropped.
    EXPECT_EQ(run.Out.find('\x1b'), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("\\x1b[2J\\x1b]0;x\\x07\\x0d"), std::string::npos) << run.Out;
  }
}

TEST(Cli, SetStaticAndDhcpAreConfirmedByTheController) {
  Simulator sim({"--count", "3"}, RequestLog::On);
  // The MAC is given with colons and in lower case, while the list shows dashes and capitals: the
  // match is made on the address, not on its spelling.
  const CliRun set = Cli({"set", "02:5a:51:00:00:02", "--ip", "10.1.2.3", "--mask", "255.0.0.0", "--gateway",
                          "10.0.0.1", "--pjlink", "10.0.0.50", "--format", "csv"});
  EXPECT_EQ(set.ExitCode, 0) << set.Err;
  // The row keeps number 2, its place in the whole list, although it is the only one printed.
  EXPECT_EQ(set.Out, std::string(Header) + "2,02-5A-51-00-00-02,10.1.2.3,255.0.0.0,10.0.0.1, ,10.0.0.50,ZQ-DC810\r\n");

  const CliRun dhcp = Cli({"set", "02-5A-51-00-00-03", "--dhcp", "--format", "csv"});
  EXPECT_EQ(dhcp.ExitCode, 0) << dhcp.Err;
  EXPECT_NE(dhcp.Out.find(",10.77.0.100,255.255.255.0,192.168.0.1,Yes,192.168.0.102,"), std::string::npos) << dhcp.Out;
  EXPECT_NE(FindCsv().find("2,02-5A-51-00-00-02,10.1.2.3,"), std::string::npos);
  EXPECT_EQ(SetRequestsReceived(sim), 2);

  // --ip alone keeps the mask and gateway; what is already so is not sent.
  for (int round = 0; round < 2; ++round) {
    // The first round changes the address and the second finds it in place. Both print the same
    // row and end with 0, so a script can repeat the command; only the message differs. The total
    // of set requests goes from 2 to 3, not to 4.
    const CliRun ip = Cli({"set", "02-5A-51-00-00-01", "--ip", "192.168.0.77", "--format", "csv"});
    EXPECT_EQ(ip.ExitCode, 0) << ip.Err;
    EXPECT_EQ(ip.Out, std::string(Header) +
                          "1,02-5A-51-00-00-01,192.168.0.77,255.255.255.0,192.168.0.1, ,192.168.0.100,ZQ-DC810\r\n");
    EXPECT_EQ(ip.Err,
              round == 0 ? "" : "tessaro2-cli: controller 02-5A-51-00-00-01 is already so; no set request was sent\n");
  }
  EXPECT_EQ(SetRequestsReceived(sim), 3);
  // Where a kept value no longer fits, the option is asked for.
  const CliRun away = Cli({"set", "02-5A-51-00-00-01", "--ip", "10.0.0.5"});
  EXPECT_EQ(away.ExitCode, 2);
  EXPECT_EQ(away.Err, "tessaro2-cli: --gateway \"192.168.0.1\" (the controller's current value): is outside the "
                      "subnet 10.0.0.0/24 of the IP address 10.0.0.5; give --gateway\n");
  const CliRun mask = Cli({"set", "02-5A-51-00-00-01", "--mask", "255.255.0.0", "--format", "csv"});
  EXPECT_EQ(mask.ExitCode, 0) << mask.Err;
  EXPECT_NE(mask.Out.find("1,02-5A-51-00-00-01,192.168.0.77,255.255.0.0,192.168.0.1, ,"), std::string::npos)
      << mask.Out;
  // One more than before: the refused command in between has sent nothing.
  EXPECT_EQ(SetRequestsReceived(sim), 4);
}

// With the port held, anything that tried to send would fail with exit 1.
TEST(Cli, BadCommandLinesAndPlansAreRefusedBeforeAnythingIsSent) {
  UdpSocket holder(50002);
  // If the port could not be held here, the cases below would prove nothing about what happens
  // before sending.
  ASSERT_TRUE(holder.Bound());
  QTemporaryDir dir;
  // A file without a single byte and a file with a header but no rows are told apart: the first
  // ends with 0 and a note, the second is refused with 2.
  const QString empty = WriteFile(dir, "empty.csv", "");
  const QString headerOnly = WriteFile(dir, "header.csv", "\xEF\xBB\xBFmac,mode,ip,mask,gateway,pjlink\r\n# none\r\n");
  const QString typo = WriteFile(dir, "typo.csv",
                                 "02-5A-51-00-00-01,static,192.168.0.21,255.255.255.0,192.168.0.1,\n"
                                 "02-5A-51-00-00-02,static,192.168.0.2x,255.255.255.0,192.168.0.1,\n"
                                 "02-5A-51-00-00-03,static,192.168.0.23,255.255.255.0,192.168.0.1,\n");
  const QString large = WriteFile(dir, "large.csv", "#");
  // Grows the file to one byte over the limit without writing its content, so the test stays
  // quick.
  QFile(large).resize(MaxSiteFileBytes + 1); // a list of more controllers than a search keeps
  // The mode cell carries a title sequence for the terminal and the bytes C2 9B, the UTF-8 form of
  // the control character U+009B. The message must show both kinds as escapes, the second as \x9b.
  const QString hostile = WriteFile(dir, "hostile.csv", "02-5A-51-00-00-01,auto\x1b]0;x\x07\xc2\x9b,,,,\n");
  const QString huge =
      WriteFile(dir, "huge.csv", "02-5A-51-00-00-01," + QByteArray(qsizetype{900} * 1024, 'x') + ",,,,\n");
  // Getting this message with exit 1 shows that a command passed the checks of its arguments and
  // came as far as opening the port.
  const std::string busyPort = "tessaro2-cli: UDP port 50002 is in use by another program: the Tessaro2 window or "
                               "another tessaro2-cli; close it and try again\n";
  struct Case {
    QStringList arguments;
    int exitCode;
    std::string err;
  };
  // Each case fails in one stage: the option parser, a check of one value, a clash between
  // options, or reading the file. The first one has a bad mask and a bad gateway and expects a
  // message about the mask only. The case with --ip alone is the counterpart: it is a correct
  // command and gets as far as the held port.
  std::vector<Case> cases = {
      {{"set", "02-5A-51-00-00-01", "--ip", "10.0.0.1", "--mask", "256.0.0.0", "--gateway", "1.1"},
       2,
       "tessaro2-cli: --mask \"256.0.0.0\": is not an IPv4 address: \"256\" is above 255\n"},
      {{"set", "02-5A-51-00-00-01", "--ip", "192.168.001.010", "--mask", "255.255.255.0", "--gateway", ""},
       2,
       "tessaro2-cli: --ip \"192.168.001.010\": is not an IPv4 address: \"001\" starts with a zero, which some "
       "systems read as octal\n"},
      {{"set", "02-5A-51-00-00-01", "--ip", "192.168.0.20", "--mask", "255.255.255.0", "--gateway", "10.0.0.1"},
       2,
       "tessaro2-cli: --gateway \"10.0.0.1\": is outside the subnet 192.168.0.0/24 of the IP address 192.168.0.20\n"},
      {{"set", "02-5A-51-00-00-01", "--dhcp", "--pjlink", "127.0.0.1"},
       2,
       "tessaro2-cli: --pjlink \"127.0.0.1\": is a loopback address (127.0.0.0/8), which no other device can reach\n"},
      {{"set", "02-5A-51-00-00-01", "--dhcp", "--ip", "10.0.0.1"},
       2,
       "tessaro2-cli: give --dhcp or static addresses (--ip, --mask, --gateway), not both\n"},
      {{"set", "02-5A-51-00-00-01"},
       2,
       "tessaro2-cli: give --dhcp, --ip, --mask, --gateway or --pjlink (see --help)\n"},
      // Taken, and so it fails at the port: the mask and gateway stay.
      {{"set", "02-5A-51-00-00-01", "--ip", "10.0.0.1"}, 1, busyPort},
      {{"set", "02-5A-51-00-00-01", "--dhcp", "--pjlink", "1.2.3.4", "--pjlink", "1.2.3.5"},
       2,
       "tessaro2-cli: --pjlink is given more than once\n"},
      {{"set", "02-5A-51-00-00", "--dhcp"},
       2,
       "tessaro2-cli: \"02-5A-51-00-00\": not a MAC address such as 00-1A-2B-3C-4D-5E\n"},
      {{"set", "--dhcp"}, 2, "tessaro2-cli: give the controller's MAC address (see --help)\n"},
      {{"find", "--format", "xml"}, 2, "tessaro2-cli: --format \"xml\": takes table, csv or json\n"},
      {{"find", "junk"}, 2, "tessaro2-cli: unexpected argument \"junk\"\n"},
      {{"find", "--dhcp"}, 2, "tessaro2-cli: Unknown option 'dhcp'. (see tessaro2-cli find --help)\n"},
      {{"find", "--format"}, 2, "tessaro2-cli: Missing value after '--format'. (see tessaro2-cli find --help)\n"},
      {{"--format", "csv", "find"}, 2, "tessaro2-cli: Unknown option 'format'. (see tessaro2-cli --help)\n"},
      {{"find", "--wait", "50"}, 2, "tessaro2-cli: --wait \"50\": takes a number from 100 to 60000\n"},
      {{"find", "--rounds", "0"}, 2, "tessaro2-cli: --rounds \"0\": takes a number from 1 to 100\n"},
      {{"find", "--expect", "x"}, 2, "tessaro2-cli: --expect \"x\": takes a number from 1 to 100000\n"},
      {{"check", "--from", typo, "--wait", "1500"},
       2,
       "tessaro2-cli: --wait is for a search, not for --from (see tessaro2-cli check --help)\n"},
      {{"check", "--all-interfaces", "--from", typo},
       2,
       "tessaro2-cli: --all-interfaces is for a search, not for --from (see tessaro2-cli check --help)\n"},
      {{"fnd"}, 2, "tessaro2-cli: unknown command \"fnd\" (see tessaro2-cli --help)\n"},
      {{}, 2, "tessaro2-cli: give a command: find, check, set, apply or diff (see tessaro2-cli --help)\n"},
      {{"apply", dir.path()}, 2, "tessaro2-cli: " + dir.path().toStdString() + ": not a regular file\n"},
      {{"apply", dir.filePath("missing.csv")},
       2,
       "tessaro2-cli: " + dir.filePath("missing.csv").toStdString() + ": no such file\n"},
      {{"apply", large},
       2,
       "tessaro2-cli: " + large.toStdString() + ": larger than 64 MiB, which no plan or list is\n"},
      {{"apply", typo},
       2,
       "tessaro2-cli: " + typo.toStdString() +
           ":2: ip \"192.168.0.2x\": is not an IPv4 address: \"2x\" is not a number\n"
           "tessaro2-cli: the plan was refused; nothing was set\n"},
      {{"apply", typo, "--format", "csv"},
       2,
       "tessaro2-cli: Unknown option 'format'. (see tessaro2-cli apply --help)\n"},
      {{"apply", empty}, 0, "tessaro2-cli: " + empty.toStdString() + ": the plan has no rows; nothing was sent\n"},
      {{"apply", headerOnly},
       2,
       "tessaro2-cli: " + headerOnly.toStdString() +
           ":2: the plan has no rows\ntessaro2-cli: the plan was refused; "
           "nothing was set\n"},
  };
#ifndef _WIN32
  // A device is no plan either; Linux has one at a path known beforehand.
  cases.push_back({{"check", "--from", "/dev/zero"}, 2, "tessaro2-cli: /dev/zero: not a regular file\n"});
  cases.push_back({{"apply", "/dev/zero"}, 2, "tessaro2-cli: /dev/zero: not a regular file\n"});
#endif
  // A plan's cells reach the terminal escaped, and cut.
  cases.push_back({{"apply", hostile},
                   2,
                   "tessaro2-cli: " + hostile.toStdString() +
                       ":1: mode must be dhcp, static or empty, not \"auto\\x1b]0;x\\x07\\x9b\"\n"
                       "tessaro2-cli: the plan was refused; nothing was set\n"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    // A refusal leaves standard output empty in every case, so that a script reading it gets no
    // half result.
    const CliRun run = Cli(c.arguments);
    EXPECT_EQ(run.ExitCode, c.exitCode);
    EXPECT_EQ(run.Err, c.err);
    EXPECT_EQ(run.Out, "");
  }
  const CliRun cut = Cli({"apply", huge});
  EXPECT_EQ(cut.ExitCode, 2);
  // The cell is 900 x 1024 = 921600 characters long. The message quotes its start and then gives a
  // size that begins with 921; the limit of 700 makes sure that the rest is not printed.
  EXPECT_LT(cut.Err.size(), 700U);
  EXPECT_NE(cut.Err.find("xxx... (921"), std::string::npos) << cut.Err;

  const CliRun busy = Cli({"find"});
  EXPECT_EQ(busy.ExitCode, 1);
  EXPECT_EQ(busy.Err, busyPort);
}

TEST(Cli, SetRefusesAnAddressAnotherControllerUsesAndSendsNothing) {
  Simulator sim({"--count", "3"}, RequestLog::On);
  const CliRun run =
      Cli({"set", "02-5A-51-00-00-01", "--ip", "192.168.0.1", "--mask", "255.255.255.0", "--gateway", "0.0.0.0"});
  EXPECT_EQ(run.ExitCode, 2);
  EXPECT_EQ(run.Err, "tessaro2-cli: --ip \"192.168.0.1\": is the gateway of controller 02-5A-51-00-00-02\n");
  EXPECT_EQ(SetRequestsReceived(sim), 0);
}

// As the program itself answers them.
TEST(Cli, HelpAndVersion) {
  const CliRun help = CliProcess({"--help"});
  EXPECT_EQ(help.ExitCode, 0);
  EXPECT_NE(help.Out.find("  apply   set many controllers from a CSV plan\n"), std::string::npos) << help.Out;
  const CliRun setHelp = CliProcess({"set", "--help"});
  EXPECT_EQ(setHelp.ExitCode, 0);
  // rfind with position 0 can match at the start only, so this tests how the help begins without
  // searching the whole text.
  EXPECT_EQ(setHelp.Out.rfind("Usage: tessaro2-cli set MAC (--dhcp | [--ip IP]", 0), 0U) << setHelp.Out;
  EXPECT_NE(setHelp.Out.find("--pjlink <IP>"), std::string::npos) << setHelp.Out;
  // "/?" as Windows programs take it: the same help.
  const std::pair<QStringList, const CliRun&> windowsWays[] = {{{"/?"}, help}, {{"set", "/?"}, setHelp}};
  for (const auto& [arguments, same] : windowsWays) {
    const CliRun asked = CliProcess(arguments);
    EXPECT_EQ(asked.ExitCode, 0) << arguments.join(' ').toStdString();
    EXPECT_EQ(asked.Out, same.Out) << arguments.join(' ').toStdString();
  }
  // Each help lists the exit codes its own command ends with, and no other.
  const auto exitCodes = [](const std::string& text) {
    // Collects the codes from the section that starts at "Exit codes". A line counts when it has
    // two spaces and then a digit; the code runs to the next space, so a line starting with "  10
    // " gives 10. Continuation lines are indented further and drop out. A help without that
    // heading makes substr throw, which fails the test.
    std::string codes;
    std::istringstream lines(text.substr(text.find("Exit codes")));
    for (std::string line; std::getline(lines, line);) {
      // The length is tested first so that line[2] exists. The cast matters because isdigit is
      // undefined for negative values, which a plain char can have.
      if (line.size() > 4 && line.starts_with("  ") && std::isdigit(static_cast<unsigned char>(line[2])) != 0) {
        codes += (codes.empty() ? "" : " ") + line.substr(2, line.find(' ', 2) - 2);
      }
    }
    return codes;
  };
  EXPECT_EQ(exitCodes(help.Out), "0 1 2");
  // The numbers are part of the interface for scripts, and some depend on the command: 6 means
  // findings for check but an answer with other settings for set. For find, 3 means fewer
  // controllers than expected; for set, that the controller was not found. A new exit code must be
  // added to the help and to this table together.
  const std::pair<const char*, const char*> ownCodes[] = {{"find", "0 1 2 3 9"},
                                                          {"check", "0 1 2 6 9"},
                                                          {"set", "0 1 2 3 4 6 7 9 10"},
                                                          {"apply", "0 1 2 5 8 9"},
                                                          {"diff", "0 1 2"}};
  for (const auto& [command, codes] : ownCodes) {
    EXPECT_EQ(exitCodes(CliProcess({command, "--help"}).Out), codes) << command;
  }
  // apply's help lists a plan's column names as the field table has them.
  const std::string applyHelp = CliProcess({"apply", "--help"}).Out;
  // The expected text is built by the functions that render the field table, so a new column name
  // needs no edit here. The width passed in must be the one the help uses, or the line breaks
  // would differ.
  EXPECT_NE(applyHelp.find(PlanAliasLines(78) + "A column whose name holds one of these words names a setting:\n" +
                           PlanWordLines(78)),
            std::string::npos)
      << applyHelp;
  EXPECT_EQ(CliProcess({"--version"}).Out, "tessaro2-cli 1.0.0\n");
  for (const char* command : {"find", "check", "set", "apply", "diff"}) {
    // The newline and the two spaces in front make sure that the name stands as an entry of its
    // own in the list of commands, not somewhere in a sentence.
    EXPECT_NE(help.Out.find("\n  " + std::string(command) + " "), std::string::npos) << command;
  }
#ifndef _WIN32 // the simulator is a Linux program, which Wine starts without pipes
  QProcess sim;
  sim.start(TESSARO_SIM_PATH, {"--version"});
  sim.waitForFinished(5000);
  EXPECT_EQ(sim.readAllStandardOutput(), "zq-dc810-sim 1.0.0\n");
#endif
}

// Two ways to get no answer, with two exit codes. A MAC that the search does not find ends with 3
// before any set request; a controller that is found but does not react to the request ends with
// 4, after a second search has seen its old settings.
TEST(Cli, UnknownAndSilentControllers) {
  Simulator sim({"--count", "2", "--silent-mac", "02-5A-51-00-00-02"});
  const CliRun unknown = Cli({"set", "02-5A-51-00-00-07", "--dhcp"});
  EXPECT_EQ(unknown.ExitCode, 3);
  EXPECT_EQ(unknown.Err, "tessaro2-cli: controller 02-5A-51-00-00-07 not found\n");
  const CliRun silent = Cli({"set", "02-5A-51-00-00-02", "--dhcp"});
  EXPECT_EQ(silent.ExitCode, 4);
  EXPECT_EQ(silent.Err, "tessaro2-cli: no reply from 02-5A-51-00-00-02, and a new search shows it not changed\n");
}

// Only a set reply that comes after the request and holds the settings sent
// confirms a change.
TEST(Cli, OnlyAFreshReplyWithTheSentSettingsConfirms) {
  {
    // The braces end this simulator before the next one starts; otherwise two would answer as
    // 02-5A-51-00-00-01. Controller 01 sends a set reply that belongs to no request and then
    // ignores the real one, so taking any set reply as the answer would wrongly end with 0.
    Simulator sim({"--count", "3", "--stale-reply-mac", "02-5A-51-00-00-01", "--silent-mac", "02-5A-51-00-00-01",
                   "--keep-settings-mac", "02-5A-51-00-00-02", "--answer-twice-mac", "02-5A-51-00-00-03"});
    const CliRun stale = Cli({"set", "02-5A-51-00-00-01", "--dhcp"});
    EXPECT_EQ(stale.ExitCode, 4) << stale.Out;
    EXPECT_EQ(stale.Err, "tessaro2-cli: no reply from 02-5A-51-00-00-01, and a new search shows it not changed\n");

    // Controller 02 answers the request but reports its old settings. That is neither silence nor
    // success: exit 6, with the sent and the answered settings side by side, so that the
    // difference can be read off (here .30 against .11, and the projector address).
    const CliRun kept = Cli({"set", "02-5A-51-00-00-02", "--ip", "192.168.0.30", "--mask", "255.255.255.0", "--gateway",
                             "192.168.0.1", "--pjlink", "0.0.0.0"});
    EXPECT_EQ(kept.ExitCode, 6) << kept.Out;
    EXPECT_EQ(kept.Err,
              "tessaro2-cli: controller 02-5A-51-00-00-02 answered with other settings: "
              "sent static ip 192.168.0.30 mask 255.255.255.0 gateway 192.168.0.1 pjlink 0.0.0.0, "
              "answered static ip 192.168.0.11 mask 255.255.255.0 gateway 192.168.0.1 pjlink 192.168.0.101\n");
    // No row is printed, because a row on standard output stands for a change that was made.
    EXPECT_EQ(kept.Out, "");

    // Controller 03 confirms twice. The second reply must neither disturb the result nor print a
    // second row.
    const CliRun twice = Cli({"set", "02-5A-51-00-00-03", "--ip", "192.168.0.33", "--mask", "255.255.255.0",
                              "--gateway", "192.168.0.1", "--format", "csv"});
    EXPECT_EQ(twice.ExitCode, 0) << twice.Err;
    EXPECT_EQ(twice.Out, std::string(Header) +
                             "3,02-5A-51-00-00-03,192.168.0.33,255.255.255.0,192.168.0.1, ,192.168.0.102,ZQ-DC810\r\n");
  }
  // A reply well after the reply window does not count either; the new
  // search finds the change made.
  Simulator late({"--count", "1", "--set-delay-ms", "2500"});
  const CliRun run = Cli({"set", "02-5A-51-00-00-01", "--dhcp"});
  // Success by the evidence of the search: the change was made although no reply confirmed it in
  // time. The message on standard error still says how it was found out.
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(run.Err, "tessaro2-cli: no reply from 02-5A-51-00-00-01, but a new search shows the change: changed (seen "
                     "in a new search)\n");
}

// Without a confirming reply, one more search says what became of the
// controller; --pjlink alone changes only the projector.
TEST(Cli, SetWithoutAConfirmingReplySearchesAgainAndSaysWhatItSaw) {
  // One controller for each ending: 01 ignores the request, 02 carries it out without answering,
  // 03 is gone afterwards, and 04 behaves normally. From outside the first three look alike until
  // the second search, which sees the old settings, the new ones, or nothing.
  Simulator sim({"--count", "4", "--silent-mac", "02-5A-51-00-00-01", "--mute-mac", "02-5A-51-00-00-02", "--leave-mac",
                 "02-5A-51-00-00-03"});
  const struct {
    const char* mac;
    int exitCode;
    std::string err;
    std::string out;
  } cases[] = {
      {"02-5A-51-00-00-01", 4, "tessaro2-cli: no reply from 02-5A-51-00-00-01, and a new search shows it not changed\n",
       ""},
      {"02-5A-51-00-00-02", 0,
       "tessaro2-cli: no reply from 02-5A-51-00-00-02, but a new search shows the change: changed (seen in a new "
       "search)\n",
       "2,02-5A-51-00-00-02,192.168.0.11,255.255.255.0,192.168.0.1, ,192.168.0.150,ZQ-DC810\r\n"},
      {"02-5A-51-00-00-03", 7,
       "tessaro2-cli: no reply from 02-5A-51-00-00-03, and a new search does not find it: not found after the change "
       "(it may have moved)\n",
       ""},
      {"02-5A-51-00-00-04", 0, "",
       "3,02-5A-51-00-00-04,192.168.0.13,255.255.255.0,192.168.0.1, ,192.168.0.150,ZQ-DC810\r\n"}, // 03 is gone
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mac);
    // All four are given the same projector address, and 02 and 04 both end up with it: sharing a
    // projector is no reason to refuse. The cases must run in this order, because the number
    // printed for 04 depends on 03 having left.
    const CliRun run = Cli({"set", c.mac, "--pjlink", "192.168.0.150", "--format", "csv"});
    EXPECT_EQ(run.ExitCode, c.exitCode);
    EXPECT_EQ(run.Err, c.err);
    EXPECT_EQ(run.Out, c.out.empty() ? "" : std::string(Header) + c.out);
  }
}

// Every row is decided: by its set reply, by one more search at the end, or
// before anything is sent (not found, already so).
TEST(Cli, ApplyReportsEachRow) {
  Simulator sim({"--count", "6", "--silent-mac", "02-5A-51-00-00-04", "--keep-settings-mac", "02-5A-51-00-00-03",
                 "--mute-mac", "02-5A-51-00-00-05"},
                RequestLog::On);
  QTemporaryDir dir;
  // One row for each outcome: 01 and 02 are confirmed, 09 does not exist, 03 answers with its old
  // settings, 04 ignores the request, 05 changes without answering, and 06 asks for the projector
  // address it already has. An empty mode or address keeps the controller's own value.
  const QString plan = WriteFile(dir, "room.csv",
                                 "\xEF\xBB\xBFmac,mode,ip,mask,gateway,pjlink\n"
                                 "02-5A-51-00-00-01,static,10.0.0.1,255.0.0.0,10.0.0.254,\n"
                                 "02-5A-51-00-00-02,dhcp,,,,10.0.0.99\n"
                                 "02-5A-51-00-00-09,dhcp,,,,\n"
                                 "02-5A-51-00-00-03,,,,,192.168.0.98\n"
                                 "02-5A-51-00-00-04,,,,,192.168.0.97\n"
                                 "02-5A-51-00-00-05,,,,,192.168.0.96\n"
                                 "02-5A-51-00-00-06,,,,,192.168.0.105\n");
  // A dry run says what each row would change, sends nothing, and ends as
  // apply would for the controllers it did not find.
  const CliRun dry = Cli({"apply", "--dry-run", plan});
  // The missing controller 09 alone accounts for the 5; the changes still to be made are no
  // failure of a dry run. The summary adds up to the rows of the plan: 5 + 1 + 1 = 7.
  EXPECT_EQ(dry.ExitCode, 5) << dry.Err;
  EXPECT_EQ(dry.Out, "02-5A-51-00-00-01 would change ip: 192.168.0.10 -> 10.0.0.1\n"
                     "02-5A-51-00-00-01 would change mask: 255.255.255.0 -> 255.0.0.0\n"
                     "02-5A-51-00-00-01 would change gateway: 192.168.0.1 -> 10.0.0.254\n"
                     "02-5A-51-00-00-02 would change dhcp: no -> yes\n"
                     "02-5A-51-00-00-02 would change pjlink: 192.168.0.101 -> 10.0.0.99\n"
                     "02-5A-51-00-00-09 not found\n"
                     "02-5A-51-00-00-03 would change pjlink: 192.168.0.102 -> 192.168.0.98\n"
                     "02-5A-51-00-00-04 would change pjlink: 192.168.0.103 -> 192.168.0.97\n"
                     "02-5A-51-00-00-05 would change pjlink: 192.168.0.104 -> 192.168.0.96\n"
                     "02-5A-51-00-00-06 already so\n");
  EXPECT_EQ(dry.Err, "tessaro2-cli: apply --dry-run: 7 rows: 5 would change, 1 already so, 1 not found; no set "
                     "request was sent\n");
  EXPECT_EQ(SetRequestsReceived(sim), 0);

  const CliRun run = Cli({"apply", plan});
  EXPECT_EQ(run.ExitCode, 5) << run.Err;
  // Rows 04 and 05 appear twice: as "no reply" when their turn ends, and once more after the
  // search that follows the last row. A reader of this output has to take the last line of a MAC
  // as its result.
  EXPECT_EQ(run.Out, "02-5A-51-00-00-01 ok\n"
                     "02-5A-51-00-00-02 ok\n"
                     "02-5A-51-00-00-09 not found\n"
                     "02-5A-51-00-00-03 answered with other settings: "
                     "sent static ip 192.168.0.12 mask 255.255.255.0 gateway 192.168.0.1 pjlink 192.168.0.98, "
                     "answered static ip 192.168.0.12 mask 255.255.255.0 gateway 192.168.0.1 pjlink 192.168.0.102\n"
                     "02-5A-51-00-00-04 no reply\n"
                     "02-5A-51-00-00-05 no reply\n"
                     "02-5A-51-00-00-06 already so\n"
                     "02-5A-51-00-00-04 not changed (seen in a new search)\n"
                     "02-5A-51-00-00-05 changed (seen in a new search)\n");
  // Each row is counted once, by its final outcome, so "no reply" does not appear here: 2 + 1 + 1
  // + 1 + 1 + 1 = 7.
  EXPECT_EQ(run.Err, "tessaro2-cli: apply: 7 rows: 2 confirmed, 1 changed (seen in a new search), 1 already so, "
                     "1 not changed (seen in a new search), 1 answered with other settings, 1 not found\n");
  // Rows 01 to 05 were sent. Row 09 was not found and row 06 had nothing to change, so neither led
  // to a request, and the dry run before added none.
  EXPECT_EQ(SetRequestsReceived(sim), 5);
  const std::string after = FindCsv();
  EXPECT_NE(after.find("1,02-5A-51-00-00-01,10.0.0.1,255.0.0.0,10.0.0.254, ,192.168.0.100,"), std::string::npos);
  // Looks for the projector address only, because the IP address of controller 02 now comes from
  // DHCP.
  EXPECT_NE(after.find(",Yes,10.0.0.99,"), std::string::npos);

  // A plan that changes nothing sends nothing, and ends ok.
  const QString same = WriteFile(dir, "same.csv", "mac,pjlink\n02-5A-51-00-00-06,192.168.0.105\n");
  const CliRun again = Cli({"apply", same});
  EXPECT_EQ(again.ExitCode, 0) << again.Err;
  EXPECT_EQ(again.Out, "02-5A-51-00-00-06 already so\n");
  EXPECT_EQ(again.Err, "tessaro2-cli: apply: 1 row: 1 already so\n");
  // Still the 5 of the first run.
  EXPECT_EQ(SetRequestsReceived(sim), 5);
}

// A row whose new IP address another row's controller holds waits for that
// row's confirmation, and is not sent without it: never two on one IP.
TEST(Cli, ApplyMovesAChainOfAddressesInOrderAndNeverOntoAHeldOne) {
  QTemporaryDir dir;
  // 03 moves to a free address, 02 to 03's, 01 to 02's: written in the
  // opposite order, they go out from the free end.
  const QString chain = WriteFile(dir, "chain.csv",
                                  "mac,ip\n02-5A-51-00-00-01,192.168.0.11\n02-5A-51-00-00-02,192.168.0.12\n"
                                  "02-5A-51-00-00-03,192.168.0.50\n");
  {
    Simulator sim({"--count", "3"}, RequestLog::On);
    const CliRun run = Cli({"apply", chain});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Out, "02-5A-51-00-00-03 ok\n02-5A-51-00-00-02 ok\n02-5A-51-00-00-01 ok\n");
    EXPECT_EQ(run.Err, "tessaro2-cli: apply: 3 rows: 3 confirmed\n");
  }
  // 02 does not confirm its move: 01 is not sent onto its address, and the
  // new search tells whether the address is still held or free now.
  const struct {
    const char* Flag;
    std::string Decided;
    std::string Held;
    const char* Ip02; // where 02 is after the run
  } unconfirmed[] = {
      {"--silent-mac", "not changed", "still held", "192.168.0.11"},
      {"--mute-mac", "changed", "free now, as the new search shows (apply the plan again)", "192.168.0.12"},
  };
  for (const auto& c : unconfirmed) {
    SCOPED_TRACE(c.Flag);
    // The two flags give the same silence with different truths: under --silent-mac controller 02
    // has not moved, under --mute-mac it has. While the rows run, apply cannot tell them apart and
    // must hold back 01 both times; the closing search then shows which it was.
    Simulator sim({"--count", "3", c.Flag, "02-5A-51-00-00-02"}, RequestLog::On);
    const CliRun run = Cli({"apply", chain});
    EXPECT_EQ(run.ExitCode, 5) << run.Err;
    EXPECT_EQ(run.Out, "02-5A-51-00-00-03 ok\n02-5A-51-00-00-02 no reply\n"
                       "02-5A-51-00-00-01 not sent: 192.168.0.11 by 02-5A-51-00-00-02 (line 3) did not confirm its "
                       "move\n"
                       "02-5A-51-00-00-02 " +
                           c.Decided + " (seen in a new search)\n");
    EXPECT_EQ(run.Err, "tessaro2-cli: apply: 3 rows: 1 confirmed, 1 " + c.Decided +
                           " (seen in a new search), 1 not "
                           "sent; " +
                           c.Held + ": 192.168.0.11 by 02-5A-51-00-00-02 (line 3)\n");
    // The requests of 03 and 02; the one for 01 must be missing.
    EXPECT_EQ(SetRequestsReceived(sim), 2);
    const std::string after = FindCsv();
    EXPECT_NE(after.find("1,02-5A-51-00-00-01,192.168.0.10,"), std::string::npos) << after;
    EXPECT_NE(after.find(std::string("2,02-5A-51-00-00-02,") + c.Ip02 + ","), std::string::npos) << after;
  }
  {
    // A swap with a silent controller is refused before anything is sent.
    Simulator sim({"--count", "3", "--silent-mac", "02-5A-51-00-00-02"}, RequestLog::On);
    // 01 wants the address of 02 and 02 that of 01, so no order of sending avoids a clash. A chain
    // has a free end to start from; a ring has none.
    const QString swap =
        WriteFile(dir, "swap.csv", "mac,ip\n02-5A-51-00-00-01,192.168.0.11\n02-5A-51-00-00-02,192.168.0.10\n");
    const CliRun run = Cli({"apply", swap});
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_EQ(run.Err, "tessaro2-cli: " + swap.toStdString() +
                           ":2: ip \"192.168.0.11\": is held now by the controller of another row, and the rows on "
                           "lines 2, 3 each take an address another of them holds (a swap): one would have to take "
                           "it while it is still held. Do it in two plans: first move one of them to a free address, "
                           "then the others\ntessaro2-cli: the plan was refused; nothing was set\n");
    EXPECT_EQ(SetRequestsReceived(sim), 0);
  }
}

// The set request went out, no reply came, and the network failed before the
// search that would tell: the controller may have changed, with an exit code
// of its own.
TEST(Cli, ASetWhoseNetworkFailsAfterTheRequestSaysTheControllerMayHaveChanged) {
  Simulator sim({"--count", "2", "--mute-mac", "02-5A-51-00-00-02"}, RequestLog::On);
  QProcess cli;
  // Started directly, not through Cli, because the test has to act while the command is waiting
  // for its reply. The wait of 1000 ms is the time in which the route must be taken away.
  cli.start(TESSARO_CLI_PATH, {"set", "02-5A-51-00-00-02", "--pjlink", "10.0.0.9", "--wait", "1000"});
  const QDeadlineTimer deadline(10000);
  // Waits for the log, not for a fixed time: the network may fail only after the request has
  // arrived. The deadline keeps a command that sends nothing from blocking the test; the ASSERT
  // below then reports it.
  while (sim.Log().count("set request") < 1 && !deadline.hasExpired()) {
    QThread::msleep(10);
  }
  ASSERT_EQ(sim.Log().count("set request"), 1);
  // Without this route the broadcast of the second search cannot be sent, so the command has no
  // way left to learn what the controller holds.
  ASSERT_EQ(test::RunHostCommand("ip route del 255.255.255.255 dev lo"), 0);
  ASSERT_TRUE(cli.waitForFinished(10000));
  // Put back before the results are checked, so that a failed check does not leave the network
  // without its route.
  test::RunHostCommand("ip route replace 255.255.255.255 dev lo");
  // Differs from exit 1, where nothing has been changed: after 10 the state of the controller is
  // open and has to be looked up.
  EXPECT_EQ(cli.exitCode(), 10);
  EXPECT_EQ(cli.readAllStandardError().toStdString(),
            "tessaro2-cli: the set request for 02-5A-51-00-00-02 went out, then the network failed (no network adapter "
            "is connected: check the cable or the Wi-Fi): the controller may have changed; a new find shows what it "
            "holds\n");
}

// However a run is cut short while its second row waits for the answer, that
// row finishes, no further row is sent, and standard error ends with what
// became of each row.
TEST(Cli, AnInterruptedApplySendsNoFurtherRowAndSaysWhatItDid) {
  struct Case {
    const char* Name;
    // Called while the second row is waiting for its reply, which the simulator holds back for 400
    // ms.
    std::function<void(QProcess&)> Interrupt; // once the second set request is out
    bool IntoHead;                            // the output goes to `head -n 1`
    std::string Out;                          // what the reader got
    std::string Reason;
  };
  const std::string rowsOk = "02-5A-51-00-00-01 ok\n02-5A-51-00-00-02 ok\n";
  // When the route is gone, the third row is tried and fails, so it has a line of its own in the
  // output. In the other cases the run stops between two rows and the third is not tried at all.
  // The count of rows not sent is 2 either way.
  std::vector<Case> cases = {
      {"a failed send", [](QProcess&) { ASSERT_EQ(test::RunHostCommand("ip route del 255.255.255.255 dev lo"), 0); },
       false, rowsOk + "02-5A-51-00-00-03 send failed\n",
       "a set request could not be sent: no network adapter is connected: check the cable or the Wi-Fi\n"},
  };
#ifndef _WIN32
  // On Unix terminate() sends SIGTERM, which the program catches in order to end by itself.
  cases.push_back({"a termination signal", [](QProcess& cli) { cli.terminate(); }, false, rowsOk,
                   "Ctrl+C or a termination signal\n"});
  // `head -n 1` is gone when the second row is written.
  cases.push_back(
      {"a closed output", [](QProcess&) {}, true, "02-5A-51-00-00-01 ok\n", "standard output could not be written\n"});
#endif
  QTemporaryDir dir;
  const QString plan = WriteFile(dir, "room.csv",
                                 "mac,pjlink\n02-5A-51-00-00-01,10.0.0.1\n02-5A-51-00-00-02,10.0.0.2\n"
                                 "02-5A-51-00-00-03,10.0.0.3\n02-5A-51-00-00-04,10.0.0.4\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Unicast replies still come when the broadcast route is gone.
    Simulator sim({"--count", "4", "--delay-ms", "400", "--reply", "unicast"}, RequestLog::On);
    QProcess cli;
    QProcess head;
    // Where the text that reaches the user can be read: from head when the output is piped into
    // it, otherwise from the program itself. Standard error is read from the program in both
    // cases.
    QProcess& reader = c.IntoHead ? head : cli;
    if (c.IntoHead) {
      // The pipe has to be set up before either process starts.
      cli.setStandardOutputProcess(&head);
      head.start("head", {"-n", "1"});
    }
    // The wait of 600 ms is longer than the simulator's delay of 400, so the second row can still
    // be confirmed after the interruption.
    cli.start(TESSARO_CLI_PATH, {"apply", "--wait", "600", plan});
    const QDeadlineTimer deadline(10000);
    while (sim.Log().count("set request") < 2 && !deadline.hasExpired()) {
      QThread::msleep(10);
    }
    ASSERT_EQ(sim.Log().count("set request"), 2) << "the second row was not sent";
    c.Interrupt(cli);
    ASSERT_TRUE(cli.waitForFinished(10000));
    // Needed before SetRequestsReceived, whose search goes out by broadcast. "replace" also works
    // when the route was not removed, as in the cases without a failed send.
    test::RunHostCommand("ip route replace 255.255.255.255 dev lo");
    reader.waitForFinished(5000);
    // The program must end by itself with a code; death by a signal would show here as CrashExit.
    EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(cli.exitCode(), 8);
    EXPECT_EQ(reader.readAllStandardOutput().toStdString(), c.Out);
    const std::string err = cli.readAllStandardError().toStdString();
    // Only the end is compared, since other messages may come before it. The second row counts as
    // confirmed: the interruption takes effect between rows, not while a request is out.
    EXPECT_TRUE(err.ends_with("tessaro2-cli: apply stopped before line 4 (02-5A-51-00-00-03); no further set request "
                              "was sent: " +
                              c.Reason + "tessaro2-cli: apply: 4 rows: 2 confirmed, 2 not sent\n"))
        << err;
    EXPECT_EQ(SetRequestsReceived(sim), 2);
  }
}

#ifndef _WIN32
#ifndef _WIN32 // head, as the shell's pipe would have it
// A reader that closes the pipe once it has its lines (`find | head`) ends
// find quietly, with the exit code it would have had; apply's stop on a
// closed output stays (above).
TEST(Cli, FindIntoAReaderThatClosesThePipeEndsQuietly) {
  // Far more than a pipe holds: head is gone before the list is written.
  Simulator sim({"--count", "1000"});
  QProcess cli;
  QProcess head;
  cli.setStandardOutputProcess(&head);
  head.start("head", {"-n", "1"});
  cli.start(TESSARO_CLI_PATH, {"find", "--format", "json"});
  ASSERT_TRUE(cli.waitForFinished(15000));
  head.waitForFinished(5000);
  // The JSON opens with its bracket on a line of its own, and that line is all head passes on.
  EXPECT_EQ(head.readAllStandardOutput().toStdString(), "[\n");
  // An unhandled SIGPIPE would end the program with CrashExit. A closed pipe is no error for find,
  // since its list changes nothing; apply has to stop there, because nobody would see what it goes
  // on to do.
  EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(cli.exitCode(), 0);
  EXPECT_EQ(cli.readAllStandardError().toStdString(), "");
}
#endif

// A hang-up the caller ignores (nohup) stays ignored, also after a
// termination signal has stopped the run: it ends with its summary.
TEST(Cli, AnApplyUnderNohupIsNotStoppedByAHangUp) {
  struct Case {
    std::vector<int> Signals;
    int ExitCode;
    std::string Out;
    std::string ErrEnd;
  };
  // The first case shows that the ignored hang-up does not stop the run. In the second SIGTERM
  // stops it after the row in flight, and the hang-up that follows must not cut off the summary.
  const Case cases[] = {
      {{SIGHUP},
       0,
       "02-5A-51-00-00-01 ok\n02-5A-51-00-00-02 ok\n02-5A-51-00-00-03 ok\n",
       "tessaro2-cli: apply: 3 rows: 3 confirmed\n"},
      {{SIGTERM, SIGHUP},
       8,
       "02-5A-51-00-00-01 ok\n",
       "no further set request was sent: Ctrl+C or a termination signal\n"
       "tessaro2-cli: apply: 3 rows: 1 confirmed, 2 not sent\n"},
  };
  QTemporaryDir dir;
  const QString plan = WriteFile(dir, "room.csv",
                                 "mac,pjlink\n02-5A-51-00-00-01,10.0.0.1\n02-5A-51-00-00-02,10.0.0.2\n"
                                 "02-5A-51-00-00-03,10.0.0.3\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ExitCode);
    Simulator sim({"--count", "3", "--delay-ms", "300", "--reply", "unicast"}, RequestLog::On);
    QProcess cli;
    // An ignored signal stays ignored across exec, which is how nohup works too. exec also keeps
    // the process ID, so the signals sent below reach the program and not the shell. $0 is the
    // program's path and $1 the plan.
    cli.start("/bin/sh", {"-c", R"(trap '' HUP; exec "$0" apply --wait 600 "$1")", TESSARO_CLI_PATH, plan});
    const QDeadlineTimer deadline(10000);
    while (sim.Log().count("set request") < 1 && !deadline.hasExpired()) {
      QThread::msleep(10);
    }
    ASSERT_EQ(sim.Log().count("set request"), 1) << "the first row was not sent";
    for (const int signal : c.Signals) {
      ::kill(static_cast<pid_t>(cli.processId()), signal);
      // Gives the program time to handle one signal before the next arrives. Two pauses take 100
      // ms, well within the 300 ms the simulator delays its reply, so both signals fall into the
      // first row.
      QThread::msleep(50);
    }
    ASSERT_TRUE(cli.waitForFinished(10000));
    EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(cli.exitCode(), c.ExitCode);
    EXPECT_EQ(cli.readAllStandardOutput().toStdString(), c.Out);
    const std::string err = cli.readAllStandardError().toStdString();
    EXPECT_TRUE(err.ends_with(c.ErrEnd)) << err;
  }
}
#endif

// A refused plan sends no set request at all, whatever its other rows hold,
// and names every row at fault ("{plan}" stands for its path).
TEST(Cli, ApplyRefusesAWholePlanBeforeAnySetRequest) {
  QTemporaryDir dir;
  Simulator sim({"--count", "4", "--dhcp-every", "4"}, RequestLog::On);
  // A row that would pass by itself. It stands first in each plan below, so a command that sent
  // rows while still checking would have sent this one, and the count at the end would show it.
  const std::string rowOne = "02-5A-51-00-00-01,static,192.168.0.21,255.255.255.0,192.168.0.1,\n";
  struct Case {
    const char* name;
    std::string plan;
    std::string err; // after "tessaro2-cli: PATH:"
  };
  const Case cases[] = {
      {"typo.csv", rowOne + "02-5A-51-00-00-02,static,192.168.O.22,255.255.255.0,192.168.0.1,\n" + rowOne,
       "2: ip \"192.168.O.22\": is not an IPv4 address: \"O\" is not a number\n"
       "tessaro2-cli: {plan}:3: 02-5A-51-00-00-01 is already planned on line 1"},
      {"same-ip.csv", rowOne + "02-5A-51-00-00-02,,192.168.0.30,,,\n02-5A-51-00-00-03,,192.168.0.30,,,\n",
       "3: ip \"192.168.0.30\": is also the IP address planned on line 2"},
      {"taken.csv", rowOne + "02-5A-51-00-00-02,,192.168.0.12,,,\n",
       "2: ip \"192.168.0.12\": is the IP address of controller 02-5A-51-00-00-03, which is left as it is"},
      {"dhcp.csv", rowOne + "02-5A-51-00-00-04,,192.168.0.40,,,\n",
       "2: ip \"192.168.0.40\": is given, but with DHCP the controller would not use it (it reports 192.168.0.13); "
       "make the row static to give it this address"},
      {"strand.csv", rowOne + "02-5A-51-00-00-02,,,255.255.255.248,,\n",
       "2: gateway \"192.168.0.1\" (the controller's current value): is outside the subnet 192.168.0.8/29 of the "
       "IP address 192.168.0.11"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString plan = WriteFile(dir, c.name, QByteArray::fromStdString(c.plan));
    const CliRun run = Cli({"apply", plan});
    EXPECT_EQ(run.ExitCode, 2);
    // The path is known only once the temporary directory exists, so the table holds a
    // placeholder.
    const std::string err = QString::fromStdString(c.err).replace("{plan}", plan).toStdString();
    EXPECT_EQ(run.Err, "tessaro2-cli: " + plan.toStdString() + ":" + err +
                           "\ntessaro2-cli: the plan was refused; nothing was set\n");
    EXPECT_EQ(run.Out, "");
  }
  // Checked once for all the cases, since one simulator has served them all.
  EXPECT_EQ(SetRequestsReceived(sim), 0);

  // The same log counts the set requests of a plan that passes; a row that
  // changes nothing is not sent.
  const QString good = WriteFile(dir, "good.csv", QByteArray::fromStdString(rowOne + "02-5A-51-00-00-04,,,,,\n"));
  const CliRun run = Cli({"apply", good});
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Out, "02-5A-51-00-00-01 ok\n02-5A-51-00-00-04 already so\n");
  // One request for two rows: the empty row of 04 asks for nothing.
  EXPECT_EQ(SetRequestsReceived(sim), 1);
}

namespace {

// The rows of a CSV listing, header not counted.
int Rows(const std::string& csv) { return static_cast<int>(std::count(csv.begin(), csv.end(), '\n')) - 1; }

} // namespace

TEST(CliSite, FindListsEveryControllerOnceWhateverTheCount) {
  Simulator sim({"--count", "40", "--duplicate"});
  const CliRun run = Cli({"find", "--format", "csv", "--all-interfaces"});
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(Rows(run.Out), 40) << run.Out;
  EXPECT_NE(run.Out.find("\r\n40,02-5A-51-00-00-28,192.168.0.49,"), std::string::npos) << run.Out;
  EXPECT_EQ(run.Err, "");

  const CliRun enough = Cli({"find", "--format", "csv", "--expect", "40"});
  EXPECT_EQ(enough.ExitCode, 0) << enough.Err;
  EXPECT_EQ(Rows(enough.Out), 40);
  // 41 cannot be reached, so both rounds are used up. The 40 rows are still printed: too few
  // controllers change the exit code and add a message, but do not hold back the list.
  const CliRun short_ = Cli({"find", "--format", "csv", "--expect", "41", "--rounds", "2"});
  EXPECT_EQ(short_.ExitCode, 3);
  EXPECT_EQ(Rows(short_.Out), 40);
  EXPECT_EQ(short_.Err, "tessaro2-cli: expected 41 controllers, found 40\n");
}

// No simulator runs here. An empty list is a valid result, so the exit code stays 0 without
// --expect; the header is printed all the same, and the explanation goes to standard error, where
// it does not disturb a program that reads the CSV.
TEST(CliSite, FindWithNoControllerSaysWhereTheSearchWent) {
  const CliRun run = Cli({"find", "--format", "csv"});
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(Rows(run.Out), 0);
  // The test network has loopback only.
  EXPECT_EQ(run.Err, "tessaro2-cli: no controller answered; no network adapter with an IPv4 address is up, so the "
                     "search went only where the routing table sends it\n");
}

TEST(CliSite, LateAndIntermittentControllersAreFoundWithWaitAndRounds) {
  {
    // The replies come after 1200 ms, later than the default window of a second but within the
    // 1500 ms given here. The block ends this simulator before the next one starts.
    Simulator late({"--count", "3", "--delay-ms", "1200"});
    EXPECT_EQ(Rows(Cli({"find", "--format", "csv", "--wait", "1500"}).Out), 3);
  }
  Simulator intermittent({"--count", "6", "--every-other-search"});
  // A controller that leaves out every other search is met by the second round if the first missed
  // it. The list is the union of both rounds.
  const CliRun run = Cli({"find", "--format", "csv", "--rounds", "2"});
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(Rows(run.Out), 6) << run.Out;
}

// Two devices answer for one MAC: find lists it once with a warning, check
// reports it, and nothing is set that would take a value from either record.
TEST(CliSite, AMacWithTwoDifferentRecordsIsListedOnceAndNotSetByGuess) {
  Simulator sim({"--count", "3", "--conflict-mac", "02-5A-51-00-00-02"}, RequestLog::On);
  const CliRun run = Cli({"find", "--format", "csv"});
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(Rows(run.Out), 3) << run.Out;
  // Compares the beginning only; the rest of the line describes the two records, and the check
  // below picks out the text of the second device.
  EXPECT_EQ(run.Err.rfind("tessaro2-cli: warning: 02-5A-51-00-00-02 answered with two different records", 0), 0U)
      << run.Err;
  EXPECT_NE(run.Err.find("\"other device\""), std::string::npos) << run.Err;

  const CliRun check = Cli({"check"});
  // check treats the doubled MAC as a finding, hence 6, whereas find only warns and ends with 0.
  EXPECT_EQ(check.ExitCode, 6) << check.Out;
  EXPECT_NE(check.Out.find("same-mac"), std::string::npos) << check.Out;

  // A set request would reach both devices, a full row's too.
  QTemporaryDir dir;
  for (const char* row : {"02-5A-51-00-00-02,,,,,192.168.0.150\n",
                          "02-5A-51-00-00-02,static,192.168.0.60,255.255.255.0,192.168.0.1,192.168.0.150\n"}) {
    // The first row leaves values open that would have to come from one of the two records. The
    // second gives every value and is refused all the same.
    const QString plan = WriteFile(dir, "plan.csv", row);
    const CliRun apply = Cli({"apply", plan});
    EXPECT_EQ(apply.ExitCode, 2);
    EXPECT_NE(apply.Err.find(plan.toStdString() + ":1: 02-5A-51-00-00-02 answered with two different records"),
              std::string::npos)
        << apply.Err;
    EXPECT_NE(apply.Err.find("; a set request to it would reach both, so it is not set\n"), std::string::npos)
        << apply.Err;
  }
  // All four addresses are given, so set needs nothing from the records either, and still must not
  // send.
  const CliRun set = Cli({"set", "02-5A-51-00-00-02", "--ip", "192.168.0.60", "--mask", "255.255.255.0", "--gateway",
                          "192.168.0.1", "--pjlink", "192.168.0.150"});
  EXPECT_EQ(set.ExitCode, 2);
  EXPECT_NE(set.Err.find("a set request to it would reach both"), std::string::npos) << set.Err;
  // Covers both plans and the set command together.
  EXPECT_EQ(SetRequestsReceived(sim), 0);
}

TEST(CliSite, CheckReportsEachFindingWithItsMacs) {
  QTemporaryDir dir;
  // Each row brings its own fault. Rows 1 and 2 share an address and a projector, and the address
  // of row 3 is that projector's. The gateway of row 3 is in another network, row 4 has the
  // broadcast address of its subnet, the mask of row 5 has a gap, and row 6 is on DHCP. Read from
  // a file, so no simulator is needed.
  const QString site =
      WriteFile(dir, "site.csv",
                QByteArray(Header) + "1,02-00-00-00-00-01,192.168.0.10,255.255.255.0,192.168.0.1, ,192.168.0.100,a\r\n"
                                     "2,02-00-00-00-00-02,192.168.0.10,255.255.255.0,192.168.0.1, ,192.168.0.100,b\r\n"
                                     "3,02-00-00-00-00-03,192.168.0.100,255.255.255.0,10.0.0.1, ,0.0.0.0,c\r\n"
                                     "4,02-00-00-00-00-04,192.168.0.255,255.255.255.0,192.168.0.1, ,0.0.0.0,d\r\n"
                                     "5,02-00-00-00-00-05,192.168.0.20,255.0.255.0,192.168.0.1, ,0.0.0.0,e\r\n"
                                     "6,02-00-00-00-00-06,10.77.0.100,255.255.255.0,10.77.0.1,Yes,0.0.0.0,f\r\n");
  const CliRun csv = Cli({"check", "--from", site, "--format", "csv"});
  EXPECT_EQ(csv.ExitCode, 6) << csv.Err;
  EXPECT_EQ(csv.Err, "tessaro2-cli: checked 6 controllers\n");
  // The order of the MACs carries meaning: in ip-is-projector the first is the controller with the
  // address, and the others drive a projector there. Row 3 appears in two findings, as one fault
  // does not hide another.
  EXPECT_EQ(csv.Out, "finding,macs,detail\r\n"
                     "same-ip,02-00-00-00-00-01 02-00-00-00-00-02,share the IP address 192.168.0.10\r\n"
                     "ip-is-projector,02-00-00-00-00-03 02-00-00-00-00-01 02-00-00-00-00-02,the IP address "
                     "192.168.0.100 of the first is the PJLink address of the other 2\r\n"
                     "same-projector,02-00-00-00-00-01 02-00-00-00-00-02,drive one projector at 192.168.0.100\r\n"
                     "gateway,02-00-00-00-00-03,the gateway 10.0.0.1 is outside the subnet of 192.168.0.100 / "
                     "255.255.255.0\r\n"
                     "network-or-broadcast,02-00-00-00-00-04,the IP address 192.168.0.255 is the broadcast address of "
                     "its subnet\r\n"
                     "mask,02-00-00-00-00-05,the subnet mask 255.0.255.0 is not contiguous\r\n"
                     "dhcp,02-00-00-00-00-06,on DHCP: its addresses come from the DHCP server\r\n");

  // The simulator's default site: nothing but information.
  Simulator sim({"--count", "4", "--dhcp-every", "4"});
  const CliRun json = Cli({"check", "--format", "json"});
  // The DHCP finding is information only. It is listed but does not lead to exit 6.
  EXPECT_EQ(json.ExitCode, 0) << json.Err;
  EXPECT_EQ(json.Err, "tessaro2-cli: checked 4 controllers\n");
  const QJsonArray findings = QJsonDocument::fromJson(QByteArray::fromStdString(json.Out)).array();
  ASSERT_EQ(findings.size(), 1) << json.Out;
  EXPECT_EQ(findings[0].toObject()["finding"], "dhcp");
  EXPECT_EQ(findings[0].toObject()["macs"].toArray(), QJsonArray{"02-5A-51-00-00-04"});

  const QString bad =
      WriteFile(dir, "bad.csv", QByteArray(Header) + "1,02-00,1.2.3.4,255.0.0.0,0.0.0.0, ,0.0.0.0,\r\n");
  const CliRun refused = Cli({"check", "--from", bad});
  EXPECT_EQ(refused.ExitCode, 2);
  EXPECT_EQ(refused.Err, "tessaro2-cli: " + bad.toStdString() + ":2: not a MAC address: \"02-00\"\n");
}

// Takes a snapshot, changes three controllers, compares, and then applies the snapshot itself as a
// plan. This shows that the output of find is also valid input for apply, which makes a saved list
// a way back.
TEST(CliSite, ASnapshotChangedAndPutBackComparesEqual) {
  Simulator sim({"--count", "10", "--dhcp-every", "5"});
  QTemporaryDir dir;
  const QString before = dir.filePath("before.csv");
  ASSERT_EQ(Cli({"find", "--format", "csv"}, before).ExitCode, 0);
  // With every fifth controller on DHCP, 05 starts there and is made static, while 07 goes the
  // other way. Row 02 leaves mask and gateway empty and keeps them. The plan has no header.
  const QString plan = WriteFile(dir, "plan.csv",
                                 "02-5A-51-00-00-02,static,192.168.0.60,,,192.168.0.160\n"
                                 "02-5A-51-00-00-05,static,192.168.0.61,255.255.255.0,192.168.0.1,\n"
                                 "02-5A-51-00-00-07,dhcp,,,,\n");
  EXPECT_EQ(Cli({"apply", plan}).ExitCode, 0);
  const QString changed = dir.filePath("changed.json");
  ASSERT_EQ(Cli({"find", "--format", "json"}, changed).ExitCode, 0);

  // The lists are in different formats on purpose: diff compares what they say, not how they are
  // written. Exit 1 means that there are differences, as with the usual diff.
  const CliRun diff = Cli({"diff", before, changed});
  EXPECT_EQ(diff.ExitCode, 1) << diff.Err;
  EXPECT_EQ(diff.Out, "02-5A-51-00-00-02 changed ip: 192.168.0.11 -> 192.168.0.60\n"
                      "02-5A-51-00-00-02 changed pjlink: 192.168.0.101 -> 192.168.0.160\n"
                      "02-5A-51-00-00-05 changed dhcp: yes -> no\n"
                      "02-5A-51-00-00-05 changed ip: 192.168.0.14 -> 192.168.0.61\n"
                      "02-5A-51-00-00-07 changed dhcp: no -> yes\n"
                      "02-5A-51-00-00-07 changed ip: 192.168.0.16 -> 10.77.0.100\n");

  const CliRun putBack = Cli({"apply", before});
  EXPECT_EQ(putBack.ExitCode, 0) << putBack.Out << putBack.Err;
  const QString after = dir.filePath("after.csv");
  ASSERT_EQ(Cli({"find", "--format", "csv"}, after).ExitCode, 0);
  const CliRun same = Cli({"diff", before, after});
  EXPECT_EQ(same.ExitCode, 0) << same.Out;
  // Nothing may be left over, including the controllers that were moved off DHCP or onto it.
  EXPECT_EQ(same.Out, "");
}

// A cell that find guarded against formulas reads back as the text it guarded.
TEST(CliSite, AListSavedAsCsvAndAsJsonReadsBackEqual) {
  // A formula, and a text that starts with the apostrophe that guards one.
  for (const auto& [info, cell] : {std::pair{"=1+1", ",\"'=1+1\"\r\n"}, std::pair{"'=1+1", ",\"''=1+1\"\r\n"}}) {
    SCOPED_TRACE(info);
    Simulator sim({"--count", "3", "--info", info});
    QTemporaryDir dir;
    const QString csv = dir.filePath("site.csv");
    const QString json = dir.filePath("site.json");
    ASSERT_EQ(Cli({"find", "--format", "csv"}, csv).ExitCode, 0);
    ASSERT_EQ(Cli({"find", "--format", "json"}, json).ExitCode, 0);
    QFile saved(csv);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // Makes sure that the guard is really in the file. Without this the comparison below would
    // also pass if neither writing nor reading knew of it.
    EXPECT_TRUE(saved.readAll().contains(cell));
    // The JSON holds the text without a guard, so the two lists are equal only if reading the CSV
    // takes off exactly one apostrophe: ''=1+1 becomes '=1+1, not =1+1.
    const CliRun diff = Cli({"diff", csv, json});
    EXPECT_EQ(diff.ExitCode, 0) << diff.Out << diff.Err;
    EXPECT_EQ(diff.Out, "");
  }
}

// A list comes back as it was written, whatever its controllers' texts hold:
// the window's Copy All (its lines as ListLine makes them, tab-separated) and
// find's CSV of hostile information texts read back as those very texts, and
// diff finds the two lists equal.
TEST(CliSite, AHostileListReadsBackFromCopyAllAndFromFind) {
  // Texts that could break a list: separators, quotes, line ends, control bytes, bytes above 0x7F,
  // formulas, and backslash sequences that look like escapes already. "\\x9b" is four plain
  // characters and must stay different from the single byte 0x9B.
  const std::vector<std::string> infos = {"a,b\"c",  "\"quoted\"",  "C:\\x41\\dir", "\\",
                                          "\\\\x1b", "\x1b[2J\x07", "tab\there",    "line\r\nend",
                                          "=1+1",    "'=1+1",       "\x9b\xff",     "\\x9b"};
  std::vector<NumberedRecord> records;
  std::vector<std::string> texts;
  std::string copied;
  std::vector<std::string> captions;
  captions.reserve(DeviceColumnCaptions.size());
  for (const char16_t* caption : DeviceColumnCaptions) {
    captions.push_back(Utf8(caption));
  }
  copied = ListLine(captions, '\t') + "\n";
  for (std::size_t i = 0; i < infos.size(); ++i) {
    // Each text gets a controller of its own, with the MAC and the IP address counted up, so that
    // the rows stay distinct and in order.
    DiscoveryPacket record =
        ReportedRecord(MacAddress{2, 0, 0, 0, 0, static_cast<std::uint8_t>(i + 1)},
                       {false, 0xC0A8000Au + static_cast<std::uint32_t>(i), 0xFFFFFF00, 0xC0A80001, 0});
    // Overwrites the information field from its start. The texts must not be longer than that
    // field, as nothing here cuts them.
    std::ranges::copy(infos[i], record.begin() + InfoOffset);
    records.push_back({static_cast<int>(i), record});
    // The expected text is the one shown to the user, in which control characters may already be
    // replaced, and not the raw bytes of the record.
    texts.push_back(Utf8(ShownInfoText(record)));
    std::vector<std::string> cells;
    // Built from the same row cells and the same ListLine call with a tab that the comment above
    // describes, so the test needs no window.
    for (const std::u16string& cell : MakeDeviceRow(static_cast<int>(i), record)) {
      cells.push_back(Utf8(cell));
    }
    copied += ListLine(cells, '\t') + "\n";
  }
  const QTemporaryDir dir;
  const QString copyAll = WriteFile(dir, "copied.txt", QByteArray::fromStdString(copied));
  // The second list takes the other path, through the CSV that find prints, from the very same
  // records.
  const QString found = WriteFile(dir, "found.csv", QByteArray::fromStdString(RenderRows(records, OutputFormat::Csv)));
  for (const QString& list : {copyAll, found}) {
    SCOPED_TRACE(list.toStdString());
    QFile file(list);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto read = ParseSavedList(file.readAll().toStdString());
    // Value is of use only when there is no error, so the test stops here and prints the reason.
    ASSERT_FALSE(read.Error) << read.Error->Text();
    std::vector<std::string> readTexts;
    std::ranges::transform(read.Value, std::back_inserter(readTexts), &SavedController::Info);
    EXPECT_EQ(readTexts, texts);
  }
  const CliRun diff = Cli({"diff", copyAll, found});
  EXPECT_EQ(diff.ExitCode, 0) << diff.Out << diff.Err;
  EXPECT_EQ(diff.Out, "");
}

// A list of as many controllers as a search keeps, in either format, is read
// by check --from and diff.
TEST(CliSite, AListOfEveryControllerASearchKeepsIsCheckedAndCompared) {
  const std::vector<NumberedRecord> records = test::EveryControllerASearchKeeps();
  const QTemporaryDir dir;
  const QString csv = WriteFile(dir, "site.csv", QByteArray::fromStdString(RenderRows(records, OutputFormat::Csv)));
  const QString json = WriteFile(dir, "site.json", QByteArray::fromStdString(RenderRows(records, OutputFormat::Json)));
  const CliRun check = Cli({"check", "--from", csv});
  EXPECT_EQ(check.ExitCode, 0) << check.Err;
  // The number shows that the whole list was read, not just a part that stayed under some limit.
  // It is as large as the store of a search allows.
  EXPECT_EQ(check.Err, "tessaro2-cli: checked 65536 controllers\n");
  const CliRun diff = Cli({"diff", csv, json});
  EXPECT_EQ(diff.ExitCode, 0) << diff.Err;
  EXPECT_EQ(diff.Out, "");
}

// Whatever apply takes, it leaves no finding for check that was not there
// before: plans drawn at random from addresses near the site's own, so that
// many clash and are refused, and the rest are applied.
TEST(CliSite, AnAppliedPlanLeavesNoNewFinding) {
  Simulator sim({"--count", "6", "--dhcp-every", "3"});
  // The findings as a set, so that two checks can be compared. Those marked as information are
  // left out, because a plan may well switch a controller to DHCP.
  const auto findings = [] {
    const CliRun check = Cli({"check", "--format", "json"});
    std::set<std::string> reported; // finding and MACs; the detail may name a changed address
    for (const QJsonValue finding : QJsonDocument::fromJson(QByteArray::fromStdString(check.Out)).array()) {
      if (!finding["information"].toBool()) {
        reported.insert((finding["finding"].toString() + " " +
                         QJsonDocument(finding["macs"].toArray()).toJson(QJsonDocument::Compact))
                            .toStdString());
      }
    }
    return reported;
  };
  // A fixed seed, and plain remainders instead of a library distribution: the standard defines the
  // sequence of mt19937, so the same plans come up with each library and a failure can be
  // repeated.
  std::mt19937 random(2026);
  const auto pick = [&random](const std::vector<std::string>& choices) { return choices[random() % choices.size()]; };
  QTemporaryDir dir;
  int applied = 0;
  std::set<std::string> before = findings();
  for (int round = 0; round < 16; ++round) {
    // A few controllers, one or two settings each.
    std::string plan = "mac,mode,ip,mask,gateway,pjlink\n";
    for (int controller = 1; controller <= 6; ++controller) {
      // Each controller takes part with a chance of one in three.
      if (random() % 3 != 0) {
        continue;
      }
      // One cell for each column after the MAC, in the order of the header: mode, ip, mask,
      // gateway, pjlink. Cells left empty keep the controller's value.
      std::string cells[5];
      for (int set = 0; set < 2; ++set) {
        // Both draws can hit the same field, and the later one then wins. That is how a row comes
        // to have one setting instead of two.
        const std::size_t field = random() % 5;
        cells[field] = pick(std::vector<std::vector<std::string>>{
            {"static", "dhcp"},
            {"192.168.0.10", "192.168.0.12", "192.168.0.20", "192.168.0.21", "192.168.0.100"},
            {"255.255.255.0", "255.255.0.0", "255.255.255.252"},
            {"192.168.0.1", "192.168.0.20", "0.0.0.0"},
            {"0.0.0.0", "192.168.0.100", "192.168.0.101", "192.168.0.21"}}[field]);
      }
      plan += "02-5A-51-00-00-0" + std::to_string(controller);
      for (const std::string& cell : cells) {
        plan += "," + cell;
      }
      plan += "\n";
    }
    SCOPED_TRACE(plan);
    const CliRun run = Cli({"apply", WriteFile(dir, "plan.csv", QByteArray::fromStdString(plan))});
    // Covers plans with a clash and also a round that drew no controller, since a plan with only a
    // header is refused too. The controllers are unchanged, so the earlier findings stay valid for
    // the next round.
    if (run.ExitCode == 2) {
      continue; // refused whole, nothing sent
    }
    // No controller here is silent or missing, so a plan that was accepted has to succeed in full.
    EXPECT_EQ(run.ExitCode, 0) << run.Out << run.Err;
    ++applied;
    const std::set<std::string> after = findings();
    std::vector<std::string> added;
    // Needs sorted input, which std::set provides. Only new findings count; a plan may remove old
    // ones.
    std::ranges::set_difference(after, before, std::back_inserter(added));
    EXPECT_EQ(added, std::vector<std::string>{});
    // The next plan starts from the state this one left, so the rounds build on each other.
    before = after;
  }
  // If nearly all plans were refused, the loop would pass without having tested anything.
  EXPECT_GE(applied, 3);
}

TEST(CliSite, DiffNamesAddedAndRemovedControllersAndRefusesBadLists) {
  QTemporaryDir dir;
  // One list is CSV and the other JSON, with no controller in common: the first list's is reported
  // as removed and the second's as added, each with all its settings, since there is nothing to
  // compare them with.
  const QString a = WriteFile(
      dir, "a.csv", QByteArray(Header) + "1,02-00-00-00-00-01,192.168.0.10,255.255.255.0,192.168.0.1, ,0.0.0.0,x\r\n");
  const QString b = WriteFile(dir, "b.json",
                              R"([{"mac":"02-00-00-00-00-02","ip":"10.0.0.2","mask":"255.0.0.0",)"
                              R"("gateway":"0.0.0.0","dhcp":false,"pjlink":"0.0.0.0","info":"y"}])");
  const CliRun run = Cli({"diff", a, b});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Out, "02-00-00-00-00-01 removed: dhcp no ip 192.168.0.10 mask 255.255.255.0 gateway 192.168.0.1 "
                     "pjlink 0.0.0.0 info \"x\"\n"
                     "02-00-00-00-00-02 added: dhcp no ip 10.0.0.2 mask 255.0.0.0 gateway 0.0.0.0 pjlink 0.0.0.0 "
                     "info \"y\"\n");
  // One entry for each way a list can be wrong: a field missing in JSON, broken JSON, a missing
  // column, a cell with an unknown value, and a MAC listed twice. The last message names both
  // lines.
  const struct {
    QByteArray Content;
    std::string Error;
  } bad[] = {
      {R"([{"mac":"02-00-00-00-00-02"}])", R"(:1: controller 1: no text "ip")"},
      {"[1,", ":1: not JSON"},
      {"No,MAC Address,IP Address\r\n", ":1: no column \"DHCP\" in the header row"},
      {QByteArray(Header) + "1,02-00-00-00-00-01,192.168.0.10,255.255.255.0,192.168.0.1,maybe,0.0.0.0,\r\n",
       ":2: DHCP must be Yes or empty"},
      {QByteArray(Header) + "1,02-00-00-00-00-01,192.168.0.10,255.255.255.0,192.168.0.1, ,0.0.0.0,\r\n"
                            "2,02-00-00-00-00-01,192.168.0.11,255.255.255.0,192.168.0.1, ,0.0.0.0,\r\n",
       ":3: 02-00-00-00-00-01 is already listed on line 2"},
  };
  for (const auto& [content, error] : bad) {
    const QString path = WriteFile(dir, "bad", content);
    // The first list is good, so the refusal must come from the second, and the message has to
    // carry its path.
    const CliRun refused = Cli({"diff", a, path});
    EXPECT_EQ(refused.ExitCode, 2) << content.toStdString();
    EXPECT_EQ(refused.Err.rfind("tessaro2-cli: " + path.toStdString() + error, 0), 0U) << refused.Err;
  }
  // Wrong usage and a missing file end with 2, so that a script can tell them from 1, which says
  // that the lists differ.
  EXPECT_EQ(Cli({"diff", a}).ExitCode, 2);
  EXPECT_EQ(Cli({"diff", a, dir.filePath("missing")}).ExitCode, 2);
}

// A message says the whole of what it quotes: a zero byte in a file is shown
// escaped, never the message's end.
TEST(CliSite, AMessageKeepsEveryByteOfWhatItQuotes) {
  QTemporaryDir dir;
  const QString list = WriteFile(dir, "list.json",
                                 R"([{"mac": "02-5A\u0000-51", "ip": "192.168.0.10", "mask": "255.255.255.0",)"
                                 R"( "gateway": "192.168.0.1", "dhcp": false, "pjlink": "0.0.0.0"}])");
  const CliRun run = Cli({"check", "--from", list});
  EXPECT_EQ(run.ExitCode, 2);
  EXPECT_EQ(run.Err,
            "tessaro2-cli: " + list.toStdString() + ":1: controller 1: not a MAC address: \"02-5A\\x00-51\"\n");
}

#ifdef __linux__
// With no file descriptor left for its wake-up, the command line says so in
// English and ends with exit 1, never an abort.
TEST(Cli, NoFileDescriptorLeftIsSaidInEnglish) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers look at memory through a pipe of their own, which the limit refuses too";
#endif
  QProcess cli;
  // The limit of 6 covers the three standard streams and leaves room for three more descriptors,
  // too few for the search. exec passes the limit on and puts the program in place of the shell,
  // so the exit status is the program's own.
  cli.start("/bin/sh", {"-c", R"(ulimit -n 6; exec "$0" find --wait 100)", TESSARO_CLI_PATH});
  ASSERT_TRUE(cli.waitForFinished(10000));
  // An exception that nobody catches would abort the program and show as CrashExit here.
  EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(cli.exitCode(), 1);
  EXPECT_EQ(cli.readAllStandardError().toStdString(), "tessaro2-cli: socket error 10024: too many open files\n");
}
#endif

// A saved list with its Adapter column: controllers of two rooms are not
// held against each other, as in a search; of one room they are.
TEST(CliSite, CheckFromAListKeepsItsRoomsApart) {
  QTemporaryDir dir;
  // Makes a list of two controllers with the same IP address, in which only the adapter of the
  // second varies. The first four characters of that adapter go into the file name, so the two
  // calls write separate files. The cell is quoted because it can hold a comma.
  const auto list = [&](const char* secondRoom) {
    return WriteFile(dir, QStringLiteral("rooms-%1.csv").arg(QString::fromLatin1(secondRoom).left(4)),
                     QByteArray(Header).replace("\r\n", ",Adapter\r\n") +
                         "1,02-00-00-00-00-01,192.168.0.10,255.255.255.0,192.168.0.1, ,0.0.0.0,a,"
                         "\"lan 192.168.0.5/24\"\r\n"
                         "2,02-00-00-00-00-02,192.168.0.10,255.255.255.0,192.168.0.1, ,0.0.0.0,b,\"" +
                         QByteArray(secondRoom) + "\"\r\n");
  };
  // The first controller was reached through lan and the second through wifi, so the shared
  // address is no clash.
  const CliRun apart = Cli({"check", "--from", list("wifi 10.9.0.2/24")});
  EXPECT_EQ(apart.ExitCode, 0) << apart.Out;
  // The second controller was reached through both adapters. One adapter in common is enough to
  // put the two into the same room, and the shared address becomes a finding.
  const CliRun together = Cli({"check", "--from", list("lan 192.168.0.5/24, wifi 10.9.0.2/24")});
  EXPECT_EQ(together.ExitCode, 6);
  EXPECT_NE(together.Out.find("same-ip"), std::string::npos) << together.Out;
}
