// The current OpenGL window's image as the X server holds it after a swap.
#pragma once

#include <vector>

std::vector<unsigned long> grabwindow();
