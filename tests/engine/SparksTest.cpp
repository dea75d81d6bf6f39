/*
 * Checks the field of sparks that is advanced by calling Update with a world and a time step, and
 * that draws its sparks from the emitters and effects in that world. The tests cover the spawn
 * rate and the upper limit, motion and fading until death, effects that run out, repeatable seeds,
 * and a shift of the world's origin. Several of them stop emission before comparing, because a
 * spark can be followed by its index only while none joins or dies.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/RenderData.h"
#include "engine/render/Sparks.h"
#include "tests/support/TestWorld.h"

using eng::SparkField;
using eng::Vec3;
using testing_support::TestWorld;

namespace {

constexpr float kDt = 1.0f / 60.0f;

class SparksTest : public ::testing::Test {
  protected:
    TestWorld tw;
    eng::World& w = *tw.world;

    eng::ParticleEmitter& Emitter(Vec3 at, float rate = 60, float lifetime = 0.5f) {
        eng::GameObject& o = w.CreateObject("Sparkle");
        o.transform().SetPosition(at);
        auto* e = o.AddComponent<eng::ParticleEmitter>();
        e->emit = true;
        e->rate = rate;
        e->lifetime = lifetime;
        return *e;
    }
    // Advances the field alone and leaves the world's own clock still. The effect test therefore
    // steps the world with tw.Frames as well.
    void Run(SparkField& f, int frames) {
        for (int i = 0; i < frames; ++i) f.Update(w, kDt);
    }
};

TEST_F(SparksTest, AnEmitterSpawnsAtItsRateNearItselfAndOnlyWhileOn) {
    eng::ParticleEmitter& e = Emitter({0, 5, 40});
    SparkField f;
    Run(f, 6);  // 0.1 s at 60 a second, none old enough to die
    EXPECT_NEAR(static_cast<double>(f.sparks().size()), 6.0, 2.0);
    for (const eng::Spark& s : f.sparks()) {
        EXPECT_LT((s.position - Vec3{0, 5, 40}).magnitude(), 2.0f);
        EXPECT_EQ(s.color, e.color);
    }
    struct Case {
        const char* what;
        void (*off)(eng::ParticleEmitter&);
    };
    const Case cases[] = {
        {"emit off", [](eng::ParticleEmitter& x) { x.emit = false; }},
        {"component off", [](eng::ParticleEmitter& x) { x.SetEnabled(false); }},
        {"object inactive", [](eng::ParticleEmitter& x) { x.gameObject().SetActive(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.off(e);
        // Cleared after the switch-off, so a spark found later can only have been spawned while
        // off. Left on, the emitter would make about 30 in these 30 frames.
        f.Clear();
        Run(f, 30);
        EXPECT_TRUE(f.sparks().empty());
        // Undoes all three switches, so the next case has just its own one off.
        e.emit = true;
        e.SetEnabled(true);
        e.gameObject().SetActive(true);
    }
    // A pile of emitters never makes more than the field holds.
    for (int i = 0; i < 40; ++i) Emitter({0, 0, static_cast<float>(i)}, 2000);
    // The 40 new emitters ask for some 40,000 sparks in this half second.
    Run(f, 30);
    EXPECT_LE(f.sparks().size(), SparkField::kMaxSparks);
}

TEST_F(SparksTest, SparksFallFadeAndDieWithinTheirLifetime) {
    eng::ParticleEmitter& e = Emitter({0, 0, 0}, 600, 0.5f);
    SparkField f;
    // One frame at 600 a second gives about ten sparks. Emission then stops, so the set stays
    // fixed for the comparison.
    f.Update(w, kDt);
    e.emit = false;
    ASSERT_FALSE(f.sparks().empty());
    // A copy, because the updates below change the field's own sparks.
    const std::vector<eng::Spark> first = f.sparks();
    Run(f, 10);
    ASSERT_EQ(f.sparks().size(), first.size());  // 0.18 s: all alive still
    for (size_t i = 0; i < first.size(); ++i) {
        const eng::Spark &a = first[i], &b = f.sparks()[i];
        EXPECT_LT(b.velocity.y, a.velocity.y);  // falling
        EXPECT_LT(b.fade(), a.fade());
        EXPECT_LE(b.life, 0.5f);
    }
    Run(f, 30);  // 0.68 s: past every life
    EXPECT_TRUE(f.sparks().empty());
}

TEST_F(SparksTest, AnEffectSpawnsWhilePlayingOnly) {
    eng::GameObject& o = w.CreateObject("Glow");
    auto* fx = o.AddComponent<eng::ParticleEffect>();  // plays on enable
    fx->duration = 0.2f;
    SparkField f;
    for (int i = 0; i < 6; ++i) {
        // The world's frame comes first so that the effect's playing time moves on before the
        // field looks at it.
        tw.Frames(1);
        f.Update(w, kDt);
    }
    EXPECT_GT(f.sparks().size(), 3u);
    tw.Frames(30);  // its duration is over
    // Sparks left from the playing time would otherwise hide whether the finished effect still
    // spawns.
    f.Clear();
    Run(f, 10);
    EXPECT_TRUE(f.sparks().empty());
}

TEST_F(SparksTest, TheSameSeedGivesTheSameSparksAndAnotherSeedOthers) {
    Emitter({1, 2, 3});
    Emitter({-1, 2, 30}, 25);
    // Two emitters with different rates feed each field, so the match must hold across emitters.
    // Fields a and b are compared exactly, with no tolerance.
    SparkField a(7), b(7), c(8);
    Run(a, 20);
    Run(b, 20);
    Run(c, 20);
    ASSERT_EQ(a.sparks().size(), b.sparks().size());
    for (size_t i = 0; i < a.sparks().size(); ++i) {
        EXPECT_EQ(a.sparks()[i].position, b.sparks()[i].position);
        EXPECT_EQ(a.sparks()[i].velocity, b.sparks()[i].velocity);
        EXPECT_EQ(a.sparks()[i].life, b.sparks()[i].life);
    }
    bool differs = a.sparks().size() != c.sparks().size();
    // Runs only when the counts are equal, which also keeps i within c's sparks. One differing
    // position is enough.
    for (size_t i = 0; !differs && i < a.sparks().size(); ++i)
        differs = !(a.sparks()[i].position == c.sparks()[i].position);
    EXPECT_TRUE(differs);
}

TEST_F(SparksTest, SparksFollowAnOriginShiftLikeEveryObject) {
    eng::ParticleEmitter& e = Emitter({0, 0, 500});
    SparkField moved, still;
    Run(moved, 5);
    Run(still, 5);
    e.emit = false;
    const Vec3 by{0, 0, 480};
    w.ShiftOrigin(by);  // outside a frame: at once
    // A step of zero time lets the field take up the shift without moving or ageing its sparks.
    // The other field gets no update after the shift and so keeps the old coordinates: a spark
    // near z 500 there is near 20 here.
    moved.Update(w, 0);
    ASSERT_EQ(moved.sparks().size(), still.sparks().size());
    for (size_t i = 0; i < moved.sparks().size(); ++i) {
        const Vec3 d = still.sparks()[i].position - moved.sparks()[i].position;
        EXPECT_NEAR(d.z, 480.0f, 1e-3f);
        EXPECT_NEAR(d.x, 0.0f, 1e-4f);
    }
}

}  // namespace
