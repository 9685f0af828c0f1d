// The game's own lines among what a program printed on stderr.
#pragma once

#include <string>

// `err` without the lines that a library prints of its own accord (the forms
// in tests/librarylines.txt): what is left, line breaks and all, is the
// game's, to be compared whole with the lines the game should print.
std::string gamelines(const std::string &err);
