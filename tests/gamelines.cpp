#include "gamelines.h"

#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace {

const std::vector<std::regex> &libraryforms()
{
    static const std::vector<std::regex> forms = [] {
        std::ifstream in(ORVANE_LIBRARY_LINES);
        if (!in)
            throw std::runtime_error("cannot read " ORVANE_LIBRARY_LINES);
        std::vector<std::regex> read;
        for (std::string line; std::getline(in, line);)
            if (!line.empty() && line[0] != '#')
                read.emplace_back(line);
        return read;
    }();
    return forms;
}

} // namespace

std::string gamelines(const std::string &err)
{
    std::string own;
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);) {
        // A Windows program's lines end in CR LF: the form is matched
        // without the CR, and the line is kept as it came.
        std::string text = line;
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        bool library = false;
        for (const std::regex &form : libraryforms())
            library |= std::regex_search(text, form);
        if (!library)
            own += line + (in.eof() ? "" : "\n");
    }
    return own;
}
