// Pictures from files: PNG through libpng, binary PPM by hand.
#include "pixels.h"

#include <png.h>
#include <sstream>

namespace {

Frame readppm(const std::string &bytes)
{
    Frame frame;
    std::istringstream in(bytes);
    std::string magic;
    int max = 0;
    if (!(in >> magic >> frame.w >> frame.h >> max) || magic != "P6" || max != 255 ||
        frame.w <= 0 || frame.h <= 0)
        return {};
    const std::size_t start = std::size_t(in.tellg()) + 1; // one white space after the header
    const std::size_t count = std::size_t(frame.w) * frame.h;
    if (bytes.size() < start + 3 * count)
        return {};
    const unsigned char *data = reinterpret_cast<const unsigned char *>(bytes.data()) + start;
    frame.pixels.reserve(count);
    for (std::size_t i = 0; i < count; i++)
        frame.pixels.push_back({data[3 * i], data[3 * i + 1], data[3 * i + 2]});
    return frame;
}

Frame readpng(const std::string &bytes)
{
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return {};
    // 8-bit RGB whatever the file holds: grey, a palette or 16 bits are
    // widened or narrowed, an alpha channel composited onto black.
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> data(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, data.data(), 0, nullptr)) {
        png_image_free(&image);
        return {};
    }
    Frame frame;
    frame.w = int(image.width);
    frame.h = int(image.height);
    frame.pixels.reserve(data.size() / 3);
    for (std::size_t i = 0; i + 2 < data.size(); i += 3)
        frame.pixels.push_back({data[i], data[i + 1], data[i + 2]});
    return frame;
}

} // namespace

Frame readimage(const std::string &bytes)
{
    return bytes.compare(0, 2, "P6") == 0 ? readppm(bytes) : readpng(bytes);
}
