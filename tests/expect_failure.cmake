# Runs PROGRAM with the comma-separated ENV settings and expects exit status
# 1, "hello world\n" alone on stdout and the one line ERR on stderr.
string(REPLACE "," ";" env "${ENV}")
execute_process(COMMAND ${CMAKE_COMMAND} -E env ${env} ${PROGRAM}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err
                TIMEOUT 30)
if(NOT status STREQUAL "1" OR NOT out STREQUAL "hello world\n" OR NOT err STREQUAL "${ERR}\n")
  message(FATAL_ERROR "with ${ENV}: status '${status}'\nstdout '${out}'\nstderr '${err}'\n"
                      "expected status 1, stdout 'hello world\\n', stderr '${ERR}\\n'")
endif()
