/*
 * Compares pixels with a colour, sums up the matches in an area as a count, a centre and a box,
 * and computes where eye-space points land in the window.
 */
#include "pixels.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

bool near(Rgb got, Rgb want, int tolerance)
{
    return std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
           std::abs(got.b - want.b) <= tolerance;
}

Blob findcolour(const Frame &frame, Rgb colour, Area area)
{
    Blob blob;
    // Added as long, since WHOLE's INT_MAX width plus a positive x would overflow an int.
    const int right = int(std::min<long>(frame.w, long(area.x) + area.w));
    const int bottom = int(std::min<long>(frame.h, long(area.y) + area.h));
    for (int y = std::max(area.y, 0); y < bottom; y++)
        for (int x = std::max(area.x, 0); x < right; x++)
            if (near(frame.at(x, y), colour)) {
                blob.count++;
                blob.x += x;
                blob.y += y;
                blob.left = std::min(blob.left, x);
                blob.right = std::max(blob.right, x);
                blob.top = std::min(blob.top, y);
                blob.bottom = std::max(blob.bottom, y);
            }
    if (blob.count) {
        blob.x /= blob.count;
        blob.y /= blob.count;
    }
    return blob;
}

Pixel project(double ex, double ey, double ez)
{
    const double f = 1 / std::tan(35.0 * M_PI / 180.0);
    double nx = f * ex / -ez, ny = f * ey / -ez;
    // For (2, 0, -9.5) nx is 0.3007, giving column 333 and row 256. ez must be negative, ahead of
    // the eye.
    return {int(std::lround((nx + 1) * 256)), int(std::lround((1 - ny) * 256))};
}
