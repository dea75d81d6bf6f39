// Sizes a thumb and an eye can use, on every screen and pop-up of the walks:
// every button shown to be pressed is at least 48 dp on a side and every
// text at least 12 sp, on a 720x1600 phone at 320 dpi and a 1080x2400 one at
// 420 dpi; and a short landscape window (1280x720) shows nothing smaller than
// the 540x960 portrait one. What is measured is what lanes-sim dumps: a
// button's rectangle and a text's glyph height in window pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/ui/Widgets.h"
#include "tests/platform/ScreenWalks.h"

namespace testing_support {
namespace {

// Density-independent pixels: a dp is 1/160 of an inch, as is an sp at the
// default text scale.
float Dp(float px, float dpi) {
    return px * 160.0f / dpi;
}

bool Overlap(const eng::Rect& a, const eng::Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

// The object's path from its screen, so that one element is named alike at
// every shape.
std::string PathOf(const eng::GameObject& o) {
    std::string p = o.name;
    for (const eng::Transform* t = o.transform().parent(); t; t = t->parent())
        p = t->gameObject().name + "/" + p;
    return p;
}

struct Seen {
    std::map<std::string, float> buttons;  // the shorter side, window pixels
    std::map<std::string, float> texts;    // glyph height, window pixels
};

// What is shown now and on the screen: buttons a tap would press (not the
// shades that take every tap beneath a pop-up), and texts with something to read.
Seen Look(eng::World& w) {
    Seen seen;
    const eng::Rect window{0, 0, static_cast<float>(w.input().screenWidth),
                           static_cast<float>(w.input().screenHeight)};
    w.ForEachObject([&](eng::GameObject& o) {
        if (!eng::EventSystem::Shown(o)) return;
        eng::Rect r;
        if (!eng::EventSystem::ScreenRectOf(w, o, r) || !Overlap(r, window)) return;
        if (auto* b = o.GetComponent<eng::Button>(); b && b->interactable && b->enabled()) {
            const bool shade = r.width >= window.width - 1 && r.height >= window.height - 1;
            if (!shade) seen.buttons[PathOf(o)] = std::min(r.width, r.height);
        }
        auto* t = o.GetComponent<eng::Text>();
        if (t && t->text.find_first_not_of(" \n") != std::string::npos)
            if (auto px = eng::EventSystem::GlyphPixels(w, o)) seen.texts[PathOf(o)] = *px;
    });
    return seen;
}

struct Phone {
    Shape shape;
    float dpi;
};

TEST(ScreenSizes, EveryButtonIsAThumbWideAndEveryTextReadableOnPhones) {
    const Phone phones[] = {{{"720x1600", 720, 1600, 0}, 320}, {{"1080x2400", 1080, 2400, 0}, 420}};
    for (const Phone& phone : phones)
        for (const Walk& walk : Walks()) {
            SCOPED_TRACE(std::string(phone.shape.name) + ", " + walk.name);
            ShapedGame g(phone.shape);
            OPEN_OR_SKIP(g);
            for (const Stop& stop : walk.stops) {
                SCOPED_TRACE(stop.name);
                g.h.Run(stop.go);
                const Seen seen = Look(g.h.world());
                for (const auto& [path, px] : seen.buttons)
                    EXPECT_GE(Dp(px, phone.dpi), 48.0f)
                        << path << " is " << Dp(px, phone.dpi) << " dp on its shorter side";
                for (const auto& [path, px] : seen.texts)
                    EXPECT_GE(Dp(px, phone.dpi), 12.0f)
                        << path << " is drawn at " << Dp(px, phone.dpi) << " sp";
                g.h.Run(stop.leave);
            }
        }
}

// Each walk at one shape: what every stop shows.
std::vector<Seen> WalkAt(const Shape& shape, const Walk& walk, bool& open) {
    std::vector<Seen> stops;
    ShapedGame g(shape);  // one game at a time: the world is the current one
    open = g.ok;
    if (!g.ok) return stops;
    for (const Stop& stop : walk.stops) {
        g.h.Run(stop.go);
        stops.push_back(Look(g.h.world()));
        g.h.Run(stop.leave);
    }
    return stops;
}

// A short landscape window lays its screens out in less height, and draws
// nothing smaller for it.
TEST(ScreenSizes, AShortLandscapeWindowShowsNothingSmallerThanThePortraitOne) {
    const Shape portrait{"540x960", 540, 960, 0}, landscape{"1280x720", 1280, 720, 0};
    for (const Walk& walk : Walks()) {
        SCOPED_TRACE(walk.name);
        bool open = false;
        const std::vector<Seen> tall = WalkAt(portrait, walk, open);
        if (!open) GTEST_SKIP() << "no GL ES 3.0 context";
        const std::vector<Seen> wide = WalkAt(landscape, walk, open);
        ASSERT_EQ(tall.size(), wide.size());
        for (size_t i = 0; i < tall.size(); ++i) {
            SCOPED_TRACE(walk.stops[i].name);
            const Seen &t = tall[i], &l = wide[i];
            EXPECT_FALSE(t.buttons.empty() && t.texts.empty()) << "nothing seen";
            for (const auto& [path, px] : t.buttons) {
                auto it = l.buttons.find(path);
                ASSERT_NE(it, l.buttons.end()) << path << " is not shown in landscape";
                EXPECT_GE(it->second, px - 0.01f) << path << " shrinks in landscape";
            }
            for (const auto& [path, px] : t.texts) {
                auto it = l.texts.find(path);
                ASSERT_NE(it, l.texts.end()) << path << " is not shown in landscape";
                EXPECT_GE(it->second, px - 0.01f) << path << " shrinks in landscape";
            }
        }
    }
}

}  // namespace
}  // namespace testing_support
