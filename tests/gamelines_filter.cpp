// gamelines: copies a program's stderr from stdin to stdout without the lines
// that libraries print of their own accord, for the checks that run the
// program from CMake.
#include "gamelines.h"

#include <iostream>
#include <iterator>

int main()
{
    std::string err(std::istreambuf_iterator<char>(std::cin), {});
    std::cout << gamelines(err);
    return 0;
}
