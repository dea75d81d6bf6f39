// The game drawn on the offscreen driver: the pictures are checked for what
// must be in them, not against stored images.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/core/BaseMenu.h"
#include "game/core/ContactKinds.h"
#include "game/core/ScreenState.h"
#include "game/ui/GamePlayGUI.h"
#include "tests/platform/RenderHarness.h"
#include "tests/support/AllocCounter.h"

namespace testing_support {
namespace {

class RenderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        bool glMissing = false;
        if (!h_.Open(error, glMissing)) {
            if (glMissing) GTEST_SKIP() << "no GL ES 3.0 context on this machine: " << error;
            FAIL() << error;
        }
        ASSERT_TRUE(h_.fontLoaded()) << "no font for the game's text: " << error;
        ASSERT_TRUE(h_.StartGame(error, Options())) << error;
    }
    virtual SimOptions Options() const { return {}; }

    static bool SkyLike(Picture::Px p) { return p.b > 150 && p.b > p.r + 25 && p.b >= p.g; }

    // Sky across the top of the picture, bluer and darker towards the zenith.
    static void ExpectSky(const Picture& world) {
        long sky = 0, total = 0;
        double topBlue = 0, lowBlue = 0, topR = 0, lowR = 0;
        for (int x = 0; x < world.width; x += 3) {
            for (int y = 0; y < world.height / 6; y += 3) {
                ++total;
                if (SkyLike(world.at(x, y))) ++sky;
            }
            auto top = world.at(x, 4), low = world.at(x, world.height / 4);
            topBlue += top.b;
            lowBlue += low.b;
            topR += top.r;
            lowR += low.r;
        }
        EXPECT_GT(sky, total * 6 / 10) << "the top of the picture is not sky";
        EXPECT_LT(topR, lowR) << "no gradient: the sky is as pale at the top as lower down";
    }

    // Not faded out or shrunk to nothing by anything above it.
    static bool Showing(const eng::GameObject& o) {
        for (const eng::Transform* t = &o.transform(); t; t = t->parent()) {
            const eng::Vec3 s = t->localScale();
            if (std::fabs(s.x) < 0.05f || std::fabs(s.y) < 0.05f) return false;
            auto* g = t->gameObject().GetComponent<eng::CanvasGroup>();
            if (g && g->enabled() && g->alpha < 0.3f) return false;
        }
        return true;
    }

    // Widgets drawn: the picture with them differs from the world alone.
    static double UiShare(const Picture& full, const Picture& world) {
        return DifferingShare(full, world, {0, 0, full.width, full.height});
    }

    // The screen rectangle of the largest shown image under `root`.
    static bool LargestImage(eng::GameObject& root, eng::Canvas*& canvas, eng::Rect& rect) {
        std::vector<eng::Image*> images;
        root.GetComponentsInChildren(images, false);
        float best = 0;
        for (eng::Image* img : images) {
            auto* rt = img->gameObject().GetComponent<eng::RectTransform>();
            if (!rt || !img->enabled() || img->color.a < 0.3f) continue;
            eng::Rect r = rt->CanvasRect();
            if (r.width * r.height > best) {
                best = r.width * r.height;
                rect = r;
                canvas = rt->canvas();
            }
        }
        return best > 0 && canvas;
    }

    RenderHarness h_;
};

TEST_F(RenderTest, MainMenuShowsSkyAndWidgets) {
    h_.Run("frames 10");
    Picture world = h_.Draw(true, false);
    Picture bare = h_.Draw(true, true, false);
    Picture full = h_.Draw();
    h_.Save(full, "main_menu");
    ExpectSky(world);
    EXPECT_GT(UiShare(full, world), 0.03) << "the main menu's widgets were not drawn";

    // Its labels show, letters and all, on the first frame they are in.
    std::vector<eng::Text*> texts;
    h_.world().FindObjectsOfType(texts);
    int labels = 0, shown = 0;
    std::string missing;
    for (eng::Text* t : texts) {
        auto* rt = t->gameObject().GetComponent<eng::RectTransform>();
        if (!rt || !rt->canvas() || !t->enabled() || t->fontSize < 14 || t->color.a < 0.5f ||
            t->text.find_first_not_of(" 0123456789") == std::string::npos ||
            !Showing(t->gameObject()))
            continue;
        PixelRect r = ToPixels(*rt->canvas(), rt->CanvasRect(), full.width, full.height);
        if (r.x1 - r.x0 < 4 || r.y1 - r.y0 < 4) continue;  // off the screen
        ++labels;
        if (DifferingShare(full, bare, r) > 0.02)
            ++shown;
        else
            missing += " '" + t->text + "'";
    }
    EXPECT_GT(labels, 0) << "the main menu shows no label";
    EXPECT_GE(shown * 4, labels * 3) << "labels not drawn:" << missing;
}

TEST_F(RenderTest, RunShowsTrackRunnerAndHud) {
    // Past the tutorial: the run's track has its trains and coins from the start.
    h_.Run("pref-int Tutorial 1\nframes 10\ncall MainMenuScreen.PlayButtonClicked\nframes 180");
    Picture world = h_.Draw(true, false);
    const sdl::FrameStats stats = h_.stats();
    Picture bare = h_.Draw(true, true, false);
    Picture full = h_.Draw();
    h_.Save(full, "run_3s");
    h_.Save(world, "run_3s_world");
    ExpectSky(world);
    // Clouds over the track ahead: paler than any of the blue.
    long cloud = 0, upper = 0;
    for (int y = 0; y < world.height / 3; y += 2)
        for (int x = 0; x < world.width; x += 2) {
            const auto p = world.at(x, y);
            ++upper;
            if (p.r > 205 && p.g > 215 && p.b > 240) ++cloud;
        }
    EXPECT_GT(cloud, upper / 100) << "no clouds in the sky";

    // The track fills the lower part: no sky there, and sleepers and rails
    // make it far from flat.
    long ground = 0, total = 0;
    double sum = 0, sumSq = 0;
    for (int y = world.height * 3 / 4; y < world.height; y += 2)
        for (int x = world.width / 4; x < world.width * 3 / 4; x += 2) {
            auto p = world.at(x, y);
            ++total;
            if (!SkyLike(p)) ++ground;
            const double l = 0.3 * p.r + 0.6 * p.g + 0.1 * p.b;
            sum += l;
            sumSq += l * l;
        }
    EXPECT_GT(ground, total * 9 / 10) << "no track under the camera";
    const double mean = sum / static_cast<double>(total);
    EXPECT_GT(sumSq / static_cast<double>(total) - mean * mean, 200.0)
        << "the track is a flat colour";

    // The scene's objects were drawn, many of them instanced.
    EXPECT_GT(stats.objects, 40);
    EXPECT_GT(stats.triangles, 20000);
    EXPECT_LT(stats.drawCalls, stats.objects);
    EXPECT_LE(stats.drawCalls, 100);

    EXPECT_GT(UiShare(full, world), 0.01) << "no HUD was drawn";
    // The score counter, where the HUD has one.
    GamePlayGUI* gui = GamePlayGUI::instance();
    ASSERT_NE(gui, nullptr);
    std::vector<eng::Text*> texts;
    h_.world().FindObjectsOfType(texts);
    const std::string score = std::to_string(gui->score);
    int counters = 0;
    for (eng::Text* t : texts) {
        if (t->text != score || !t->gameObject().activeInHierarchy()) continue;
        ++counters;
        auto* rt = t->gameObject().GetComponent<eng::RectTransform>();
        if (!rt || !rt->canvas()) continue;
        PixelRect r = ToPixels(*rt->canvas(), rt->CanvasRect(), full.width, full.height);
        EXPECT_GT(DifferingShare(full, bare, r), 0.05)
            << "the score text '" << score << "' is not drawn";
    }
    EXPECT_GT(counters, 0) << "the HUD shows no score of " << score;
}

TEST_F(RenderTest, GameOverShowsThePanel) {
    h_.Run(
        "frames 10\ncall MainMenuScreen.PlayButtonClicked\nframes 180\nspawn Train 1 30\n"
        "frames 100");
    Picture world = h_.Draw(true, false);
    Picture full = h_.Draw();
    h_.Save(full, "game_over");
    ExpectSky(world);
    eng::GameObject* panel = nullptr;
    std::vector<BaseMenu*> menus;
    h_.world().FindObjectsOfType(menus);
    for (BaseMenu* m : menus)
        if (m->state == ScreenState::GameOver && m->gameObject().activeInHierarchy())
            panel = &m->gameObject();
    ASSERT_NE(panel, nullptr) << "the game-over screen is not shown";
    eng::Canvas* canvas = nullptr;
    eng::Rect rect;
    if (LargestImage(*panel, canvas, rect)) {
        PixelRect r = ToPixels(*canvas, rect, full.width, full.height);
        EXPECT_GT(DifferingShare(full, world, r), 0.5) << "the game-over panel is not drawn";
    } else {
        EXPECT_GT(UiShare(full, world), 0.01) << "nothing of the game-over screen is drawn";
    }
}

// Holes in the ground: in the middle of the picture, along each column from
// the bottom up, black (no sky drawn) with the world's pixels both below and
// above it, in three columns side by side. Narrower is the sky beside a
// post whose lamp is wider than its mast, standing on the far end of the
// track; a track piece hanging over the sky is wider.
struct Holes {
    long pixels = 0;
    int x = -1, y = -1;  // the highest one found
};
Holes HolesInTheGround(const Picture& p) {
    auto empty = [&](int x, int y) {
        auto px = p.at(x, y);
        return px.r + px.g + px.b < 6;
    };
    const int x0 = p.width * 42 / 100, x1 = p.width * 58 / 100;
    // Per column, which rows are a hole.
    std::vector<std::vector<bool>> hole(static_cast<size_t>(x1 - x0),
                                        std::vector<bool>(static_cast<size_t>(p.height)));
    for (int x = x0; x < x1; ++x) {
        int run = 0;
        for (int y = p.height - 1; y >= 0; --y) {
            if (empty(x, y)) {
                ++run;
                continue;
            }
            if (run > 0 && y + run + 1 < p.height)
                for (int r = y + 1; r <= y + run; ++r) hole[x - x0][r] = true;
            run = 0;
        }
    }
    Holes holes;
    for (int x = x0 + 1; x + 1 < x1; ++x)
        for (int y = 0; y < p.height; ++y) {
            if (!hole[x - 1 - x0][y] || !hole[x - x0][y] || !hole[x + 1 - x0][y]) continue;
            ++holes.pixels;
            if (holes.y < 0 || y < holes.y) {
                holes.x = x;
                holes.y = y;
            }
        }
    return holes;
}

// A track without obstacles: nothing on it hides the ground or stands on
// the crest of the curve.
class EmptyTrackRenderTest : public RenderTest {
  protected:
    SimOptions Options() const override {
        SimOptions o;
        o.testBlocks = {"Empty"};
        return o;
    }
};

TEST_F(EmptyTrackRenderTest, TheTrackBendsWholeUpToTheHorizon) {
    // Long pieces along the track (bed, verges, rails) follow the curve with
    // the sleepers: nothing hangs over open sky.
    struct Case {
        const char* name;
        const char* lines;
    } cases[] = {
        {"menu", "frames 10"},
        {"run", "call MainMenuScreen.PlayButtonClicked\nframes 240"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        h_.Run(c.lines);
        // Coins and pickups float: one on the crest has sky under it by rights.
        for (const ContactRow& kind : kContacts) {
            if (!kind.pickup) continue;
            std::vector<eng::GameObject*> floating;
            h_.world().FindGameObjectsWithTag(TagOf(kind.kind), floating);
            for (eng::GameObject* o : floating) o->SetActive(false);
        }
        h_.renderer().SetSky(false);
        Picture world = h_.Draw(true, false);
        h_.renderer().SetSky(true);
        h_.Save(world, std::string("bend_") + c.name);
        const Holes holes = HolesInTheGround(world);
        EXPECT_EQ(holes.pixels, 0) << "the track shows gaps to the sky, the highest at (" << holes.x
                                   << ", " << holes.y << ") from the top left";
    }
}

TEST_F(RenderTest, EveryMeshIsBuiltBeforeTheRunMeetsIt) {
    h_.Run("frames 2");
    // The first frame builds only what it shows; the next builds the rest.
    h_.Draw();
    h_.Draw();
    int uploads = 0;
    std::string when;
    // Every obstacle and pickup in sight, the runner flying and riding.
    h_.Run("call MainMenuScreen.PlayButtonClicked\nframes 200");
    for (const char* what : {"Train", "Car", "SmallBarigade", "LargeBarigade", "Coin",
                             "MagnetPower", "DoubleCoin", "JatPackPower"}) {
        h_.Run(std::string("spawn ") + what + " 0 40\nspawn " + what + " 2 60\nframes 20");
        h_.Draw();
        uploads += h_.stats().uploads;
        if (h_.stats().uploads) when += std::string(" ") + what;
    }
    EXPECT_EQ(uploads, 0) << "meshes or pictures built mid-run, on meeting:" << when;
}

TEST_F(RenderTest, TheFirstFrameLooksAsTheOnesAfterIt) {
    // The first frame builds only the art it shows and leaves the rest of
    // the registered art, and the programs' other states, to the next.
    h_.Run("frames 2");
    const Picture first = h_.Draw();
    EXPECT_GT(h_.stats().uploads, 0);
    const Picture next = h_.Draw();
    EXPECT_GT(h_.stats().uploads, 0) << "the rest of the art built on the next frame";
    EXPECT_EQ(DifferingShare(first, next, {0, 0, first.width, first.height}, 0), 0.0);
}

TEST_F(RenderTest, DrawingAFrameAllocatesNothing) {
    h_.Run("frames 10\ncall MainMenuScreen.PlayButtonClicked\nframes 120");
    for (int i = 0; i < 3; ++i) h_.Draw();  // caches warm
    size_t allocations = 0;
    for (int i = 0; i < 5; ++i) {
        h_.renderer().SetLayers(true, true);
        AllocationScope scope;
        h_.renderer().Render(h_.world(), RenderHarness::kWidth, RenderHarness::kHeight);
        allocations += scope.count();
    }
    EXPECT_EQ(allocations, 0u);
}

TEST_F(RenderTest, AStillScreenSendsNothingToTheGpu) {
    // The menu (its figures posed and breathing) and a paused run: what
    // the GPU holds is drawn again, the figures placed by uniforms.
    for (const char* lines : {"frames 10",
                              "call MainMenuScreen.PlayButtonClicked\nframes 120\n"
                              "call HudController.PauseCallBack\nframes 30"}) {
        SCOPED_TRACE(lines);
        h_.Run(lines);
        for (int i = 0; i < 2; ++i) h_.Draw();  // what is first shown goes up
        for (int i = 0; i < 3; ++i) {
            h_.Run("frames 1");
            h_.Draw();
            EXPECT_EQ(h_.stats().uploadBytes, 0) << "frame " << i;
        }
    }
}

TEST_F(RenderTest, OnlyRenderersThatMovedArePlacedAfresh) {
    h_.Run("frames 10");
    h_.Draw(true, false);
    h_.Draw(true, false);
    EXPECT_EQ(h_.stats().placed, 0) << "nothing moved between the two";
    EXPECT_GT(h_.stats().objects, 0);
    // One object moved: it alone is worked out again, and drawn where it went.
    eng::GameObject* moved = nullptr;
    h_.world().ForEachObject([&](eng::GameObject& o) {
        if (!moved && o.activeInHierarchy() && o.GetComponent<eng::MeshRenderer>() &&
            o.transform().childCount() == 0)
            moved = &o;
    });
    ASSERT_NE(moved, nullptr);
    moved->transform().SetLocalPosition(moved->transform().localPosition() + eng::Vec3{0, 0.5f, 0});
    h_.Draw(true, false);
    EXPECT_EQ(h_.stats().placed, 1);
}

TEST_F(RenderTest, RenderersPastTheFramesRoomAreCountedAsDropped) {
    h_.Run("frames 2");
    h_.Draw(true, false);
    EXPECT_EQ(h_.stats().dropped, 0);
    eng::Camera* cam = eng::Camera::main();
    ASSERT_NE(cam, nullptr);
    auto quad = std::make_shared<eng::Mesh>();
    quad->name = "TestSquare";
    quad->vertices = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    quad->normals.assign(4, eng::Vec3{0, 0, -1});
    quad->indices = {0, 1, 2, 0, 2, 3};
    auto material = std::make_shared<eng::Material>();
    const eng::Transform& ct = cam->transform();
    const eng::Vec3 at = ct.position() + ct.rotation().Rotate({0, 0, 1}) * 8.0f;
    constexpr int kMany = 5000;
    for (int i = 0; i < kMany; ++i) {
        eng::GameObject& o = h_.world().CreateObject("TestCrowd");
        o.transform().SetPosition(at);
        auto* r = o.AddComponent<eng::MeshRenderer>();
        r->mesh = quad;
        r->sharedMaterial = material;
    }
    h_.Draw(true, false);
    EXPECT_GE(h_.stats().dropped, kMany - 4096);
    EXPECT_LE(h_.stats().objects, 4096);
}

TEST_F(RenderTest, ASwitchedOffRendererIsNotDrawnAndComesBackInItsPlace) {
    h_.Run("frames 2");
    eng::World& w = h_.world();
    eng::Camera* cam = eng::Camera::main();
    ASSERT_NE(cam, nullptr);
    // Two squares of one mesh in the same place before the camera: of two at
    // one depth the later in scene order shows.
    auto quad = std::make_shared<eng::Mesh>();
    quad->name = "TestSquare";
    quad->vertices = {{-3, -3, 0}, {3, -3, 0}, {3, 3, 0}, {-3, 3, 0}};
    quad->normals.assign(4, eng::Vec3{0, 0, -1});
    quad->indices = {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2};  // both sides
    const eng::Transform& ct = cam->transform();
    const eng::Vec3 at = ct.position() + ct.rotation().Rotate({0, 0, 1}) * 4.0f;
    auto square = [&](const char* name, eng::Color c) -> eng::MeshRenderer& {
        eng::GameObject& o = w.CreateObject(name);
        o.transform().SetPosition(at);
        o.transform().SetRotation(ct.rotation());
        auto* r = o.AddComponent<eng::MeshRenderer>();
        r->mesh = quad;
        r->sharedMaterial = std::make_shared<eng::Material>();
        r->sharedMaterial->color = c;
        return *r;
    };
    eng::MeshRenderer& red = square("RedSquare", {1, 0, 0, 1});
    eng::MeshRenderer& blue = square("BlueSquare", {0, 0, 1, 1});
    auto centre = [&] {
        const Picture p = h_.Draw(true, false);
        return p.at(p.width / 2, p.height / 2);
    };
    struct Step {
        const char* what;
        std::function<void()> act;
        bool blueShows;
    };
    const std::vector<Step> steps = {
        {"both drawn: the later shows", [] {}, true},
        {"the later switched off is not drawn", [&] { blue.SetEnabled(false); }, false},
        {"switched on, it is drawn again", [&] { blue.SetEnabled(true); }, true},
        {"the earlier switched off and on comes back before the later",
         [&] {
             red.SetEnabled(false);
             red.SetEnabled(true);
         },
         true},
        {"the earlier's object deactivated and activated: the same",
         [&] {
             red.gameObject().SetActive(false);
             red.gameObject().SetActive(true);
         },
         true},
        {"the later's object deactivated: only the earlier is drawn",
         [&] { blue.gameObject().SetActive(false); }, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        const Picture::Px px = centre();
        if (s.blueShows) {
            EXPECT_GT(px.b, px.r + 40) << px.r << "," << px.g << "," << px.b;
        } else {
            EXPECT_GT(px.r, px.b + 40) << px.r << "," << px.g << "," << px.b;
        }
    }
}

TEST_F(RenderTest, SmallMeshesDrawnTogetherLookAsWhenDrawnApart) {
    // The menu (the runner and her chaser posed) and a run with obstacles.
    for (const char* lines : {"frames 30",
                              "call MainMenuScreen.PlayButtonClicked\nframes 200\n"
                              "spawn LargeBarigade 0 25\nspawn SmallBarigade 2 30\nframes 10"}) {
        SCOPED_TRACE(lines);
        h_.Run(lines);
        h_.renderer().SetMerging(false);
        const Picture apart = h_.Draw(true, false);
        const sdl::FrameStats before = h_.stats();
        h_.renderer().SetMerging(true);
        const Picture together = h_.Draw(true, false);
        const sdl::FrameStats after = h_.stats();
        EXPECT_LT(after.drawCalls, before.drawCalls);
        EXPECT_EQ(after.objects, before.objects);
        EXPECT_EQ(after.triangles, before.triangles);
        EXPECT_LT(DifferingShare(apart, together, {0, 0, apart.width, apart.height}, 8), 0.0005);
    }
}

TEST_F(RenderTest, AFrameDrawnTwiceLooksTheSame) {
    // Sparks before the camera: drawing again without a world frame between
    // moves nothing, sparks included (tools draw a frame with and without
    // its widgets).
    h_.Run("frames 2");
    eng::Camera* cam = eng::Camera::main();
    ASSERT_NE(cam, nullptr);
    const eng::Transform& ct = cam->transform();
    eng::GameObject& o = h_.world().CreateObject("TestSparkle");
    o.transform().SetPosition(ct.position() + ct.rotation().Rotate({0, 0, 1}) * 6.0f);
    auto* e = o.AddComponent<eng::ParticleEmitter>();
    e->emit = true;
    e->rate = 600;
    h_.Run("frames 1");
    h_.Draw(true, false);
    h_.Run("frames 1");
    const Picture first = h_.Draw(true, false);
    ASSERT_EQ(h_.stats().sparkDraws, 1);
    const Picture again = h_.Draw(true, false);
    EXPECT_EQ(DifferingShare(first, again, {0, 0, first.width, first.height}, 0), 0.0);
}

}  // namespace
}  // namespace testing_support
