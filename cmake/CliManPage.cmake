# Writes the man page of tessaro2-cli with help2man: the program's --help and
# --version, and each command's --help (without the exit codes the main help
# already lists) as a section of its own.
# usage: cmake -DHELP2MAN=... -DPROGRAM=... -DSUMMARY=... -DOUTPUT=... -P CliManPage.cmake
execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help COMMAND_ERROR_IS_FATAL ANY)

# The commands are the lines "  NAME  what it does" under "Commands:".
string(REGEX MATCH "\nCommands:\n(([ ]+[a-z]+ [^\n]*\n)+)" listing "${help}")
string(REGEX MATCHALL "\n  [a-z]+ " names "\n${CMAKE_MATCH_1}")
if(NOT names)
  message(FATAL_ERROR "${PROGRAM} --help lists no commands")
endif()

set(include "[COMMANDS]\n")
foreach(name IN LISTS names)
  string(STRIP "${name}" name)
  execute_process(COMMAND ${PROGRAM} ${name} --help OUTPUT_VARIABLE text COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX REPLACE "\nExit codes:\n.*" "\n" text "${text}")
  # roff: a backslash is \e, and a line starting with a dot or an apostrophe
  # would be a request.
  string(REPLACE "\\" "\\e" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  string(APPEND include ".SS ${name}\n.nf\n${text}.fi\n")
endforeach()
string(APPEND include "[SEE ALSO]\n.BR Tessaro2 (1)\n")
file(WRITE ${OUTPUT}.include "${include}")

execute_process(COMMAND ${HELP2MAN} --no-info --section=1 "--name=${SUMMARY}" --include=${OUTPUT}.include
                        --output=${OUTPUT} ${PROGRAM} COMMAND_ERROR_IS_FATAL ANY)
