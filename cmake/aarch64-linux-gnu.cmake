# Cross-compiles for 64-bit ARM Linux (Debian's arm64) with Debian's cross
# compiler, against the arm64 libraries that multiarch installs beside the
# build machine's own (dpkg --add-architecture arm64).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
# The amd64 build targets the baseline instruction set, which has no fused
# multiply-add, so each product there is rounded before it is added; with
# contraction off arm64 rounds the same way, and the game works out the same
# floats on both.
string(APPEND CMAKE_CXX_FLAGS_INIT " -ffp-contract=off")
# GCC notes where arm64's calling convention changed in GCC 10.1; the game
# links no code built by an older GCC.
string(APPEND CMAKE_CXX_FLAGS_INIT " -Wno-psabi")

# Multiarch keeps arm64 libraries and their CMake packages in
# /usr/lib/aarch64-linux-gnu and shares /usr/include, so the root is the
# machine's own; the library architecture keeps the amd64 ones out of reach.
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)

# Tests and test discovery run the arm64 programs under qemu-user; -L / is
# where it finds the arm64 dynamic loader and libraries, as multiarch put them.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /)
