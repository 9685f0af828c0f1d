// The pixel library and mutter's frame checks on pictures made here: each
// check passes on the frame it looks for and fails on frames it must not
// take for it.
#include "mutterframes.h"
#include "pixels.h"

#include <gtest/gtest.h>
#include <png.h>

namespace {

const Rgb BLACK = {0, 0, 0};
const Rgb GREEN = {0, 255, 0};
const Rgb RED = {255, 0, 0};

Frame filled(int w, int h, Rgb colour)
{
    Frame frame;
    frame.w = w, frame.h = h;
    frame.pixels.assign(std::size_t(w) * h, colour);
    return frame;
}

// Nothing is clipped here, so the area must lie inside the frame: a column too far lands in the
// next row, a row too far past the vector. The far edges are left out: {10, 4, 6, 3} paints
// columns 10 to 15 and rows 4 to 6.
void paint(Frame &frame, Area area, Rgb colour)
{
    for (int y = area.y; y < area.y + area.h; y++)
        for (int x = area.x; x < area.x + area.w; x++)
            frame.pixels[std::size_t(y) * frame.w + x] = colour;
}

// A frame as libpng writes it in a format: RGB, RGBA or grey.
std::string png(const Frame &frame, png_uint_32 format)
{
    // libpng's simplified interface wants the structure zeroed and its version set before the
    // first call, or it refuses to write.
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(frame.w);
    image.height = png_uint_32(frame.h);
    image.format = format;
    const int channels = PNG_IMAGE_PIXEL_CHANNELS(format);
    std::vector<unsigned char> data;
    for (Rgb p : frame.pixels) {
        // Grey keeps the red channel alone, so a grey frame needs three equal channels to come
        // back the same. Alpha is 255 so that compositing an RGBA picture onto black leaves its
        // colours as they were.
        const unsigned char rgba[] = {(unsigned char)p.r, (unsigned char)p.g, (unsigned char)p.b, 255};
        if (channels == 1)
            data.push_back(rgba[0]);
        else
            data.insert(data.end(), rgba, rgba + channels);
    }
    // With no buffer the first call only works out the size, and the second fills a string of that
    // size. The row stride of 0 says that the rows follow each other without padding.
    png_alloc_size_t size = 0;
    EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, data.data(), 0, nullptr));
    std::string bytes(size, '\0');
    EXPECT_TRUE(png_image_write_to_memory(&image, bytes.data(), &size, 0, data.data(), 0, nullptr));
    return bytes;
}

// The single line break after 255 is the one white space that readimage skips before the samples.
// A 4 by 4 frame makes 11 bytes of header and 48 of samples, 59 in all.
std::string ppm(const Frame &frame)
{
    std::string bytes = "P6\n" + std::to_string(frame.w) + " " + std::to_string(frame.h) + "\n255\n";
    for (Rgb p : frame.pixels)
        bytes += {char(p.r), char(p.g), char(p.b)};
    return bytes;
}

// Width and height differ, and the pixel {1, 2, 3} has three different channels, so swapped sides
// or a swapped channel order would show.
TEST(Pixels, ReadsPngAndPpmPixelForPixel)
{
    Frame frame = filled(3, 2, BLACK);
    frame.pixels = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {1, 2, 3}, {128, 0, 128}, {255, 255, 255}};
    for (png_uint_32 format : {PNG_FORMAT_RGB, PNG_FORMAT_RGBA}) {
        Frame read = readimage(png(frame, format));
        EXPECT_EQ(read.w, 3);
        EXPECT_EQ(read.h, 2);
        EXPECT_EQ(read.pixels, frame.pixels) << "format " << format;
    }
    Frame grey = filled(2, 1, BLACK);
    grey.pixels = {{7, 7, 7}, {200, 200, 200}};
    EXPECT_EQ(readimage(png(grey, PNG_FORMAT_GRAY)).pixels, grey.pixels);
    Frame read = readimage(ppm(frame));
    EXPECT_EQ(read.w, 3);
    EXPECT_EQ(read.pixels, frame.pixels);
}

// The third string is the 59-byte PPM less its last byte, the fourth has a maximum other than 255,
// and the PNG stops 7 bytes after its header chunk, which ends at byte 33.
TEST(Pixels, ReadsNothingFromWhatIsNoPicture)
{
    const std::string whole = ppm(filled(4, 4, RED));
    for (const std::string &bytes : {std::string(), std::string("not a picture"),
                                     whole.substr(0, whole.size() - 1), std::string("P6\n4 4\n65535\n"),
                                     png(filled(4, 4, RED), PNG_FORMAT_RGB).substr(0, 40)})
        EXPECT_TRUE(readimage(bytes).pixels.empty()) << bytes.size() << " bytes";
}

// The tolerance holds for each channel by itself and includes its limit: a pixel with all three
// channels exactly TOLERANCE away still counts, while one channel a single step further does not.
TEST(Pixels, CountsAColourWithinTheTolerance)
{
    const struct {
        Rgb pixel;
        bool counted;
    } cases[] = {
        {GREEN, true},
        {{TOLERANCE, 255 - TOLERANCE, TOLERANCE}, true},
        {{TOLERANCE + 1, 255, 0}, false},
        {{0, 255 - TOLERANCE - 1, 0}, false},
        {{0, 255, TOLERANCE + 1}, false},
        {{0, 128, 0}, false},
        {BLACK, false},
    };
    for (const auto &c : cases) {
        Frame frame = filled(4, 4, BLACK);
        frame.pixels[5] = c.pixel;
        EXPECT_EQ(findcolour(frame, GREEN).count, c.counted ? 1 : 0)
            << c.pixel.r << "," << c.pixel.g << "," << c.pixel.b;
    }
}

// The rectangles hold 6 * 3 = 18 and 2 * 2 = 4 pixels. The box names the last column and row that
// match, not the ones after them, hence 41 and 21.
TEST(Pixels, FindsAColoursCentreAndBoxInAnArea)
{
    Frame frame = filled(64, 32, BLACK);
    paint(frame, {10, 4, 6, 3}, RED);
    paint(frame, {40, 20, 2, 2}, RED);
    Blob all = findcolour(frame, RED);
    EXPECT_EQ(all.count, 18 + 4);
    EXPECT_EQ(all.left, 10);
    EXPECT_EQ(all.top, 4);
    EXPECT_EQ(all.right, 41);
    EXPECT_EQ(all.bottom, 21);
    // The area ends above row 16 and so leaves the small rectangle out. The centre is the mean of
    // the pixels' positions: columns 10 to 15 give 12.5, rows 4 to 6 give 5.
    Blob upper = findcolour(frame, RED, {0, 0, 64, 16});
    EXPECT_EQ(upper.count, 18);
    EXPECT_DOUBLE_EQ(upper.x, 12.5);
    EXPECT_DOUBLE_EQ(upper.y, 5);
    EXPECT_EQ(upper.right, 15);
    EXPECT_EQ(findcolour(frame, RED, {38, 18, 100, 100}).count, 4) << "an area past the frame's edge";
    EXPECT_EQ(findcolour(frame, GREEN).count, 0);
    // A right edge of -1 tells no match from a match in column 0.
    EXPECT_EQ(findcolour(frame, GREEN).right, -1);
}

// Mutter's monitor, as the screen cast shows it: the desktop's dark blue, and
// the game's window on it, with or without libdecor's title bar, near black
// with light lines.
const Rgb DESKTOP = {18, 50, 81};
const Rgb TITLEBAR = {8, 7, 6};
const Rgb LINES = {244, 244, 239};

Frame monitor() { return filled(1024, 768, DESKTOP); }

// The game's picture: black, the ship a green square.
void game(Frame &frame, int top, Rgb ship = GREEN, Rgb background = BLACK)
{
    // The picture is centred across the monitor: (1024 - 512) / 2 = 256. The ship comes second, as
    // the background would paint over it.
    paint(frame, {256, top, 512, 512}, background);
    paint(frame, {490, top + 330, 40, 30}, ship);
}

// The lines go on after the bar. Given the bar's own colour they vanish, which is how a case below
// gets a bar without title or button.
void titlebar(Frame &frame, int top, Rgb bar = TITLEBAR, Rgb lines = LINES)
{
    paint(frame, {256, top, 512, 24}, bar);
    paint(frame, {270, top + 8, 100, 2}, lines); // the title
    paint(frame, {746, top + 6, 12, 12}, lines); // the close button
}

// Mixes each channel in proportion and rounds to the nearest whole number. Black over the desktop
// at 0.96 gives 0.72, 2 and 3.24, so {1, 2, 3}; at 0.99 it gives {0, 1, 1}.
Rgb blend(Rgb over, Rgb under, double opacity)
{
    auto mix = [&](int a, int b) { return int(a * opacity + b * (1 - opacity) + 0.5); };
    return {mix(over.r, under.r), mix(over.g, under.g), mix(over.b, under.b)};
}

// The window with its title bar's top at a row, at an opacity over the
// desktop, as mutter fades a new window in.
Frame decoratedwindow(int top, double opacity = 1)
{
    // The bar is 24 rows high, so the picture starts at top + 24. With top at 116 the whole
    // window, 536 rows, is centred on the 768.
    Frame f = monitor();
    titlebar(f, top, blend(TITLEBAR, DESKTOP, opacity), blend(LINES, DESKTOP, opacity));
    game(f, top + 24, blend(GREEN, DESKTOP, opacity), blend(BLACK, DESKTOP, opacity));
    return f;
}

// Without a bar the centred picture starts at (768 - 512) / 2 = 128.
Frame barewindow(Rgb ship = GREEN, Rgb background = BLACK)
{
    Frame f = monitor();
    game(f, 128, ship, background);
    return f;
}

// The decorated and bare checks must refuse a window that is nearly right, while windowtop still
// finds its top: at 96 % the picture's black is {1, 2, 3}, and only the top of 116 is expected.
TEST(MutterFrames, TellTheWindowFromWhatItMustNotBeTakenFor)
{
    // The top is -1 where no window shows and 0 on the black monitor. A blue bar is not taken for
    // part of the window, so its top is the picture's first row, 116 + 24 = 140.
    const struct {
        const char *what;
        Frame frame;
        bool decorated116, decorated216, bare;
        int top;
    } cases[] = {
        {"the window with its title bar", decoratedwindow(116), true, false, false, 116},
        {"the window dragged 100 down", decoratedwindow(216), false, true, false, 216},
        {"the window all but faded in, at 99 %", decoratedwindow(116, 0.99), true, false, false, 116},
        {"the window fading in, at 96 %", decoratedwindow(116, 0.96), false, false, false, 116},
        {"the game's picture alone", barewindow(), false, false, true, 128},
        {"the desktop alone", monitor(), false, false, false, -1},
        {"a black monitor", filled(1024, 768, BLACK), false, false, false, 0},
        {"a title bar with no title or buttons",
         [] { Frame f = decoratedwindow(116); titlebar(f, 116, TITLEBAR, TITLEBAR); return f; }(),
         false, false, false, 116},
        {"a blue title bar",
         [] { Frame f = decoratedwindow(116); titlebar(f, 116, {40, 40, 120}); return f; }(),
         false, false, false, 140},
        {"no ship", [] { Frame f = decoratedwindow(116); game(f, 140, BLACK); return f; }(),
         false, false, false, 116},
        {"a red ship", barewindow(RED), false, false, false, 128},
        {"a grey picture", barewindow(GREEN, {20, 20, 20}), false, false, false, 128},
    };
    // Each frame is tried at both rows, which ties decorated to the row it is given: the window at
    // 216 must fail at 116.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(decorated(c.frame, 116), c.decorated116);
        EXPECT_EQ(decorated(c.frame, 216), c.decorated216);
        EXPECT_EQ(bare(c.frame), c.bare);
        EXPECT_EQ(windowtop(c.frame), c.top);
    }
}

} // namespace
