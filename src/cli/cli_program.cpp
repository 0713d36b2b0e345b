// One run of tessaro2-cli, apart from the process: the program's main and the
// tests call it alike.

#include "cli_program.h"

#include "command.h"
#include "controller_store.h"
#include "cycle_log.h"
#include "network_failure_text.h"
#include "output.h"
#include "plan_columns.h"
#include "tessaro_version.h"

#include <algorithm>
#include <array>
#include <iostream>
#include <new>

namespace tessaro::cli {

namespace {

const std::array<const Command*, 5> Commands = {&FindCommand, &CheckCommand, &SetCommand, &ApplyCommand, &DiffCommand};

// What every command may end with; each command's help lists all of its own.
constexpr const char* CommonExitCodes = R"(Exit codes of every command:
  0  done
  1  the network failed (UDP port 50002 is in use, or a socket error), or
     standard output could not be written
  2  bad command line or input, refused before any set request was sent
Each command's --help lists all of its exit codes.
)";

const QCommandLineOption HelpOption({"h", "help"}, "Show this help.");
const QCommandLineOption VersionOption("version", "Show the program's version.");
const QCommandLineOption VerboseOption("verbose",
                                       "Say on standard error each request sent, each datagram received, and what "
                                       "became of it.");

// Qt sends its log to the debugger where no console is attached (Windows);
// the command line's goes to standard error, as its other messages.
void LogToStandardError(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  Note(qFormatLogMessage(type, context, message).toStdString());
}

std::string MainHelp() {
  std::string text = "Usage: tessaro2-cli COMMAND [options]\n\n"
                     "Finds ZQ-DC810 display controllers on the local network and sets their\n"
                     "network parameters.\n\nCommands:\n";
  for (const Command* command : Commands) {
    // A column of eight, and at least one space after a longer name.
    const std::string name = command->Name;
    text += "  " + name + std::string(std::max<std::size_t>(8, name.size() + 1) - name.size(), ' ') + command->Summary +
            "\n";
  }
  return text +
         "\nRun \"tessaro2-cli COMMAND --help\" for a command's options. --verbose, before or after the\n"
         "command, says on standard error what was sent and received, and what became of it.\n\n" +
         CommonExitCodes;
}

std::string CommandHelp(const Command& command, const QCommandLineParser& parser) {
  const QString generated = parser.helpText();
  QString help = QString::fromStdString("Usage: tessaro2-cli " + std::string(command.Name) + " " + command.Usage +
                                        "\n\n" + command.Details + "\n\n") +
                 generated.mid(generated.indexOf("Options:")) + "\nExit codes:\n" + command.ExitCodes;
  // The store's limit and the plan's column names as the code has them.
  constexpr std::size_t HelpWidth = 78;
  return help.replace(QStringLiteral("{kept}"), QString::number(MaxControllersKept))
      .replace(QStringLiteral("{plan aliases}"), QString::fromStdString(PlanAliasLines(HelpWidth)))
      .replace(QStringLiteral("{plan words}"), QString::fromStdString(PlanWordLines(HelpWidth)))
      .toStdString();
}

int Run(QStringList arguments) {
  // "/?" asks a Windows program for its help.
  std::ranges::replace(arguments, QStringLiteral("/?"), QStringLiteral("--help"));
  // The first argument names the command; everything after it is the
  // command's own.
  QCommandLineParser top;
  top.addOptions({HelpOption, VersionOption, VerboseOption});
  top.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
  if (!top.parse(arguments)) {
    throw CommandFailure(ExitBadInput, top.errorText().toStdString() + " (see tessaro2-cli --help)");
  }
  if (top.isSet(VersionOption)) {
    Print("tessaro2-cli " + std::string(TESSARO_VERSION) + "\n");
    return ExitOk;
  }
  const QStringList rest = top.positionalArguments();
  if (top.isSet(HelpOption)) {
    Print(MainHelp());
    return ExitOk;
  }
  if (rest.isEmpty()) {
    throw CommandFailure(ExitBadInput, "give a command: find, check, set, apply or diff (see tessaro2-cli --help)");
  }
  const auto command = std::ranges::find_if(Commands, [&](const Command* c) { return rest.front() == c->Name; });
  if (command == Commands.end()) {
    throw CommandFailure(ExitBadInput,
                         "unknown command \"" + rest.front().toStdString() + "\" (see tessaro2-cli --help)");
  }

  QCommandLineParser parser;
  parser.addOptions({HelpOption, VerboseOption});
  (*command)->AddOptions(parser);
  if (!parser.parse(QStringList{arguments.front()} + rest.mid(1))) {
    throw CommandFailure(ExitBadInput,
                         parser.errorText().toStdString() + " (see tessaro2-cli " + (*command)->Name + " --help)");
  }
  if (parser.isSet(HelpOption)) {
    Print(CommandHelp(**command, parser));
    return ExitOk;
  }
  if (top.isSet(VerboseOption) || parser.isSet(VerboseOption)) {
    qSetMessagePattern(QStringLiteral("%{category}: %{message}"));
    qInstallMessageHandler(LogToStandardError);
    LogTraffic();
  }
  return (*command)->Run(parser);
}

} // namespace

int RunCli(const QStringList& arguments) {
  int code = ExitOk;
  try {
    code = Run(arguments);
  } catch (const CommandFailure& failure) {
    Note(failure.Message);
    code = failure.Code;
  } catch (const NetworkFailure& failure) {
    Note(NetworkFailureText(failure));
    code = ExitFailed;
  } catch (const std::bad_alloc&) {
    Note("not enough memory for the command (a flood of replies on this network?)");
    code = ExitFailed;
  } catch (const std::exception& error) {
    Note(error.what());
    code = ExitFailed;
  }
  std::cout.flush();
  // A stopped apply has said so, and its summary is the last line. A reader
  // that closed the pipe (`find | head`) has had what it wanted: the command
  // ends as it would have, quietly, as command-line tools do.
  if (!std::cout && code != ExitStopped && !ReaderClosedOutput()) {
    Note("standard output could not be written");
    return ExitFailed;
  }
  return code;
}

} // namespace tessaro::cli
