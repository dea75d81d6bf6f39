// What a runner sees coming: every obstacle kind stands out in her lane early
// enough to act on, at the start speed and at the top speed, at a tall, a
// taller and a landscape shape; and in portrait the track with what stands
// on it fills the lower part of the picture, the sky only the top.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "game/core/ContactKinds.h"
#include "game/runner/PlayerScript.h"
#include "game/ui/GamePlayGUI.h"
#include "tests/platform/RenderHarness.h"
#include "tests/platform/ScreenWalks.h"

namespace testing_support {
namespace {

// The shapes looked at, by name among kShapes.
const char* const kSightShapes[] = {"540x960", "1080x2400 notch", "1280x720 landscape"};

const Shape& ShapeNamed(const std::string& name) {
    for (const Shape& s : kShapes)
        if (name == s.name) return s;
    ADD_FAILURE() << "no shape " << name;
    return kShapes[0];
}

// Seconds of warning before the runner reaches an obstacle in her lane.
struct Pace {
    const char* name;
    bool top;
    float seconds;
};
constexpr Pace kPaces[] = {{"start speed", false, 2.2f}, {"top speed", true, 1.6f}};

// The pixels an obstacle changes must make a shape one can tell: this tall
// a share of the picture, and this many pixels in all.
constexpr double kMinHeightShare = 0.01;
constexpr double kMinAreaShare = 0.0002;

struct Change {
    long pixels = 0;
    int top = INT_MAX, bottom = -1, left = INT_MAX, right = -1;
};
Change Changed(const Picture& a, const Picture& b) {
    Change c;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const Picture::Px p = a.at(x, y), q = b.at(x, y);
            if (std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)}) <= 24)
                continue;
            ++c.pixels;
            c.top = std::min(c.top, y);
            c.bottom = std::max(c.bottom, y);
            c.left = std::min(c.left, x);
            c.right = std::max(c.right, x);
        }
    return c;
}

// How far an obstacle's body starts beyond its origin (its deadly volume's
// near face), from its template.
float FaceOffset(eng::World& w, const char* templ) {
    eng::GameObject* t = w.FindTemplate(templ);
    if (!t) return 0;
    auto* box = t->GetComponent<eng::BoxCollider>();
    return box ? box->center.z - box->size.z / 2 : 0;
}

TEST(Sight, EveryObstacleStandsOutInHerLaneInTime) {
    for (const char* shapeName : kSightShapes) {
        const Shape& shape = ShapeNamed(shapeName);
        SCOPED_TRACE(shape.name);
        ShapedGame g(shape);
        OPEN_OR_SKIP(g);
        g.h.Run("frames 10\ncall MainMenuScreen.PlayButtonClicked\nwait 1.5");
        for (const Pace& pace : kPaces) {
            SCOPED_TRACE(pace.name);
            PlayerScript* runner = PlayerScript::instance();
            GamePlayGUI* gui = GamePlayGUI::instance();
            ASSERT_TRUE(runner && gui);
            if (pace.top) {
                gui->ApplySpeedSteps(INT_MAX);
                g.h.Run("frames 2");
            }
            const float speed = runner->speed;
            const float radius = runner->controller.get() ? runner->controller->radius : 0;
            // Everything stands still while the pictures are taken.
            g.h.Run("call HudController.PauseCallBack\nframes 2");
            const Picture bare = g.h.Draw(true, false);
            for (const ContactRow& kind : kContacts) {
                if (!kind.obstacle || kind.spawnTemplate.empty()) continue;
                SCOPED_TRACE(std::string(kind.tag));
                const std::string templ(kind.spawnTemplate);
                const float ahead =
                    pace.seconds * speed + radius - FaceOffset(g.h.world(), templ.c_str());
                const size_t before = g.h.world().objectCount();
                g.h.Run("spawn " + std::string(kind.tag) + " 1 " + std::to_string(ahead) +
                        "\nframes 1");
                const Picture seen = g.h.Draw(true, false);
                g.h.Save(seen, "sight_" + FileName(shape) + "_" + templ + (pace.top ? "_top" : ""));
                const Change c = Changed(bare, seen);
                const int tall = c.bottom - c.top + 1;
                EXPECT_GE(tall, kMinHeightShare * seen.height)
                    << ahead << " ahead it shows " << std::max(tall, 0) << " rows";
                EXPECT_GE(c.pixels, kMinAreaShare * seen.width * seen.height)
                    << ahead << " ahead it changes " << c.pixels << " pixels";
                // Within her lane's part of the picture: the middle third.
                if (c.pixels > 0) {
                    EXPECT_GT(c.left, seen.width / 3);
                    EXPECT_LT(c.right, seen.width * 2 / 3);
                }
                // Gone again before the next kind.
                eng::GameObject* spawned = nullptr;
                g.h.world().ForEachObject([&](eng::GameObject& o) {
                    if (o.tag == kind.tag && o.activeInHierarchy() &&
                        o.transform().position().z > runner->transform().position().z + 1)
                        spawned = &o;
                });
                ASSERT_NE(spawned, nullptr);
                g.h.world().Destroy(*spawned);
                g.h.Run("frames 1");
                EXPECT_LE(g.h.world().objectCount(), before + 1);
            }
            g.h.Run("call HudController.ResumeCallBack\nframes 2");
        }
    }
}

bool Sky(Picture::Px p) {
    return p.b > 150 && p.b > p.r + 25 && p.b >= p.g;
}

TEST(Sight, InPortraitTheTrackFillsTheLowerThreeFifths) {
    for (const char* shapeName : {"540x960", "1080x2400 notch"}) {
        const Shape& shape = ShapeNamed(shapeName);
        SCOPED_TRACE(shape.name);
        ShapedGame g(shape);
        OPEN_OR_SKIP(g);
        g.h.Run("frames 10\ncall MainMenuScreen.PlayButtonClicked\nwait 3");
        const Picture world = g.h.Draw(true, false);
        g.h.Save(world, "sight_fill_" + FileName(shape));
        // Down the middle of her lane, the first row that is not sky.
        int top = world.height;
        for (int y = 0; y < world.height && top == world.height; ++y)
            if (!Sky(world.at(world.width / 2, y))) top = y;
        EXPECT_LE(top, world.height * 2 / 5) << "the sky reaches down to row " << top;
        // And across the picture, the row at two fifths is mostly ground.
        long sky = 0;
        const int row = world.height * 2 / 5;
        for (int x = 0; x < world.width; ++x) sky += Sky(world.at(x, row));
        EXPECT_LT(sky, world.width / 4) << "row " << row << " is sky for " << sky << " pixels";
    }
}

}  // namespace
}  // namespace testing_support

namespace testing_support {
namespace {

// The loading panel that comes with a run from the menu lies under her feet:
// she and the track ahead of her, up to the HUD's top row, are not covered
// or dimmed by it.
TEST(Sight, TheLoadingPanelLeavesHerAndTheTrackAheadClear) {
    for (const char* shapeName : kSightShapes) {
        const Shape& shape = ShapeNamed(shapeName);
        SCOPED_TRACE(shape.name);
        ShapedGame g(shape);
        OPEN_OR_SKIP(g);
        // Past the tutorial: nothing else shows in the run's first seconds.
        g.h.Run("pref-int Tutorial 1\nframes 10\ncall MainMenuScreen.PlayButtonClicked\nframes 20");
        eng::GameObject* loading = g.Find("LoadingPanel");
        ASSERT_NE(loading, nullptr) << "no loading panel shown";
        const Picture full = g.h.Draw();
        const Picture world = g.h.Draw(true, false);
        g.h.Save(full, "sight_loading_" + FileName(shape));
        // Where she is: what changes when her model is hidden.
        PlayerScript* runner = PlayerScript::instance();
        ASSERT_TRUE(runner && runner->playerFBX.get());
        runner->playerFBX->SetActive(false);
        const Picture without = g.h.Draw(true, false);
        runner->playerFBX->SetActive(true);
        const Change her = Changed(world, without);
        ASSERT_GT(her.pixels, 0);
        const PixelRect pill = g.Pixels(*loading, full);
        EXPECT_GT(pill.y0, her.bottom) << "the loading panel reaches up to her";
        int hud = 0;
        for (const char* name : {"Coins", "Score", "PauseButton"})
            if (eng::GameObject* o = g.Find(name)) hud = std::max(hud, g.Pixels(*o, full).y1);
        const PixelRect ahead{shape.width / 4, hud, shape.width * 3 / 4,
                              std::min(pill.y0, her.bottom)};
        ASSERT_LT(ahead.y0, ahead.y1);
        EXPECT_EQ(DifferingShare(full, world, ahead, 8), 0) << "she or the track ahead is covered";
    }
}

}  // namespace
}  // namespace testing_support
