// The check of the game's own stderr lines: a library's lines anywhere pass,
// a missing, changed, extra or reordered line of the game's fails.
#include "gamelines.h"

#include <gtest/gtest.h>

namespace {

// Each constant carries its own line break, so the rows can join them in any order and put them
// between the game's lines.
const char *const DRI3 = "MESA-EGL: warning: DRI3 error: Could not get DRI3 device\n";
const char *const ADVICE = "MESA-EGL: warning: Ensure your X server supports DRI3 to get "
                           "accelerated rendering\n";
const char *const RUNTIME = "error: XDG_RUNTIME_DIR is invalid or not set in the environment.\n";

// The filter gives no verdict of its own: a check compares what it leaves with the whole text
// expected, so each row does the same and states whether the two should match.
TEST(GameLines, KeepTheGameLinesAndOnlyThose)
{
    struct Case {
        const char *what;
        // `want` is compared byte for byte, so the Windows row spells out CR LF; an empty `want`
        // means that no line may be left.
        std::string want, err;
        // False where the two must differ: `DRI3` followed by "Failed to init SDL2" with no line
        // break filters to that text, still without one, and so does not equal the wanted "Failed
        // to init SDL2\n".
        bool passes;
    } cases[] = {
        {"the game's line alone", "Failed to init SDL2\n", "Failed to init SDL2\n", true},
        {"nothing of the game's, library lines only", "", std::string(RUNTIME) + DRI3, true},
        {"library lines before, between and after the game's",
         "Failed to open SDL2 window\nFailed to create OpenGL context\n",
         std::string(DRI3) + ADVICE + "Failed to open SDL2 window\n" + RUNTIME +
             "Failed to create OpenGL context\n" + DRI3,
         true},
        {"a Windows program's CR LF lines", "Failed to init SDL2\r\n",
         "MESA-EGL: warning: DRI3 error: Could not get DRI3 device\r\nFailed to init SDL2\r\n",
         true},
        {"the game's line missing", "Failed to create OpenGL context\n", std::string(DRI3) + ADVICE,
         false},
        {"the game's line changed", "Failed to init SDL2\n",
         std::string(RUNTIME) + "Failed to init SDL 2\n", false},
        {"an extra line of the game's", "Failed to open SDL2 window\n",
         std::string("Failed to open SDL2 window\n") + DRI3 + "Failed to create OpenGL context\n",
         false},
        {"an extra line where none is expected", "", std::string(DRI3) + "hello world\n", false},
        {"the game's lines in another order", "Failed to open SDL2 window\nFailed to init SDL2\n",
         "Failed to init SDL2\nFailed to open SDL2 window\n", false},
        {"the game's line without its line break", "Failed to init SDL2\n",
         std::string(DRI3) + "Failed to init SDL2", false},
        {"a library's line of a form not known", "Failed to init SDL2\n",
         "libEGL warning: DRI2: failed to authenticate\nFailed to init SDL2\n", false},
        {"a known form inside a line of the game's", "Failed to init SDL2\n",
         "Failed to init SDL2: MESA-EGL: warning: x\n", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Comparing two truth values lets one assertion serve both kinds of row, but a failure
        // would then show only true or false, so the message adds both texts.
        EXPECT_EQ(gamelines(c.err) == c.want, c.passes)
            << "game's lines '" << gamelines(c.err) << "', expected '" << c.want << "'";
    }
}

} // namespace
