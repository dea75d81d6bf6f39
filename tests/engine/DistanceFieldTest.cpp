/*
 * Checks the distance bytes that eng::DistanceField makes from a coverage bitmap. Make calls it
 * with fresh buffers and wraps the result, grown by kSpread on each side, in a Field that can be
 * read by pixel. One test follows a row across a straight edge, the other looks for the highest
 * byte of tiny glyphs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/ui/DistanceField.h"

namespace {

constexpr int kSpread = 6;

struct Field {
    int width, height;
    std::vector<uint8_t> bytes;
    int at(int x, int y) const { return bytes[static_cast<size_t>(y * width + x)]; }
};

Field Make(const std::vector<uint8_t>& coverage, int w, int h) {
    std::vector<uint8_t> out;
    eng::DistanceScratch scratch;
    eng::DistanceField(coverage.data(), w, h, w, kSpread, out, scratch);
    return {w + 2 * kSpread, h + 2 * kSpread, out};
}

TEST(DistanceField, BytesFallByAPixelsWorthPerPixelAcrossAnEdge) {
    // Covered left of column 20, half of column 20: the outline runs down
    // that column's middle.
    constexpr int kW = 31, kH = 21, kEdge = 20;
    std::vector<uint8_t> cov(kW * kH, 0);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) cov[y * kW + x] = x < kEdge ? 255 : x == kEdge ? 128 : 0;
    const Field f = Make(cov, kW, kH);
    ASSERT_EQ(f.width, kW + 2 * kSpread);
    ASSERT_EQ(f.height, kH + 2 * kSpread);
    const int row = kSpread + kH / 2, edge = kSpread + kEdge;
    for (int k = -5; k <= 5; ++k) {
        // The outline reads 128 and each step outward takes off 128 / 6: k = 3 wants 128 - 64 =
        // 64, and k = -5 wants 128 + 106 = 234.
        const int want = 128 - k * 128 / kSpread;
        EXPECT_NEAR(f.at(edge + k, row), want, 3) << k << " pixels right of the outline";
    }
    // Past the spread, as far as the bytes go; the margin left of the
    // coverage is outside too.
    EXPECT_EQ(f.at(f.width - 1, row), 0);
    EXPECT_GT(f.at(kSpread + 10, row), 250);
    EXPECT_LT(f.at(0, row), 20);
}

TEST(DistanceField, TheGlyphSitsItsSpreadInFromEverySide) {
    struct Case {
        const char* what;
        int w, h;
        std::vector<uint8_t> cov;
        int peakX, peakY, peak;  // where the field is highest, and how high
    } cases[] = {
        {"nothing covered", 3, 2, {0, 0, 0, 0, 0, 0}, -1, -1, 0},
        {"one pixel, top left", 3, 2, {255, 0, 0, 0, 0, 0}, kSpread, kSpread, 128 + 128 / kSpread},
        {"one pixel, bottom right",
         3,
         2,
         {0, 0, 0, 0, 0, 255},
         kSpread + 2,
         kSpread + 1,
         128 + 128 / kSpread},
    };
    for (const Case& c : cases) {
        const Field f = Make(c.cov, c.w, c.h);
        const auto top = std::max_element(f.bytes.begin(), f.bytes.end());
        EXPECT_NEAR(*top, c.peak, 2) << c.what;
        // With nothing covered there is no peak to place, so the height near 0 is the whole check.
        if (c.peakX < 0) continue;
        // Undoes y * width + x: in a field 15 wide, index 113 is x 8, y 7.
        const int i = static_cast<int>(top - f.bytes.begin());
        EXPECT_EQ(i % f.width, c.peakX) << c.what;
        EXPECT_EQ(i / f.width, c.peakY) << c.what;
    }
}

}  // namespace
