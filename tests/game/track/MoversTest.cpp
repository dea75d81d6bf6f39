/*
 * Drives the small track components through simulated time and checks what they move, show or
 * switch. Each test builds its component with Make, which sets the fields before the build scope
 * closes, then advances frames or seconds and reads the result. Expected values depend on exact
 * tick counts, so several tests first spend a very short or zero-length frame on the component's
 * first tick. Textures are told apart by name alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/render/RenderData.h"
#include "engine/ui/Widgets.h"
#include "game/track/Movers.h"
#include "tests/game/track/TrackTesting.h"

using eng::GameObject;
using eng::Vec3;
using track_testing::TrackWorld;

namespace {

// Runs setup while the build scope is still open, so the component has its fields, and any sibling
// components or children, before the scope closes on return. The pointer handed back stays valid
// only as long as the object lives in the world.
template <class T, class Setup>
T* Make(TrackWorld& t, Setup setup) {
    eng::World::BuildScope scope(t.w);
    GameObject& o = t.w.CreateObject(T::StaticType().name);
    T* c = o.AddComponent<T>();
    setup(o, *c);
    return c;
}

constexpr float kPhysicsStep = 0.02f;

// Makes each frame exactly one physics step long, so n frames give n physics ticks.
void PhysicsTicks(TrackWorld& t, int n) {
    for (int i = 0; i < n; ++i) t.tw.Frames(1, kPhysicsStep);
}

TEST(TranslationScript, TurnsOnTheFirstTickThatReachesTheDistanceInSinglePrecision) {
    TrackWorld t(false);
    auto* s = Make<TranslationScript>(t, [](GameObject& o, TranslationScript& m) {
        o.transform().SetLocalPosition({1, 2, 3});
        m.translate = true;
        m.randomDirection = false;
        m.direction = 1;
        m.angle = 90;  // straight down once negated
    });
    t.tw.Frames(1, 0.001f);  // first tick, no physics step yet
    // Adding 0.01 a hundred times in single precision ends just under 1, at about 0.9999993. The
    // hundredth tick therefore misses the distance and the next one reaches it, at about 1.01.
    PhysicsTicks(t, 100);
    EXPECT_EQ(s->turns(), 0) << "100 steps of 0.01 stay short of 1";
    EXPECT_EQ(s->direction, 1);
    PhysicsTicks(t, 1);
    EXPECT_EQ(s->turns(), 1);
    EXPECT_EQ(s->direction, -1);
    // The turn does not snap back to the distance: y ends 1.01 below its start at 2, not 1. x
    // needs a tolerance because the cosine of 90 degrees is not exactly zero in floating point,
    // while z is never touched.
    const Vec3 p = s->transform().localPosition();
    EXPECT_NEAR(p.x, 1, 1e-5);
    EXPECT_NEAR(p.y, 2 - 1.01f, 1e-4);
    EXPECT_EQ(p.z, 3);
    EXPECT_NEAR(s->TranslatePoint({5, 5}).y, -1.01f, 1e-4) << "its argument is not used";
}

TEST(TranslationScript, FromTheBeginningItShowsForOneSwingInSix) {
    TrackWorld t(false);
    auto* s = Make<TranslationScript>(t, [](GameObject& o, TranslationScript& m) {
        o.AddComponent<eng::MeshRenderer>();
        m.translate = true;
        m.randomDirection = false;
        m.startFromBeginning = true;
        m.speed = 300;  // one unit a tick: a turn every second tick
        m.distance = 1;
    });
    auto* r = s->GetComponent<eng::MeshRenderer>();
    t.tw.Frames(1, 0.001f);
    std::vector<bool> shownAfterTurn;
    int turns = 0;
    // Records the renderer only on ticks where the turn count has changed, so the list gets one
    // entry per turn. Thirteen turns cover two showings and the hiding after the second.
    while (turns < 13) {
        PhysicsTicks(t, 1);
        if (s->turns() != turns) {
            turns = s->turns();
            shownAfterTurn.push_back(r->enabled());
        }
    }
    // Turn 1 hides the renderer; it shows again at turns 6 and 12, each time for one swing.
    const std::vector<bool> expected{false, false, false, false, false, true, false,
                                     false, false, false, false, true,  false};
    EXPECT_EQ(shownAfterTurn, expected);
}

TEST(Movers, MoveByFrameTimeAndStandStillWhileTimeStands) {
    TrackWorld t(false);
    auto* simple = Make<SimpleTranslation>(t, [](GameObject&, SimpleTranslation& m) {
        m.direction = {0, 0, -1};
        m.speed = 20;
    });
    auto* cow = Make<CowTranslate>(t, [](GameObject& o, CowTranslate& m) {
        o.transform().SetLocalRotation(eng::Quat::Euler(0, 90, 0));  // facing +x: backward is -x
        m.speed = 4;
    });
    auto* spin = Make<RotationScript>(t, [](GameObject&, RotationScript& m) {
        m.rotate = true;
        m.speed = 3;
    });
    // A frame of zero length uses up the first ticks without moving anything, so the 50 frames
    // after it count in full. One second then gives 20 units for the first mover and 4 for the
    // second, while the rotation adds 3 degrees per physics tick: 3 x 50 = 150.
    t.tw.Frames(1, 0);              // first ticks
    t.tw.Frames(50, kPhysicsStep);  // 1 s, 50 physics ticks
    const Vec3 a = simple->transform().position();
    const Vec3 b = cow->transform().position();
    EXPECT_NEAR(a.z, -20, 1e-3);
    EXPECT_NEAR(b.x, -4, 1e-3);
    EXPECT_NEAR(b.z, 0, 1e-3);
    EXPECT_NEAR(spin->transform().localRotation().EulerAngles().z, 150, 1e-2);

    // The frames keep coming at the same length, but with the time scale at 0 neither position may
    // change by even a rounding error, hence the exact comparison.
    t.w.SetTimeScale(0);
    t.tw.Frames(30, kPhysicsStep);
    EXPECT_EQ(simple->transform().position(), a);
    EXPECT_EQ(cow->transform().position(), b);
    EXPECT_NEAR(spin->transform().localRotation().EulerAngles().z, 150, 1e-2);
}

std::shared_ptr<eng::Texture> Picture(const char* name) {
    auto p = std::make_shared<eng::Texture>();
    p->name = name;
    return p;
}

TEST(SpriteAnimation, ShowsEachPictureForItsTimeAndStartsOverOnEachActivation) {
    for (bool loop : {false, true}) {
        TrackWorld t(false);
        auto* anim = Make<SpriteAnimation>(t, [&](GameObject& o, SpriteAnimation& a) {
            a.image = o.AddComponent<eng::Image>();
            a.sprites = {Picture("a"), Picture("b"), Picture("c")};
            a.animationSpeed = 0.5f;
            a.isLoop = loop;
        });
        // A missing sprite reads as an empty string, so it makes the collected text too short
        // instead of dereferencing null.
        auto shown = [&] { return anim->image->sprite ? anim->image->sprite->name : ""; };
        std::string seen;
        // Puts the samples at 0.25, 0.75, 1.25 s and so on, in the middle of each half-second
        // picture, where small timing errors cannot change what is seen. Without the loop the last
        // picture stays up for the remaining samples.
        t.Seconds(0.25f);  // sample between picture changes
        for (int i = 0; i < 8; ++i) {
            seen += shown();
            t.Seconds(0.5f);
        }
        EXPECT_EQ(seen, loop ? "abcabcab" : "abcccccc") << "loop " << loop;
        anim->gameObject().SetActive(false);
        anim->gameObject().SetActive(true);
        // Read with no time passed since the object was switched on: the first picture must be set
        // by the activation itself, not by a later frame.
        EXPECT_EQ(shown(), "a");
    }
}

TEST(SpriteAnimation, ALoopWithoutPicturesDoesNotSpin) {
    TrackWorld t(false);
    Make<SpriteAnimation>(t, [](GameObject& o, SpriteAnimation& a) {
        a.image = o.AddComponent<eng::Image>();
        a.isLoop = true;
    });
    t.Frames(3);  // returns at all
    SUCCEED();
}

TEST(ItemControl, ShowsTheFirstTextureForAnIndexOutOfRange) {
    TrackWorld t(false);
    auto* item = Make<ItemControl>(t, [](GameObject& o, ItemControl& c) {
        c.mat = o.AddComponent<eng::MeshRenderer>();
        c.tex = {Picture("t0"), Picture("t1"), Picture("t2")};
    });
    struct Case {
        int idx;
        const char* shows;
    };
    // With three textures the valid indices are 0 to 2. The last three cases lie just below, just
    // past and far past that range.
    for (Case c : {Case{1, "t1"}, {2, "t2"}, {-1, "t0"}, {3, "t0"}, {100, "t0"}}) {
        item->ChangeTexture(c.idx);
        EXPECT_EQ(item->mat->material().mainTexture->name, c.shows) << c.idx;
    }
    for (int i = 0; i < 20; ++i) {
        item->ChangeTextureRandom();
        const std::string n = item->mat->material().mainTexture->name;
        EXPECT_TRUE(n == "t0" || n == "t1" || n == "t2");
    }
    // With an empty list there is no first texture to fall back on, so both calls have to return
    // without touching one and the problem is reported.
    item->tex.clear();
    item->ChangeTexture(0);
    item->ChangeTextureRandom();
    EXPECT_TRUE(t.HasError("no renderer or no textures"));
}

TEST(ItemControl, ABulletSwitchesItsColliderOnAndGoesAfterItsWait) {
    TrackWorld t(false);
    auto* item = Make<ItemControl>(t, [](GameObject& o, ItemControl& c) {
        auto* coll = o.AddComponent<eng::MeshRenderer>();  // any switchable component
        coll->SetEnabled(false);
        c.coll = coll;
        c.waitTime = 1;
    });
    // Both handles are taken before the bullet starts, because the object, and item with it, is
    // gone by the end. The object handle then tests false, where a plain pointer would dangle.
    eng::Ref<eng::Component> coll = item->coll;
    eng::ObjectRef obj = &item->gameObject();
    item->InitBullet();
    EXPECT_TRUE(coll->enabled());
    // The two waits lie on either side of the 1 s wait time: still there at 0.9 s, gone at 1.1 s.
    t.Seconds(0.9f);
    EXPECT_TRUE(obj);
    t.Seconds(0.2f);
    EXPECT_FALSE(obj);
}

TEST(AnimParticleScript, SwitchesItsParticleObjectOn) {
    TrackWorld t(false);
    eng::ObjectRef particles;
    auto* s = Make<AnimParticleScript>(t, [&](GameObject& o, AnimParticleScript& a) {
        GameObject& p = t.w.CreateObject("Particles", &o);
        p.SetActive(false);
        a.particleObj = particles = &p;
    });
    std::string error;
    // Goes through the world's call by method key instead of calling the function directly, so the
    // test also proves that the method can be reached by its key. On failure the error text says
    // why.
    ASSERT_TRUE(
        t.w.CallMethod(*s, eng::MethodKeyOf<&AnimParticleScript::animParticleFunc>(), {}, &error))
        << error;
    EXPECT_TRUE(particles->activeSelf());
}

}  // namespace
