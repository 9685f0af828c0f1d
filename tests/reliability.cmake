# Reliability: the soak, the fuzz target and its kept inputs, the program's
# start-up failures end to end, and the helper of the memcheck session.

# The loop on a clock and events chosen tick by tick, checked after each tick.
add_library(rig STATIC fuzz/rig.cpp)
target_include_directories(rig PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(rig PUBLIC asteroids)

# Sanitized code, and a cross build's code under its emulator, run several
# times slower: there the soak is a day, still across the clock's wrap, and
# the flight to the stall is left out.
add_executable(soak_tests soak_test.cpp)
target_link_libraries(soak_tests PRIVATE rig GTest::gtest_main)
if(ORVANE_SANITIZE OR CMAKE_CROSSCOMPILING)
  target_compile_definitions(soak_tests PRIVATE SOAK_HOURS=24 SOAK_SHORT)
endif()
# The longest tests of the suite: started first, they run beside the rest.
gtest_discover_tests(soak_tests ${listing} PROPERTIES TIMEOUT 900 COST 1000)

# Every input the fuzzer ever failed on, and the seeds, replayed in every build.
add_executable(fuzz_replay fuzz/loop_fuzz.cpp fuzz/replay.cpp)
target_link_libraries(fuzz_replay PRIVATE rig)
add_test(NAME Fuzz.KeptInputs COMMAND fuzz_replay
         ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/regressions ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/seeds)

# The libFuzzer target needs clang; tests/stages/fuzz builds it with the rest of
# the code instrumented (-fsanitize=fuzzer-no-link).
option(ORVANE_FUZZ "Build the libFuzzer target (clang)" OFF)
if(ORVANE_FUZZ)
  add_executable(loop_fuzz fuzz/loop_fuzz.cpp)
  target_link_libraries(loop_fuzz PRIVATE rig)
  target_compile_options(loop_fuzz PRIVATE -fsanitize=fuzzer)
  target_link_options(loop_fuzz PRIVATE -fsanitize=fuzzer)
endif()

# The real program where its window or OpenGL cannot be set up: one line of
# its own on stderr (beside what libraries print there), exit status 1,
# stdout only "hello world\n".
# SDL's EGL path hands Mesa's refusal of a context back as a failure;
# GL version 0.1 is one that Mesa cannot make.
set(failures "VideoDriverThatDoesNotExist|SDL_VIDEODRIVER=no-such-driver|Failed to init SDL2")
if(SDL2_VERSION VERSION_GREATER_EQUAL 2.0.12)
  list(APPEND failures
    "ContextThatCannotBeMade|SDL_VIDEO_X11_FORCE_EGL=1,MESA_GL_VERSION_OVERRIDE=0.1|Failed to create OpenGL context")
else()
  # Before 2.0.12 SDL knows only GLX on X11. Its probe of GLX, while the
  # window opens, makes a context with no X error handler, so Xlib's default
  # one reports the refusal and ends the process, with status 1.
  list(APPEND failures
    "ThroughXlibAGlxContextThatCannotBeMade|MESA_GL_VERSION_OVERRIDE=0.1|^X Error of failed request: +BadValue .*X_GLXCreateContext")
endif()
foreach(row ${failures})
  string(REPLACE "|" ";" row "${row}")
  list(GET row 0 name)
  list(GET row 1 env)
  list(GET row 2 line)
  set(expect "-DERR=${line}")
  if(line MATCHES "^\\^")
    set(expect "-DERR_MATCHES=${line}")
  endif()
  add_test(NAME Program.Reports${name}
           COMMAND ${CMAKE_COMMAND} "-DPROGRAM=${emulator} $<TARGET_FILE:orvane3d>" "-DENV=${env}"
                   "-DGAMELINES=${emulator} $<TARGET_FILE:gamelines_filter>"
                   "-DERR_FILE=${CMAKE_CURRENT_BINARY_DIR}/Program.Reports${name}.stderr"
                   "${expect}" -P ${CMAKE_CURRENT_SOURCE_DIR}/expect_failure.cmake)
  # Longer than expect_failure.cmake gives the program, which then says what it saw.
  set_tests_properties(Program.Reports${name} PROPERTIES RESOURCE_LOCK display TIMEOUT 360)
endforeach()

# Sends a window the close request a window manager sends.
find_package(X11 REQUIRED)
add_executable(closewindow memcheck/closewindow.cpp)
target_link_libraries(closewindow PRIVATE closerequest)
