// The game's screens compared with reference pictures of them, made on this
// software GL with a fixed seed and clock: a white square where an icon
// belongs, a panel gone or moved, fails here. The references are small,
// downscaled copies in tests/platform/reference/;
// LANES_UPDATE_REFERENCES=1 writes anew those that no longer match.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sdl/Png.h"
#include "tests/platform/RenderHarness.h"
#include "tests/platform/ScreenWalks.h"

namespace testing_support {
namespace {

// The stops pictured, by name in the walks.
const std::set<std::string> kPictured = {
    "menu",  "run",        "flight",   "ride",       "store", "ride_popup",  "missions",
    "daily", "characters", "continue", "high_score", "final", "pause_board", "settings"};

// The shapes pictured, each downscaled by a whole factor: the same detail
// for a canvas unit at both (the tall phone draws two pixels to a unit).
struct Pictured {
    const char* shape;
    int downscale;
};
constexpr Pictured kPicturedShapes[] = {{"540x960", 4}, {"1080x2400 notch", 8}};

// A fixed day, so the daily word and its countdown are the same every run.
constexpr eng::LocalDateTime kDay{2026, 3, 14, 10, 0, 0};

// A channel of a downscaled pixel may differ by this much, and this share of
// the pixels by more. Between runs software GL draws a handful of pixels of
// a frame differently (some 5 of 2.6 million, where triangles meet), which
// the downscaling averages to a level or two. A white square in place of
// the smallest icon (a coin in a button, 30 units across) changes seven
// times this share of the store's pixels, each by far more than this.
constexpr int kChannelTolerance = 16;
constexpr double kMaxDifferingShare = 0.0003;

// Each block of `k` by `k` pixels averaged into one.
Picture Downscale(const Picture& p, int k) {
    Picture out;
    out.width = p.width / k;
    out.height = p.height / k;
    out.rgba.resize(static_cast<size_t>(out.width * out.height * 4));
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            for (int c = 0; c < 4; ++c) {
                int sum = 0;
                for (int dy = 0; dy < k; ++dy)
                    for (int dx = 0; dx < k; ++dx)
                        sum += p.rgba[(static_cast<size_t>(y * k + dy) * p.width + x * k + dx) * 4 +
                                      c];
                out.rgba[(static_cast<size_t>(y) * out.width + x) * 4 + c] =
                    static_cast<uint8_t>((sum + k * k / 2) / (k * k));
            }
    return out;
}

// How two pictures of one size differ.
struct Difference {
    long differing = 0, total = 0;
    int largest = 0;                       // channel difference
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;  // the differing pixels' bounds, from the top left
    double share() const { return total ? static_cast<double>(differing) / total : 1; }
};
Difference Compare(const Picture& a, const Picture& b) {
    Difference d;
    d.total = static_cast<long>(a.width) * a.height;
    d.x0 = a.width;
    d.y0 = a.height;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const Picture::Px p = a.at(x, y), q = b.at(x, y);
            const int most =
                std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
            d.largest = std::max(d.largest, most);
            if (most <= kChannelTolerance) continue;
            ++d.differing;
            d.x0 = std::min(d.x0, x);
            d.y0 = std::min(d.y0, y);
            d.x1 = std::max(d.x1, x);
            d.y1 = std::max(d.y1, y);
        }
    return d;
}

std::filesystem::path ReferenceFolder() {
    return std::filesystem::path(LANES_SOURCE_DIR) / "tests" / "platform" / "reference";
}

bool Updating() {
    const char* v = std::getenv("LANES_UPDATE_REFERENCES");
    return v && *v && std::string(v) != "0";
}

// Compares (or, when updating, writes) the reference of one stop at one shape.
void CheckAgainstReference(RenderHarness& h, const Picture& drawn, const std::string& name,
                           int downscale) {
    const Picture small = Downscale(drawn, downscale);
    const std::filesystem::path file = ReferenceFolder() / (name + ".png");
    std::string error;
    Picture ref;
    const bool read = sdl::ReadPng(file.string(), ref.width, ref.height, ref.rgba, error);
    const bool sized = read && ref.width == small.width && ref.height == small.height;
    if (Updating()) {
        // A reference the picture still matches stays as it is: writing
        // anew changes only the screens that changed.
        if (sized && Compare(small, ref).share() <= kMaxDifferingShare) return;
        std::filesystem::create_directories(ReferenceFolder());
        ASSERT_TRUE(sdl::WritePng(file.string(), small.width, small.height, small.rgba, error))
            << error;
        std::cout << "wrote " << file.string() << "\n";
        return;
    }
    if (!read) {
        ADD_FAILURE() << "no reference picture for " << name << " (" << error
                      << "); LANES_UPDATE_REFERENCES=1 writes it; the picture drawn: "
                      << h.Save(small, "reference_" + name);
        return;
    }
    if (!sized) {
        ADD_FAILURE() << name << ": the reference is " << ref.width << "x" << ref.height
                      << ", the picture drawn " << small.width << "x" << small.height;
        return;
    }
    const Difference d = Compare(small, ref);
    if (d.share() <= kMaxDifferingShare) return;
    const std::string actual = h.Save(small, "reference_" + name);
    h.Save(drawn, "reference_" + name + "_full");
    std::ostringstream says;
    says << std::setprecision(2) << name << " changed: " << d.differing << " of " << d.total
         << " pixels (" << d.share() * 100 << "%, at most " << kMaxDifferingShare * 100
         << "%) differ by more than " << kChannelTolerance << " in a channel, by up to "
         << d.largest << ", within x " << d.x0 * downscale << ".." << (d.x1 + 1) * downscale
         << ", y " << d.y0 * downscale << ".." << (d.y1 + 1) * downscale
         << " from the top left of the full picture; drawn: " << actual
         << ", reference: " << file.string();
    ADD_FAILURE() << says.str();
}

TEST(ReferencePictures, EveryScreenLooksAsItsReference) {
    for (const Pictured& p : kPicturedShapes) {
        const Shape* shape = nullptr;
        for (const Shape& s : kShapes)
            if (std::string(s.name) == p.shape) shape = &s;
        ASSERT_NE(shape, nullptr) << p.shape;
        SCOPED_TRACE(shape->name);
        std::set<std::string> seen;
        for (const Walk& walk : Walks()) {
            const bool any = std::any_of(walk.stops.begin(), walk.stops.end(),
                                         [](const Stop& s) { return kPictured.count(s.name); });
            if (!any) continue;
            SCOPED_TRACE(walk.name);
            ShapedGame g(*shape, kDay);
            OPEN_OR_SKIP(g);
            ASSERT_TRUE(g.h.fontLoaded()) << "no font for the game's text";
            for (const Stop& stop : walk.stops) {
                g.h.Run(stop.go);
                if (kPictured.count(stop.name)) {
                    SCOPED_TRACE(stop.name);
                    seen.insert(stop.name);
                    const Picture drawn = g.h.Draw();
                    CheckAgainstReference(
                        g.h, drawn, std::string(stop.name) + "_" + FileName(*shape), p.downscale);
                }
                g.h.Run(stop.leave);
            }
        }
        for (const std::string& name : kPictured)
            EXPECT_TRUE(seen.count(name)) << "no stop named " << name << " on the walks";
    }
}

}  // namespace
}  // namespace testing_support
