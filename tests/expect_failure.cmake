# Runs PROGRAM (a command line: the program, or an emulator and the program)
# with the comma-separated ENV settings and expects exit status 1,
# "hello world\n" alone on stdout (or OUT, where it is given) and the one line
# ERR of the game's own on stderr, beside the lines libraries print there,
# which GAMELINES (a command line: the program gamelines) leaves out, by way of
# the file ERR_FILE; or, with ERR_MATCHES instead, the whole stderr matching
# that regular expression.
if(NOT DEFINED OUT)
  set(OUT "hello world\n")
endif()
string(REPLACE "," ";" env "${ENV}")
separate_arguments(program UNIX_COMMAND "${PROGRAM}")
# The failure comes at once, but a loaded machine or an emulator is slow to
# start a program: it is given five minutes.
set(limit 300)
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
  set(want "'${ERR}\\n' and lines of libraries")
  file(WRITE "${ERR_FILE}" "${err}")
  separate_arguments(gamelines UNIX_COMMAND "${GAMELINES}")
  execute_process(COMMAND ${gamelines} INPUT_FILE "${ERR_FILE}" OUTPUT_VARIABLE own
                  RESULT_VARIABLE filtered)
  file(REMOVE "${ERR_FILE}")
  if(NOT filtered STREQUAL "0")
    message(FATAL_ERROR "${GAMELINES} failed: ${filtered}")
  endif()
  string(COMPARE EQUAL "${own}" "${ERR}\n" errok)
endif()
if(NOT status STREQUAL "1" OR NOT out STREQUAL OUT OR NOT errok)
  message(FATAL_ERROR "with ${ENV}: status '${status}'\nstdout '${out}'\nstderr '${err}'\n"
                      "expected status 1, stdout '${OUT}', stderr ${want}")
endif()
