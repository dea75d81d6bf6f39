#pragma once
// The game at phone shapes, and walks through its screens: shared by the
// tests that check every screen's layout and those that compare each
// screen with its reference picture.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/ui/Widgets.h"
#include "tests/platform/RenderHarness.h"

namespace testing_support {

struct Shape {
    const char* name;
    int width, height, safeTop;
    int safeLeft = 0;
};
// Tall, taller with a notch, and landscape windows.
inline constexpr Shape kShapes[] = {
    {"540x960", 540, 960, 0},
    {"720x1280", 720, 1280, 0},
    {"1080x2400 notch", 1080, 2400, 110},
    {"1280x720 landscape", 1280, 720, 0},
    // The tall phone turned, its notch on the left.
    {"2400x1080 landscape notch", 2400, 1080, 0, 110},
};

// The shape's name as a file name ("1080x2400_notch").
std::string FileName(const Shape& s);

// One game per shape, on a track without obstacles, under a phone's host
// (the advert offers shown); `now` fixes the device's clock (the daily word
// and its countdown follow it).
struct ShapedGame {
    RenderHarness h;
    bool ok = false;
    std::string error;
    bool glMissing = false;
    explicit ShapedGame(const Shape& s, std::optional<eng::LocalDateTime> now = {});
    // The first object of that name, shown (or, with `any`, hidden too).
    eng::GameObject* Find(const char* name, bool any = false);
    PixelRect Pixels(eng::GameObject& o, const Picture& p);
};

#define OPEN_OR_SKIP(game)                                                              \
    if (!(game).ok) {                                                                   \
        if ((game).glMissing) GTEST_SKIP() << "no GL ES 3.0 context: " << (game).error; \
        FAIL() << (game).error;                                                         \
    }

// A screen or pop-up on a walk through the game: the script lines that bring
// it up (from the stop before), what dims the window behind it ("Screen/Child",
// shown objects; `opaque` when it hides the world instead), and the lines
// that close it again.
struct Stop {
    const char* name;
    const char* go;
    const char* shade;
    const char* leave;
    bool opaque = false;
};
struct Walk {
    const char* name;
    std::vector<Stop> stops;
};
// Every screen of the game, walk by walk, each walk from a new game.
const std::vector<Walk>& Walks();
// The walk of that name; fails the test when there is none.
const Walk& WalkNamed(const char* name);

// The shown object at "Screen/Child" (or at "Name" alone).
eng::GameObject* FindShown(eng::World& w, const std::string& path);

}  // namespace testing_support
