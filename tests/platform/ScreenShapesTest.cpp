// The game at every phone shape: tall, taller with a notch, and a landscape
// window. Panels that dim cover the window, the HUD keeps to the safe area,
// and nothing parked off the screen shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/ui/Widgets.h"
#include "tests/platform/RenderHarness.h"
#include "tests/platform/ScreenWalks.h"

namespace testing_support {
namespace {

// Share of the rows (or columns) of a band whose pixels a panel darkened.
double DimmedShare(const Picture& dim, const Picture& bright, PixelRect r) {
    // Reads every second pixel on both axes and counts it as darker when its channel sum falls by
    // more than 30, so small drawing differences don't count. A pixel whose bright version sums to
    // 30 or less can never count.
    long darker = 0, total = 0;
    for (int y = r.y0; y < r.y1; y += 2)
        for (int x = r.x0; x < r.x1; x += 2) {
            auto a = dim.at(x, y), b = bright.at(x, y);
            ++total;
            if (a.r + a.g + a.b + 30 < b.r + b.g + b.b) ++darker;
        }
    // An empty rectangle gives 0, so a caller that expects more than 0.9 fails instead of passing
    // on nothing.
    return total ? static_cast<double>(darker) / static_cast<double>(total) : 0;
}

TEST(ScreenShapes, DimmingPanelsCoverTheWholeWindow) {
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(s.name);
        ShapedGame g(s);
        OPEN_OR_SKIP(g);
        g.h.Run("frames 10\ncall MainMenuScreen.PlayButtonClicked\nframes 240");
        // The unpaused picture is the baseline for the dimming, so it has to be drawn before the
        // pause call below.
        Picture run = g.h.Draw();
        g.h.Save(run, "shape_run_" + FileName(s));
        g.h.Run("call HudController.PauseCallBack\nframes 2");
        Picture paused = g.h.Draw();
        g.h.Save(paused, "shape_pause_" + FileName(s));
        // Each band is a twenty-fifth of its side, rounded down: a 540 by 960 window gives bw = 21
        // and bh = 38.
        const int w = s.width, h = s.height, bw = w / 25, bh = h / 25;
        const PixelRect bands[] = {
            {0, 0, w, bh}, {0, h - bh, w, h}, {0, 0, bw, h}, {w - bw, 0, w, h}};
        const char* where[] = {"top", "bottom", "left", "right"};
        for (int i = 0; i < 4; ++i)
            EXPECT_GT(DimmedShare(paused, run, bands[i]), 0.9)
                << "the pause panel leaves the " << where[i] << " edge bright";
    }
}

TEST(ScreenShapes, TheHudSitsAtTheTopOfTheSafeAreaAndNothingOverlaps) {
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(s.name);
        ShapedGame g(s);
        OPEN_OR_SKIP(g);
        g.h.Run("frames 10\ncall MainMenuScreen.PlayButtonClicked\nframes 240");
        Picture p = g.h.Draw();
        eng::GameObject* pause = g.Find("PauseButton");
        eng::GameObject* coins = g.Find("Coins");
        eng::GameObject* score = g.Find("Score");
        ASSERT_TRUE(pause && coins && score);
        for (eng::GameObject* o : {pause, coins}) {
            const PixelRect r = g.Pixels(*o, p);
            SCOPED_TRACE(o->name);
            // The top row must lie from safeTop up to, but not including, a twelfth of the height
            // below it. With a height of 960 that is a range of 80 rows.
            EXPECT_GE(r.y0, s.safeTop) << "under the notch";
            EXPECT_LT(r.y0, s.safeTop + s.height / 12) << "floating low";
        }

        // A five-digit score keeps clear of the coin pill.
        eng::Text* scoreText = score->GetComponentInChildren<eng::Text>();
        eng::Text* coinText = coins->GetComponentInChildren<eng::Text>();
        ASSERT_TRUE(scoreText && coinText);
        // Five wide digits stand in for a long score. The coin label is emptied so that its own
        // digits can't show up as a difference inside the pill. No frames run between here and the
        // two draws, so the labels are drawn as set.
        scoreText->text = "88888";
        coinText->text = "";
        Picture bare = g.h.Draw(true, true, false);
        Picture full = g.h.Draw();
        g.h.Save(full, "shape_score_" + FileName(s));
        PixelRect pill = g.Pixels(*coins, full);
        // Four extra columns on the right demand a small gap beside the pill as well. The clamp
        // keeps the rectangle inside the picture.
        pill.x1 = std::min(pill.x1 + 4, full.width);
        EXPECT_EQ(DifferingShare(full, bare, pill), 0) << "the score runs into the coin pill";
        // Guards the check above, which would also pass if the score were not drawn at all.
        EXPECT_GT(DifferingShare(full, bare, g.Pixels(*score, full)), 0.05) << "no score drawn";

        // The double-coins notice shows clear of the bar it announces.
        eng::GameObject* bar = g.Find("DoubleCoinsBar", true);
        eng::GameObject* notice = g.Find("Text2x", true);
        ASSERT_TRUE(bar && notice);
        // Both objects are switched on by hand, so the layout is tested with the two up together
        // whatever the run has reached.
        bar->SetActive(true);
        notice->SetActive(true);
        const eng::Rect a = bar->GetComponent<eng::RectTransform>()->CanvasRect();
        const eng::Rect b = notice->GetComponent<eng::RectTransform>()->CanvasRect();
        // Strict comparisons let the two rectangles share an edge: a bar spanning y 0 to 10 and a
        // notice spanning 10 to 20 don't overlap.
        const bool overlap = a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
                             b.y < a.y + a.height;
        EXPECT_FALSE(overlap) << "\"2X COINS!\" covers the 2X bar";
    }
}

TEST(ScreenShapes, AButtonParkedOffTheScreenStaysUnseen) {
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(s.name);
        ShapedGame g(s);
        OPEN_OR_SKIP(g);
        g.h.Run("frames 10");
        Picture menu = g.h.Draw();
        g.h.Save(menu, "shape_menu_" + FileName(s));
        for (const char* name :
             {"StoreButton", "CharacterButton", "MissionsButton", "DailyButton"}) {
            SCOPED_TRACE(name);
            eng::GameObject* b = g.Find(name);
            // A missing button fails here, so a renamed object can't pass for a hidden one.
            ASSERT_NE(b, nullptr);
            const PixelRect r = g.Pixels(*b, menu);
            // No extent on either axis is enough to count as unseen: {540, 100, 540, 160} has
            // height but no width.
            EXPECT_TRUE(r.x1 <= r.x0 || r.y1 <= r.y0) << "a folded button shows";
        }
    }
}

// Walks every stop at every shape, each stop's screen up when `check` runs.
template <class Check>
void WalkEveryScreen(Check check) {
    for (const Shape& s : kShapes)
        for (const Walk& walk : Walks()) {
            SCOPED_TRACE(std::string(s.name) + ", " + walk.name);
            // Each walk at each shape gets its own game, but the stops of one walk share it. A
            // stop's `go` therefore starts from whatever the previous stop's `leave` left behind,
            // and the order of the stops matters.
            ShapedGame g(s);
            OPEN_OR_SKIP(g);
            for (const Stop& stop : walk.stops) {
                SCOPED_TRACE(stop.name);
                g.h.Run(stop.go);
                // A fatal assertion or a skip inside `check` returns from the callback alone, so
                // `leave` still runs and the walk goes on to its next stop.
                check(g, s, stop);
                g.h.Run(stop.leave);
            }
        }
}

// Mean brightness of the picture `a` over `b` in a rectangle.
double Brightness(const Picture& a, const Picture& b, PixelRect r) {
    // Starting both sums at 1 avoids a division by zero: an empty or wholly black rectangle gives
    // 1/1 = 1. Unlike DimmedShare this reads every pixel, as the rectangles it gets are one pixel
    // thick.
    double sa = 1, sb = 1;
    for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x) {
            auto p = a.at(x, y), q = b.at(x, y);
            sa += p.r + p.g + p.b;
            sb += q.r + q.g + q.b;
        }
    return sa / sb;
}

TEST(ScreenShapes, EveryShadeDimsTheWholeWindowToItsEdges) {
    WalkEveryScreen([](ShapedGame& g, const Shape& s, const Stop& stop) {
        Picture up = g.h.Draw();
        g.h.Save(up, "screen_" + std::string(stop.name) + "_" + FileName(s));
        // Comes before the early return, so stops that name no shade are still checked for dropped
        // renderers.
        EXPECT_EQ(g.h.stats().dropped, 0) << "renderers in view were left out";
        if (!stop.shade) return;
        eng::GameObject* shade = FindShown(g.h.world(), stop.shade);
        ASSERT_NE(shade, nullptr) << stop.shade << " is not shown";
        // Hiding just the shade, with no frames run between the two draws, gives a picture of the
        // same moment without it. It must be active again before the callback ends, because the
        // stop's `leave` script runs next.
        shade->SetActive(false);
        Picture bare = g.h.Draw();
        shade->SetActive(true);
        // At least 8 pixels thick, so that the inner line, six pixels in from the edge, always
        // lies inside the band. A width of 150 would otherwise give a band of 6.
        const int w = s.width, h = s.height, bw = std::max(w / 25, 8), bh = std::max(h / 25, 8);
        struct Edge {
            const char* where;
            PixelRect band, outer, inner;  // the band, its outermost line, a line inside it
        };
        // Rectangles exclude their x1 and y1, so {0, h - 1, w, h} is the last row alone. The inner
        // lines mirror each other: row 6 at the top matches row h - 7 at the bottom.
        const Edge edges[] = {
            {"top", {0, 0, w, bh}, {0, 0, w, 1}, {0, 6, w, 7}},
            {"bottom", {0, h - bh, w, h}, {0, h - 1, w, h}, {0, h - 7, w, h - 6}},
            {"left", {0, 0, bw, h}, {0, 0, 1, h}, {6, 0, 7, h}},
            {"right", {w - bw, 0, w, h}, {w - 1, 0, w, h}, {w - 7, 0, w - 6, h}},
        };
        for (const Edge& e : edges) {
            SCOPED_TRACE(e.where);
            // An opaque backdrop replaces the world and may be brighter than it, so the pixels
            // need to differ, not to be darker.
            if (stop.opaque) {
                EXPECT_GT(DifferingShare(up, bare, e.band), 0.9) << "the world shows at the edge";
                EXPECT_GT(DifferingShare(up, bare, e.outer), 0.9)
                    << "the last line shows the world";
                continue;
            }
            EXPECT_GT(DimmedShare(up, bare, e.band), 0.9) << "a bright band at the edge";
            // The band check can miss a single bright line: with a height of 960 the top band
            // samples 19 rows, and one bright row still leaves 18/19 = 0.947. Comparing ratios to
            // the bare picture cancels differences in the scenery: 0.40 outside against 0.40
            // inside passes, 0.70 against 0.40 fails.
            EXPECT_LT(Brightness(up, bare, e.outer), Brightness(up, bare, e.inner) + 0.05)
                << "the last line of pixels is left brighter";
        }
    });
}

// The layer that holds `o`: the nearest shade above it (a picture over the
// whole window, which takes every tap beneath it), or else its screen (the
// object under the canvas).
const eng::GameObject* LayerOf(const eng::GameObject& o, const eng::Rect& window) {
    const eng::Transform* t = &o.transform();
    while (const eng::Transform* p = t->parent()) {
        const eng::GameObject& po = p->gameObject();
        // Stops before `t` moves up, so `t` is still the canvas's direct child, which is the
        // screen returned at the end.
        if (po.GetComponent<eng::Canvas>()) break;
        t = p;
        auto* rt = po.GetComponent<eng::RectTransform>();
        if (!po.GetComponent<eng::Image>() || !rt) continue;
        const eng::Rect r = rt->CanvasRect();
        // One unit of tolerance absorbs rounding in the layout. The test looks at ancestors of
        // `o`, never at `o` itself.
        if (r.width >= window.width - 1 && r.height >= window.height - 1) return &po;
    }
    return &t->gameObject();
}

// True when the rectangles share more than half a unit on both axes. If one ends at x 100.3 and
// the other starts at 100, then 100 + 0.5 < 100.3 is false and they count as apart.
bool Overlap(const eng::Rect& a, const eng::Rect& b) {
    constexpr float kTouch = 0.5f;  // buttons that only touch are apart
    return a.x + kTouch < b.x + b.width && b.x + kTouch < a.x + a.width &&
           a.y + kTouch < b.y + b.height && b.y + kTouch < a.y + a.height;
}

TEST(ScreenShapes, EveryButtonShowsWholeInsideTheSafeAreaAndClearOfTheOthers) {
    WalkEveryScreen([](ShapedGame& g, const Shape&, const Stop&) {
        struct Shown {
            const eng::GameObject *o, *layer;
            eng::Rect r;
        };
        // Gathered over the whole world first, because the pairwise comparison below needs the
        // complete list.
        std::vector<Shown> buttons;
        g.h.world().ForEachObject([&](eng::GameObject& o) {
            auto* rt = o.GetComponent<eng::RectTransform>();
            if (!o.GetComponent<eng::Button>() || !rt || !eng::EventSystem::Shown(o)) return;
            eng::Canvas* c = rt->canvas();
            if (!c) return;
            const eng::UiArea area = c->Area();
            const eng::Rect r = rt->CanvasRect(), safe = area.safe, win = area.window;
            // A shade that takes every tap beneath a pop-up reaches the window's edges.
            if (r.width >= win.width - 1 && r.height >= win.height - 1) return;
            if (!Overlap(r, win)) return;  // parked off the screen
            // The layer is stored with the button so that a pop-up's buttons are not compared with
            // those of the screen it covers.
            buttons.push_back({&o, LayerOf(o, win), r});
            constexpr float kSlack = 0.5f;
            EXPECT_TRUE(r.x >= safe.x - kSlack && r.y >= safe.y - kSlack &&
                        r.x + r.width <= safe.x + safe.width + kSlack &&
                        r.y + r.height <= safe.y + safe.height + kSlack)
                << o.name << " at " << r.x << "," << r.y << " " << r.width << "x" << r.height
                << " leaves the safe area " << safe.x << "," << safe.y << " " << safe.width << "x"
                << safe.height;
        });
        // Walks up from `inner` and also holds when both are the same object. Nested buttons
        // overlap by design, so the loop below tries it in both directions.
        auto within = [](const eng::GameObject* inner, const eng::GameObject* outer) {
            for (const eng::Transform* t = &inner->transform(); t; t = t->parent())
                if (&t->gameObject() == outer) return true;
            return false;
        };
        for (size_t i = 0; i < buttons.size(); ++i)
            for (size_t j = i + 1; j < buttons.size(); ++j) {
                const Shown &a = buttons[i], &b = buttons[j];
                if (a.layer != b.layer || within(a.o, b.o) || within(b.o, a.o)) continue;
                EXPECT_FALSE(Overlap(a.r, b.r)) << a.o->name << " covers " << b.o->name;
            }
    });
}

// The longest word of a text, in canvas units at its font size (words of
// plain Latin text: the renderer breaks other scripts between any letters).
float LongestWord(sdl::Font& font, const eng::Text& t) {
    float longest = 0, width = 0;
    // The added newline closes the last word: in "GAME OVER" the space ends "GAME" and the newline
    // ends "OVER".
    for (char ch : t.text + "\n") {
        // Plain char may be signed, in which case bytes from 0x80 up would be negative and miss
        // the test below.
        const auto c = static_cast<unsigned char>(ch);
        if (c == ' ' || c == '\n' || c >= 0x80) {
            longest = std::max(longest, width);
            width = 0;
            continue;
        }
        // Advances are measured at kBaseSize and scaled to the label's size, so an advance of 20
        // at half the base size adds 10.
        width += font.Get(c).advance * t.fontSize / static_cast<float>(sdl::Font::kBaseSize);
    }
    return longest;
}

TEST(ScreenShapes, NoWordOfAnyLabelIsBrokenAcrossLines) {
    WalkEveryScreen([](ShapedGame& g, const Shape&, const Stop&) {
        // Returns from this callback only, so the walk still runs its remaining stops.
        if (!g.h.fontLoaded()) GTEST_SKIP() << "no font for the game's text";
        g.h.world().ForEachObject([&](eng::GameObject& o) {
            auto* t = o.GetComponent<eng::Text>();
            auto* rt = o.GetComponent<eng::RectTransform>();
            if (!t || !rt || t->text.empty() || !eng::EventSystem::Shown(o)) return;
            const eng::Rect r = rt->CanvasRect();
            if (r.width <= 0) return;
            const float word = LongestWord(g.h.font(), *t);
            // Half a unit is allowed for rounding. Just the longest word has to fit, since a label
            // may wrap between words.
            EXPECT_LE(word, r.width + 0.5f)
                << "\"" << t->text << "\" (" << o.transform().parent()->gameObject().name
                << ") breaks a word: " << word << " units in " << r.width;
        });
    });
}

TEST(ScreenShapes, TheStoreHeaderIsOneBandAcrossTheWindowAndUpBehindTheNotch) {
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(s.name);
        ShapedGame g(s);
        OPEN_OR_SKIP(g);
        g.h.Run("frames 10\ncall MenuManager.PushMenu STORE\nframes 2");
        Picture p = g.h.Draw();
        eng::GameObject* header = g.Find("Header");
        ASSERT_NE(header, nullptr);
        const PixelRect r = g.Pixels(*header, p);
        // Along the header's top edge, clear of its buttons, and across the
        // edges of the reference column; then in the notch above it.
        const int y = r.y0 + 3, column = (s.width - s.height * 540 / 960) / 2;
        std::vector<std::pair<int, int>> at = {{2, y}, {s.width / 2, y}, {s.width - 3, y}};
        if (column > 8) {
            at.push_back({column - 4, y});
            at.push_back({column + 4, y});
        }
        if (s.safeTop > 0) at.push_back({s.width / 2, s.safeTop / 2});
        // The leftmost sample is the reference for all the others, with one step per channel
        // allowed for rounding.
        const Picture::Px first = p.at(at[0].first, at[0].second);
        for (auto [x, yy] : at) {
            const Picture::Px q = p.at(x, yy);
            EXPECT_TRUE(std::abs(q.r - first.r) <= 1 && std::abs(q.g - first.g) <= 1 &&
                        std::abs(q.b - first.b) <= 1)
                << "a seam in the header at " << x << "," << yy << ": " << q.r << "," << q.g << ","
                << q.b << " against " << first.r << "," << first.g << "," << first.b;
        }
    }
}

}  // namespace
// Spread of brightness over a rectangle: a plain clear colour has next to none.
double BrightnessSpread(const Picture& p, PixelRect r) {
    // Computes the standard deviation of the channel sums from every second pixel on both axes.
    // Half the pixels at 300 and half at 360 give a mean of 330, a variance of 109800 - 108900 =
    // 900 and a spread of 30.
    double sum = 0, squares = 0, n = 0;
    for (int y = r.y0; y < r.y1; y += 2)
        for (int x = r.x0; x < r.x1; x += 2) {
            auto c = p.at(x, y);
            const double v = c.r + c.g + c.b;
            sum += v, squares += v * v, n += 1;
        }
    if (n == 0) return 0;
    const double mean = sum / n;
    // Rounding can push the variance of a flat area slightly below zero, and the square root would
    // then be NaN.
    return std::sqrt(std::max(0.0, squares / n - mean * mean));
}

// The record fills the window with her stage, not a bare clear colour, and
// the final view reads the run's score and the best side by side in it.
TEST(ScreenShapes, TheRecordFillsTheWindowAndTheFinalViewPairsScoreAndBest) {
    const Walk& crash = WalkNamed("crash");
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(s.name);
        ShapedGame g(s);
        OPEN_OR_SKIP(g);
        // The stops are used by index and in order, without their `leave` scripts, so the record
        // and the final view belong to one continuous run.
        g.h.Run(crash.stops[0].go);
        g.h.Run(crash.stops[1].go);
        ASSERT_NE(FindShown(g.h.world(), "HighScorePanel"), nullptr);
        Picture record = g.h.Draw();
        // The lower corners, clear of her and of the banner.
        const int w = s.width / 4, h = s.height / 5;
        for (PixelRect corner : {PixelRect{0, s.height - h, w, s.height},
                                 PixelRect{s.width - w, s.height - h, s.width, s.height}})
            EXPECT_GT(BrightnessSpread(record, corner), 25) << "a backdrop, not a bare colour";

        g.h.Run(crash.stops[2].go);
        eng::GameObject* view = FindShown(g.h.world(), "GameOverPanel/GameOverView");
        ASSERT_NE(view, nullptr);
        Picture final = g.h.Draw();
        eng::GameObject* score = FindShown(g.h.world(), "GameOverView/Score");
        eng::GameObject* best = FindShown(g.h.world(), "GameOverView/Best");
        ASSERT_TRUE(score && best);
        const PixelRect v = g.Pixels(*view, final), a = g.Pixels(*score, final),
                        b = g.Pixels(*best, final);
        // Equal top and bottom rows put the two in one line exactly, with no tolerance. As x1 is
        // exclusive, a.x1 == b.x0 below still means no shared column.
        EXPECT_EQ(a.y0, b.y0) << "one row";
        EXPECT_EQ(a.y1, b.y1);
        EXPECT_LE(a.x1, b.x0) << "score left of the best, apart";
        for (PixelRect r : {a, b}) {
            EXPECT_GE(r.x0, v.x0);
            EXPECT_LE(r.x1, v.x1);
            EXPECT_GE(r.y0, v.y0);
            EXPECT_LE(r.y1, v.y1);
        }
    }
}

}  // namespace testing_support
