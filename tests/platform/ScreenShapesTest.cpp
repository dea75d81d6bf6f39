// The game at every phone shape: tall, taller with a notch, and a landscape
// window. Panels that dim cover the window, the HUD keeps to the safe area,
// and nothing parked off the screen shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/ui/Widgets.h"
#include "tests/platform/RenderHarness.h"

namespace testing_support {
namespace {

struct Shape {
    const char* name;
    int width, height, safeTop;
};
constexpr Shape kShapes[] = {
    {"540x960", 540, 960, 0},
    {"720x1280", 720, 1280, 0},
    {"1080x2400 notch", 1080, 2400, 110},
    {"1280x720 landscape", 1280, 720, 0},
};

std::string FileName(const Shape& s) {
    std::string n = s.name;
    std::replace(n.begin(), n.end(), ' ', '_');
    return n;
}

// One game per shape, on a track without obstacles.
struct ShapedGame {
    RenderHarness h;
    bool ok = false;
    std::string error;
    bool glMissing = false;
    explicit ShapedGame(const Shape& s) {
        if (!h.Open(error, glMissing, s.width, s.height)) return;
        SimOptions o;
        o.width = s.width;
        o.height = s.height;
        o.safeArea.top = s.safeTop;
        o.testBlocks = {"Empty"};
        ok = h.StartGame(error, o);
    }
    // The first object of that name, shown (or, with `any`, hidden too).
    eng::GameObject* Find(const char* name, bool any = false) {
        eng::GameObject* found = nullptr;
        h.world().ForEachObject([&](eng::GameObject& o) {
            if (!found && o.name == name && (any || o.activeInHierarchy())) found = &o;
        });
        return found;
    }
    PixelRect Pixels(eng::GameObject& o, const Picture& p) {
        auto* rt = o.GetComponent<eng::RectTransform>();
        return ToPixels(*rt->canvas(), rt->CanvasRect(), p.width, p.height);
    }
};

#define OPEN_OR_SKIP(game)                                                              \
    if (!(game).ok) {                                                                   \
        if ((game).glMissing) GTEST_SKIP() << "no GL ES 3.0 context: " << (game).error; \
        FAIL() << (game).error;                                                         \
    }

// Share of the rows (or columns) of a band whose pixels a panel darkened.
double DimmedShare(const Picture& dim, const Picture& bright, PixelRect r) {
    long darker = 0, total = 0;
    for (int y = r.y0; y < r.y1; y += 2)
        for (int x = r.x0; x < r.x1; x += 2) {
            auto a = dim.at(x, y), b = bright.at(x, y);
            ++total;
            if (a.r + a.g + a.b + 30 < b.r + b.g + b.b) ++darker;
        }
    return total ? static_cast<double>(darker) / static_cast<double>(total) : 0;
}

TEST(ScreenShapes, DimmingPanelsCoverTheWholeWindow) {
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(s.name);
        ShapedGame g(s);
        OPEN_OR_SKIP(g);
        g.h.Run("frames 10\ncall MainMenuScreen.PlayButtonClicked\nframes 240");
        Picture run = g.h.Draw();
        g.h.Save(run, "shape_run_" + FileName(s));
        g.h.Run("call HudController.PauseCallBack\nframes 2");
        Picture paused = g.h.Draw();
        g.h.Save(paused, "shape_pause_" + FileName(s));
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
            EXPECT_GE(r.y0, s.safeTop) << "under the notch";
            EXPECT_LT(r.y0, s.safeTop + s.height / 12) << "floating low";
        }

        // A five-digit score keeps clear of the coin pill.
        eng::Text* scoreText = score->GetComponentInChildren<eng::Text>();
        eng::Text* coinText = coins->GetComponentInChildren<eng::Text>();
        ASSERT_TRUE(scoreText && coinText);
        scoreText->text = "88888";
        coinText->text = "";
        Picture bare = g.h.Draw(true, true, false);
        Picture full = g.h.Draw();
        g.h.Save(full, "shape_score_" + FileName(s));
        PixelRect pill = g.Pixels(*coins, full);
        pill.x1 = std::min(pill.x1 + 4, full.width);
        EXPECT_EQ(DifferingShare(full, bare, pill), 0) << "the score runs into the coin pill";
        EXPECT_GT(DifferingShare(full, bare, g.Pixels(*score, full)), 0.05) << "no score drawn";

        // The double-coins notice shows clear of the bar it announces.
        eng::GameObject* bar = g.Find("DoubleCoinsBar", true);
        eng::GameObject* notice = g.Find("Text2x", true);
        ASSERT_TRUE(bar && notice);
        bar->SetActive(true);
        notice->SetActive(true);
        const eng::Rect a = bar->GetComponent<eng::RectTransform>()->CanvasRect();
        const eng::Rect b = notice->GetComponent<eng::RectTransform>()->CanvasRect();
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
            ASSERT_NE(b, nullptr);
            const PixelRect r = g.Pixels(*b, menu);
            EXPECT_TRUE(r.x1 <= r.x0 || r.y1 <= r.y0) << "a folded button shows";
        }
    }
}

}  // namespace
}  // namespace testing_support
