# Runs PROGRAM (a command line: the program, or an emulator and the program)
# with the comma-separated ENV settings and expects exit status 1,
# "hello world\n" alone on stdout and the one line ERR on stderr (or, with
# ERR_MATCHES instead, stderr matching that regular expression).
string(REPLACE "," ";" env "${ENV}")
separate_arguments(program UNIX_COMMAND "${PROGRAM}")
# The failure comes at once, but a loaded machine or an emulator is slow to
# start a program: it is given two minutes.
set(limit 120)
execute_process(COMMAND ${CMAKE_COMMAND} -E env ${env} ${program}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err
                TIMEOUT ${limit})
if(status MATCHES "timeout")
  set(status "still running after ${limit} s, killed")
endif()
if(DEFINED ERR_MATCHES)
  set(want "matching '${ERR_MATCHES}'")
  string(REGEX MATCH "${ERR_MATCHES}" errok "${err}")
else()
  set(want "'${ERR}\\n'")
  string(COMPARE EQUAL "${err}" "${ERR}\n" errok)
endif()
if(NOT status STREQUAL "1" OR NOT out STREQUAL "hello world\n" OR NOT errok)
  message(FATAL_ERROR "with ${ENV}: status '${status}'\nstdout '${out}'\nstderr '${err}'\n"
                      "expected status 1, stdout 'hello world\\n', stderr ${want}")
endif()
