#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Widgets.h"
#include "game/core/ContactKinds.h"
#include "game/core/RunState.h"
#include "game/core/TutorialLessons.h"
#include "game/ui/TutorialManager.h"
#include "tests/game/runner/LiveRun.h"

using live_run::LiveRun;

namespace {

struct Tutorial : LiveRun {
    // Looked up on each call, because Again() loads the scene anew and a kept reference could
    // point at the old manager.
    TutorialManager& tm() { return *TutorialManager::Instance.get(); }
    bool up() { return tm().upArrow->gameObject().activeSelf(); }
    bool down() { return tm().DownArrow->gameObject().activeSelf(); }
    bool sides() { return tm().LeftRight->activeSelf(); }
    // A home trip: the scene loads again and a new run starts.
    void Again() {
        eng::SceneManager::LoadScene(eng::SceneManager::activeSceneIndex());
        Reloaded();
        Play();
    }
};

TEST(TutorialManager, AFreshInstallWritesTheKeyAndShowsHintsForTwoSeconds) {
    Tutorial t;
    t.Play();
    ASSERT_NE(TutorialManager::Instance.get(), nullptr);
    // The default of -1 tells a key that was never written from a stored 0.
    EXPECT_EQ(t.prefs->GetInt("Tutorial", -1), 0);
    EXPECT_TRUE(t.tm().isTutorialPlay);
    EXPECT_FALSE(t.up() || t.down() || t.sides());

    t.tm().JumpText();
    EXPECT_TRUE(t.up());
    t.Seconds(1.0f);
    t.tm().SlideText();
    EXPECT_TRUE(t.up() && t.down());
    // 1.0 + 0.95 s is just short of the first hint's two seconds; the next 0.1 s passes them,
    // though the slide hint is then only 1.05 s old.
    t.Seconds(0.95f);
    EXPECT_TRUE(t.up() && t.down());
    t.Seconds(0.1f);
    EXPECT_FALSE(t.up() || t.down()) << "both go with the first hint's timer";

    t.tm().TiltLeftRight();
    EXPECT_TRUE(t.sides());
    eng::Time::SetTimeScale(0);
    t.Seconds(3);
    EXPECT_TRUE(t.sides()) << "a pause holds the hide";
    eng::Time::SetTimeScale(1);
    t.Seconds(2.1f);
    EXPECT_FALSE(t.sides());
}

TEST(TutorialManager, OffStaysOffAcrossLoadsAndIgnoresHintRequests) {
    Tutorial t;
    t.Play();
    t.tm().TutorailOff();
    EXPECT_EQ(t.prefs->GetInt("Tutorial"), 1);
    t.Again();
    EXPECT_FALSE(t.tm().isTutorialPlay);
    t.tm().JumpText();
    t.tm().SlideText();
    t.tm().TiltLeftRight();
    EXPECT_FALSE(t.up() || t.down() || t.sides());
}

// Her first run shows how to steer, in the words of the device she uses,
// once; and each hint speaks of that device too.
TEST(TutorialManager, TheFirstRunShowsHowToSteerWithHerDeviceOnce) {
    struct Device {
        bool touch;
        const char *steer, *more, *jump;
    };
    for (const Device& d : {Device{true, "SWIPE TO STEER", "LEFT, RIGHT, UP OR DOWN", "SWIPE UP"},
                            Device{false, "DRAG TO STEER", "OR USE THE ARROW KEYS", "DRAG UP"}}) {
        SCOPED_TRACE(d.steer);
        Tutorial t;
        t.w().input().touchScreen = d.touch;
        t.Play();
        TutorialManager& tm = t.tm();
        EXPECT_TRUE(tm.Steer->activeInHierarchy());
        EXPECT_EQ(tm.steerWords.line->text, d.steer);
        EXPECT_EQ(tm.steerMore.line->text, d.more);
        EXPECT_EQ(t.prefs->GetInt(TutorialLessons::kKey) & TutorialLessons::Steer,
                  TutorialLessons::Steer);
        t.Seconds(TutorialManager::kSteerTime);
        EXPECT_FALSE(tm.Steer->activeSelf());
        tm.JumpText();
        EXPECT_EQ(tm.jumpWords.line->text, d.jump);

        t.Again();
        t.Seconds(1);
        EXPECT_FALSE(t.tm().Steer->activeSelf()) << "once";
        EXPECT_TRUE(t.tm().isTutorialPlay);
    }
}

// A newcomer's run on the real track's opening: the lessons stand there.
struct Lessons : Tutorial {
    Lessons() {
        if (BlockManager* bm = BlockManager::instance()) bm->SetTestBlocks({});
    }
    // The nearest row of active obstacles of that kind ahead of her.
    // The nearest row of active obstacles of that kind ahead of her on the
    // lessons' stretch.
    std::vector<eng::GameObject*> Lesson(ContactKind kind) {
        std::vector<eng::GameObject*> out = Ahead(kind);
        if (!out.empty() && !BlockManager::instance()->InOpening(out[0]->transform().position().z))
            out.clear();
        return out;
    }
    std::vector<eng::GameObject*> Ahead(ContactKind kind) {
        std::vector<eng::GameObject*> out;
        const float z = pos().z;
        w().ForEachObject([&](eng::GameObject& o) {
            if (o.tag == TagOf(kind) && o.activeInHierarchy() && o.transform().position().z > z)
                out.push_back(&o);
        });
        std::sort(out.begin(), out.end(), [](eng::GameObject* a, eng::GameObject* b) {
            return a->transform().position().z < b->transform().position().z;
        });
        while (!out.empty() &&
               out.back()->transform().position().z > out[0]->transform().position().z + 1)
            out.pop_back();
        return out;
    }
    // Runs until `shown` says a hint is up (at most `seconds`).
    bool Until(bool (Lessons::*shown)(), float seconds = 12) {
        for (int f = 0; f < static_cast<int>(seconds * 60); ++f) {
            if ((this->*shown)()) return true;
            Frames(1);
        }
        return false;
    }
    bool Over() { return Game::gameState == Game::GameState::GameOver; }
    // Runs until she is `past` units beyond `o`.
    void Past(const eng::GameObject& o, float past = 30) {
        while (!Over() && pos().z < o.transform().position().z + past) Frames(1);
    }
    float SecondsTo(const eng::GameObject& o) {
        const auto* box = o.GetComponent<eng::BoxCollider>();
        const float face = o.transform().position().z + box->center.z - box->size.z / 2;
        return (face - pos().z - body().radius) / runner().speed;
    }
};

// The fence to jump stands across all three lanes, out of her sight; its
// hint comes 2.2 s before she would meet it, and a jump asked for at once
// waits until it clears the fence.
TEST(TutorialCues, AJumpAskedForEarlyWaitsUntilItClearsTheFence) {
    Lessons t;
    t.Play();
    for (int f = 0; f < 300 && t.Ahead(ContactKind::SmallBarigade).empty(); ++f) t.Frames(1);
    std::vector<eng::GameObject*> fence = t.Ahead(ContactKind::SmallBarigade);
    ASSERT_EQ(fence.size(), 3u);
    std::vector<float> lanes;
    for (eng::GameObject* b : fence) {
        EXPECT_FLOAT_EQ(b->transform().position().z, fence[0]->transform().position().z);
        lanes.push_back(b->transform().position().x);
    }
    std::sort(lanes.begin(), lanes.end());
    EXPECT_EQ(lanes, (std::vector<float>{-8, 0, 8}));
    EXPECT_GT(fence[0]->transform().position().z - t.pos().z, 180) << "out of her sight";
    // The track is open: the other lessons are not laid yet, nor anything else.
    for (ContactKind other : {ContactKind::LargeBarigade, ContactKind::Train})
        for (eng::GameObject* o : t.Ahead(other))
            EXPECT_GT(o->transform().position().z, BlockManager::instance()->openingUntil());

    ASSERT_TRUE(t.Until(&Lessons::up));
    EXPECT_NEAR(t.SecondsTo(*fence[0]), t.w().FindObjectOfType<TutorialCues>()->hintLead, 0.05f);
    t.runner().UpSwiped();
    t.Frames(1);
    EXPECT_TRUE(t.runner().moveWaiting());
    EXPECT_TRUE(t.body().isGrounded()) << "not yet";
    t.Past(*fence[0]);
    EXPECT_FALSE(t.Over());
    EXPECT_EQ(t.prefs->GetInt(TutorialLessons::kKey) & TutorialLessons::kMoves,
              TutorialLessons::Jump);
    EXPECT_EQ(t.prefs->GetInt("Tutorial"), 0) << "two lessons to go";

    // A jump with no lesson ahead is made at once.
    t.runner().UpSwiped();
    t.Frames(1);
    EXPECT_FALSE(t.body().isGrounded());
}

// A lesson passed without its move (a grace that lets her through) is not
// learnt: it comes once more after the others, and then it is.
TEST(TutorialCues, ALessonPassedWithoutItsMoveComesOnceMore) {
    Lessons t;
    t.prefs->SetInt(TutorialLessons::kKey, TutorialLessons::Jump);
    t.Play();
    ASSERT_TRUE(t.Until(&Lessons::down));
    std::vector<eng::GameObject*> wall = t.Ahead(ContactKind::LargeBarigade);
    ASSERT_EQ(wall.size(), 3u);
    t.body().detectCollisions = false;
    t.Past(*wall[0]);
    t.body().detectCollisions = true;
    EXPECT_EQ(t.prefs->GetInt(TutorialLessons::kKey) & TutorialLessons::kMoves,
              TutorialLessons::Jump);

    ASSERT_TRUE(t.Until(&Lessons::sides));
    t.runner().RightSwiped();
    std::vector<eng::GameObject*> train = t.Ahead(ContactKind::Train);
    ASSERT_EQ(train.size(), 1u);
    EXPECT_FLOAT_EQ(train[0]->transform().position().x, 0) << "in her lane";
    t.Past(*train[0]);
    EXPECT_EQ(t.prefs->GetInt(TutorialLessons::kKey) & TutorialLessons::kMoves,
              TutorialLessons::Jump | TutorialLessons::Lane);

    ASSERT_TRUE(t.Until(&Lessons::down)) << "the roll once more";
    t.Frames(30);
    t.runner().DownSwiped();
    wall = t.Ahead(ContactKind::LargeBarigade);
    ASSERT_EQ(wall.size(), 3u);
    t.Past(*wall[0]);
    EXPECT_FALSE(t.Over());
    EXPECT_EQ(t.prefs->GetInt(TutorialLessons::kKey) & TutorialLessons::kMoves,
              TutorialLessons::kMoves);
    EXPECT_EQ(t.prefs->GetInt("Tutorial"), 1);
    EXPECT_FALSE(t.tm().isTutorialPlay);
}

// Out of the train's way before its hint, she is asked nothing: the lane
// lesson comes again, in the lane she is in then.
TEST(TutorialCues, OutOfTheTrainsWayBeforeItsHintSheIsAskedAgainLater) {
    Lessons t;
    t.prefs->SetInt(TutorialLessons::kKey, TutorialLessons::Jump | TutorialLessons::Roll);
    t.Play();
    for (int f = 0; f < 600 && t.Lesson(ContactKind::Train).empty(); ++f) t.Frames(1);
    ASSERT_EQ(t.Lesson(ContactKind::Train).size(), 1u);
    eng::GameObject* first = t.Lesson(ContactKind::Train)[0];
    t.runner().LeftSwiped();
    t.Past(*first);
    EXPECT_FALSE(t.Over());
    EXPECT_FALSE(t.sides()) << "nothing to ask";
    ASSERT_TRUE(t.Until(&Lessons::sides));
    std::vector<eng::GameObject*> train = t.Lesson(ContactKind::Train);
    ASSERT_EQ(train.size(), 1u);
    EXPECT_FLOAT_EQ(train[0]->transform().position().x, -8) << "in the lane she went to";
    t.runner().RightSwiped();
    t.Past(*train[0]);
    EXPECT_EQ(t.prefs->GetInt("Tutorial"), 1);
}

// Nothing drops onto the lessons' stretch: a jetpack there would fly her
// over them. Past the tutorial the drop comes as ever.
TEST(TutorialCues, NoPickupDropsOntoTheLessons) {
    for (int tutorial : {0, 1}) {
        SCOPED_TRACE(tutorial);
        Lessons t;
        t.prefs->SetInt("Tutorial", tutorial);
        t.Play();
        auto pickups = [&] {
            int n = 0;
            for (const ContactRow& kind : kContacts)
                if (kind.pickup && kind.kind != ContactKind::Coin) {
                    std::vector<eng::GameObject*> found;
                    t.w().FindGameObjectsWithTag(TagOf(kind.kind), found);
                    n += static_cast<int>(found.size());
                }
            return n;
        };
        const int before = pickups();
        HudController::Instance()->PowerUpCreate();
        t.Frames(1);
        const int dropped = pickups() - before;
        EXPECT_EQ(dropped, tutorial ? 1 : 0);
    }
}

}  // namespace
