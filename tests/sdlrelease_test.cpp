// The SDL the tests run on is the one the build was made for: the release
// libSDL2 reports, its headers, and for sdl2-compat the SDL 3 it runs on.
#include <SDL.h>
#include <dlfcn.h>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace {

std::string dotted(int major, int minor, int patch)
{
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

// The file of the first library mapped into this process whose name starts
// with `name`, or "".
std::string mapped(const std::string &name)
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        size_t slash = line.rfind('/');
        if (slash != std::string::npos && line.compare(slash + 1, name.size(), name) == 0)
            return line.substr(line.find('/'));
    }
    return "";
}

class SdlRelease : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError(); }
    void TearDown() override { SDL_Quit(); }
};

TEST_F(SdlRelease, LoadedAndCompiledAgainstAreTheExpectedOne)
{
    SDL_version linked, compiled;
    SDL_GetVersion(&linked);
    SDL_VERSION(&compiled);
    std::string library = mapped("libSDL2");
    RecordProperty("libSDL2", library);
    EXPECT_EQ(dotted(linked.major, linked.minor, linked.patch), ORVANE_SDL_EXPECTED)
        << "loaded " << library;
    EXPECT_EQ(dotted(compiled.major, compiled.minor, compiled.patch), ORVANE_SDL_EXPECTED)
        << "the headers";
}

TEST_F(SdlRelease, Sdl2CompatRunsOnTheExpectedSdl3)
{
    if (std::string(ORVANE_SDL3_EXPECTED).empty())
        GTEST_SKIP() << "no SDL 3 expected (ORVANE_SDL3_EXPECTED)";
    std::string library = mapped("libSDL3.so");
    ASSERT_NE(library, "") << "no libSDL3 loaded";
    RecordProperty("libSDL3", library);
    void *sdl3 = dlopen(library.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    ASSERT_NE(sdl3, nullptr) << dlerror();
    auto version = reinterpret_cast<int (*)()>(dlsym(sdl3, "SDL_GetVersion"));
    ASSERT_NE(version, nullptr) << dlerror();
    int v = version();
    EXPECT_EQ(dotted(v / 1000000, v / 1000 % 1000, v % 1000), ORVANE_SDL3_EXPECTED)
        << "loaded " << library;
    dlclose(sdl3);
}

} // namespace
