/*
 * Checks the life of pooled track objects and pickups: how they are handed out, given back once
 * the camera has passed, and cleared when they overlap an obstacle. An object's active flag is the
 * state shared by these parts, since switching a copy off is what makes it free in its pool.
 * Despawn tests place objects around a camera position and let time run past the periodic checks.
 * Pickup tests either call the trigger handler directly or run frames so that overlaps are
 * noticed. Two tests also require that steady running allocates no memory.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/track/GenerateCoinsInBlock.h"
#include "game/track/ObjectPooling.h"
#include "scene/Track.h"
#include "tests/game/track/TrackTesting.h"
#include "tests/support/AllocCounter.h"

using eng::GameObject;
using eng::Vec3;
using track_testing::TrackWorld;

namespace {

// A pool of its own over the given templates, outside the track's pools.
ObjectPooling* MakePool(TrackWorld& t, std::vector<eng::ObjectRef> templates) {
    // The scope stays open until the return, so the pool already has its templates when the scope
    // closes.
    eng::World::BuildScope scope(t.w);
    GameObject& o = t.w.CreateObject("Test Pool");
    auto* p = o.AddComponent<ObjectPooling>();
    p->objectToPool = std::move(templates);
    return p;
}

GameObject& PlainTemplate(TrackWorld& t, const char* name) {
    return t.w.CreateTemplate(name);
}

TEST(ObjectPooling, HandsOutTheFirstFreeObjectInCreationOrderAndGrowsOnlyWhenNoneIsFree) {
    TrackWorld t(false);
    ObjectPooling* pool = MakePool(t, {&PlainTemplate(t, "Thing")});

    GameObject* first = pool->GetObject();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(pool->objectArrayList.size(), 1u);
    EXPECT_EQ(first->transform().parent(), &pool->transform());

    // A newly made copy counts as in use at once, without a SetActive call. A reused one differs:
    // it is handed out still inactive, as checked further down.
    GameObject* second = pool->GetObject();  // the first is still in use
    EXPECT_NE(second, first);
    GameObject* third = pool->GetObject();
    ASSERT_EQ(pool->objectArrayList.size(), 3u);

    // Two are free now, with one in use between them. The older one must come first, and the third
    // only once the first is active again.
    first->SetActive(false);
    third->SetActive(false);
    EXPECT_EQ(pool->GetObject(), first);  // still inactive: the caller activates it
    EXPECT_FALSE(first->activeSelf());
    first->SetActive(true);
    EXPECT_EQ(pool->GetObject(), third);
    third->SetActive(true);

    second->SetActive(false);
    EXPECT_EQ(pool->GetObject(), second);
    EXPECT_EQ(pool->objectArrayList.size(), 3u);
    t.Frames(2);
    // Switching off and reusing must leave the same three objects alive, so the handles in the
    // list stay valid.
    for (auto& r : pool->objectArrayList) EXPECT_TRUE(r.get()) << "the pool never destroys";
}

TEST(ObjectPooling, AfterARunOfHandOutsTheFirstObjectSwitchedOffIsNext) {
    // Hand-outs in a row skip what they saw in use; a switch-off anywhere
    // must still be found, however far back.
    const std::vector<std::vector<size_t>> offs = {{0}, {5}, {9}, {7, 2}, {3, 8}};
    for (const auto& off : offs) {
        SCOPED_TRACE(::testing::PrintToString(off));
        TrackWorld t(false);
        ObjectPooling* pool = MakePool(t, {&PlainTemplate(t, "Thing")});
        std::vector<GameObject*> out;
        for (int i = 0; i < 10; ++i) {
            out.push_back(pool->GetObject());
            out.back()->SetActive(true);
        }
        for (size_t i : off) out[i]->SetActive(false);
        // Creation order decides, not the order of switching off: for {7, 2}, index 7 goes off
        // first, yet out[2] is handed out next and out[7] after it.
        const size_t first = *std::min_element(off.begin(), off.end());
        EXPECT_EQ(pool->GetObject(), out[first]);
        out[first]->SetActive(true);
        GameObject* next = pool->GetObject();
        // With a pair, the higher index is the only one left free. With a single switch-off,
        // nothing is left after the first reuse, so the pool grows from 10 to 11.
        if (off.size() > 1)
            EXPECT_EQ(next, out[std::max(off[0], off[1])]);
        else
            EXPECT_EQ(pool->objectArrayList.size(), 11u) << "none free: a new copy";
    }
}

TEST(ObjectPooling, GrowsByOneCopyOfARandomTemplateAtTheWorldOrigin) {
    TrackWorld t(false);
    GameObject& a = PlainTemplate(t, "A");
    GameObject& b = PlainTemplate(t, "B");
    a.transform().SetLocalPosition({3, 4, 5});
    b.transform().SetLocalPosition({-3, 2, 9});
    ObjectPooling* pool = MakePool(t, {&a, &b});
    pool->transform().SetLocalPosition({1, 1, 1});  // the copies still start at the world origin

    // Predicts the templates by making the same draws from the same seed. This works only while
    // the pool makes one Range draw per new copy and nothing else draws in between. No copy is
    // switched off here, so each GetObject call has to grow the pool.
    eng::Random::InitState(99);
    std::vector<std::string> expected;
    for (int i = 0; i < 12; ++i) expected.push_back(eng::Random::Range(0, 2) == 0 ? "A" : "B");
    eng::Random::InitState(99);
    std::vector<std::string> made;
    for (int i = 0; i < 12; ++i) {
        GameObject* o = pool->GetObject();
        made.push_back(o->name);
        EXPECT_EQ(o->transform().position(), eng::Vec3::zero());
    }
    EXPECT_EQ(made, expected);
    // Makes sure the twelve draws include both templates. A run of one kind would match even if
    // the pool ignored the other.
    EXPECT_NE(std::count(made.begin(), made.end(), "A"), 0);
    EXPECT_NE(std::count(made.begin(), made.end(), "B"), 0);
}

TEST(ObjectPooling, WithoutTemplatesReportsAndHandsOutNothing) {
    TrackWorld t(false);
    // An empty list and a list whose entry refers to no object are separate failures with messages
    // of their own. Both yield null, so a caller has to be ready for that.
    ObjectPooling* empty = MakePool(t, {});
    EXPECT_EQ(empty->GetObject(), nullptr);
    EXPECT_TRUE(t.HasError("no template"));
    ObjectPooling* gone = MakePool(t, {eng::ObjectRef{}});
    EXPECT_EQ(gone->GetObject(), nullptr);
    EXPECT_TRUE(t.HasError("missing"));
}

TEST(ObjectPooling, ForgetsAnObjectThatSomeoneElseDestroyed) {
    TrackWorld t(false);
    ObjectPooling* pool = MakePool(t, {&PlainTemplate(t, "Thing")});
    GameObject* a = pool->GetObject();
    GameObject* b = pool->GetObject();
    // Switched off before it is destroyed, so it would be first in line if the pool still
    // remembered it. The pool must step over the dead entry, hand out b and drop the entry,
    // leaving a list of one.
    a->SetActive(false);
    t.w.Destroy(*a);
    t.Frames(1);
    b->SetActive(false);
    EXPECT_EQ(pool->GetObject(), b);
    EXPECT_EQ(pool->objectArrayList.size(), 1u);
}

// ---------------------------------------------------------------- despawn markers

struct Placed {
    GameObject* obj;
    ObjectPooling* pool;
};

// A reused copy is moved while still inactive, so that nothing started by its activation sees its
// old place. The explicit switch-on is needed for such copies and changes nothing for a new one.
// The pool must have a usable template.
Placed PlaceFrom(ObjectPooling* pool, float z) {
    GameObject* o = pool->GetObject();
    o->transform().SetPosition({0, 0, z});
    o->SetActive(true);
    return {o, pool};
}

TEST(DestroyObstacle, GivesAPassedObjectBackWithinTwoSecondsAndKeepsTheOthers) {
    TrackWorld t;
    t.CameraAt(100);
    // Markers sit at the far end of an obstacle's cell, at the coin itself.
    Placed passedTrain = PlaceFrom(t.pools().redTrainPool.get(), 50);
    // With cells 25 long, the train placed at 50 ends at 75, behind the camera at 100, while this
    // one ends at 225. The two coins lie one unit on either side of the camera.
    Placed aheadTrain = PlaceFrom(t.pools().redTrainPool.get(), 200);
    Placed passedCoin = PlaceFrom(t.pools().coinPool.get(), 99);
    Placed aheadCoin = PlaceFrom(t.pools().coinPool.get(), 101);
    t.Seconds(0.9f);
    EXPECT_TRUE(passedTrain.obj->activeSelf()) << "first check after 1 s";
    t.Seconds(0.2f);
    EXPECT_FALSE(passedTrain.obj->activeSelf());
    EXPECT_FALSE(passedCoin.obj->activeSelf());
    EXPECT_TRUE(aheadTrain.obj->activeSelf());
    EXPECT_TRUE(aheadCoin.obj->activeSelf());

    // The camera passes the others later: caught by the next check, 2 s on.
    t.CameraAt(300);
    // The checks run at 1 s and then 2 s apart, so the next is due at 3 s. By now 1.1 s have gone
    // by, and 2 more reach 3.1 s.
    t.Seconds(2.0f);
    EXPECT_FALSE(aheadTrain.obj->activeSelf());
    EXPECT_FALSE(aheadCoin.obj->activeSelf());
    // Both red trains are free again, and the one created first is handed out first.
    EXPECT_EQ(t.pools().redTrainPool->GetObject(), passedTrain.obj);
}

TEST(DestroyObstacle, ReuseDoesNotPileUpChecks) {
    TrackWorld t;
    t.CameraAt(1000);
    ObjectPooling* pool = t.pools().smallBarigadePool.get();
    Placed p = PlaceFrom(pool, 0);
    const size_t made = pool->objectArrayList.size();
    t.Frames(1);
    // The baseline is taken with one barricade out and its despawn check already scheduled.
    const size_t calls = t.w.pendingCallCount();
    // Each round lets the first check, due 1 s after activation, switch the barricade off, then
    // takes the same object out again. If a check outlived the switch-off, the number of pending
    // calls would grow with each round.
    for (int i = 0; i < 5; ++i) {
        t.Seconds(1.1f);
        ASSERT_FALSE(p.obj->activeSelf());
        ASSERT_EQ(PlaceFrom(pool, 0).obj, p.obj);
    }
    EXPECT_EQ(t.w.pendingCallCount(), calls);
    EXPECT_EQ(pool->objectArrayList.size(), made);
}

TEST(DestroyObstacle, DoesNothingWithoutAMainCamera) {
    TrackWorld t;
    t.camera->gameObject().SetActive(false);
    Placed p = PlaceFrom(t.pools().coinPool.get(), -500);
    // Long enough for the check at 1 s to have run. With no main camera, it has to leave the coin
    // alone although it lies far back at -500.
    t.Seconds(2.5f);
    EXPECT_TRUE(p.obj->activeSelf());
    // A new main camera is found again.
    t.camera->gameObject().SetActive(true);
    // Runs on to 4.6 s, past the check due at 3 s. The coin goes back only if the checks kept
    // repeating while there was no camera.
    t.Seconds(2.1f);
    EXPECT_FALSE(p.obj->activeSelf());
}

TEST(DestroyPowerUp, DestroysAPassedPickupWithinASecond) {
    TrackWorld t;
    t.CameraAt(100);
    // Held by reference handles because these pickups are destroyed, not switched off; a handle
    // turns false once its object is gone.
    eng::ObjectRef passed = &t.w.Instantiate(*scene::FindSpawnTemplate(t.w, "MagnetPower"),
                                             {0, 0, 90}, eng::Quat::identity());
    eng::ObjectRef ahead = &t.w.Instantiate(*scene::FindSpawnTemplate(t.w, "alphabet"), {0, 0, 110},
                                            eng::Quat::identity());
    t.Seconds(1.1f);
    EXPECT_FALSE(passed);
    EXPECT_TRUE(ahead);
    t.CameraAt(120);
    // The second pickup falls behind just after a check, and one more second has to be enough to
    // catch it. The wait between checks can therefore be no longer than that.
    t.Seconds(1.0f);
    EXPECT_FALSE(ahead);
}

// Drops come from a CopyPool: one passed by the camera goes back to it and is
// the next drop of its kind, placed anew; a kind still out gets a new copy.
// A copy made elsewhere is still destroyed, and a drop taken again once there
// are copies of every kind allocates nothing.
TEST(CopyPool, APassedDropIsTheNextOneOfItsKindAndOthersAreDestroyed) {
    TrackWorld t;
    t.CameraAt(100);
    const GameObject& magnet = *scene::FindSpawnTemplate(t.w, "MagnetPower");
    CopyPool pool;
    GameObject& first = pool.Take(t.w, magnet, {0, 0, 90}, eng::Quat::identity());
    eng::ObjectRef loose = &t.w.Instantiate(magnet, {8, 0, 90}, eng::Quat::identity());
    t.Seconds(1.1f);
    EXPECT_FALSE(first.activeSelf()) << "given back when passed";
    EXPECT_FALSE(loose) << "not from a pool: destroyed";

    GameObject& again = pool.Take(t.w, magnet, {0, 0, 150}, eng::Quat::identity());
    EXPECT_EQ(&again, &first);
    EXPECT_TRUE(again.activeInHierarchy());
    EXPECT_EQ(again.transform().position().z, 150.0f);
    GameObject& second = pool.Take(t.w, magnet, {8, 0, 150}, eng::Quat::identity());
    EXPECT_NE(&second, &first) << "the first one is still out";

    // Brings the camera past both copies at 150, so that they are back in the pool before
    // allocations are counted and no round has to make a new one.
    t.CameraAt(200);
    t.Seconds(1.1f);
    testing_support::AllocationScope drops;
    for (int i = 0; i < 4; ++i) {
        // At 300 the drop lies ahead of the camera at 200, so only the explicit GiveBack returns
        // it. The frames in between let switching on and off take effect inside the counted
        // stretch.
        GameObject& d = pool.Take(t.w, magnet, {0, 0, 300}, eng::Quat::identity());
        t.Frames(1);
        GiveBack(d);
        t.Frames(1);
    }
    EXPECT_EQ(drops.count(), 0u);
}

TEST(DestroyOnStart, RemovesItsObjectAsSoonAsItIsMade) {
    TrackWorld t(false);
    // Declared outside the inner block, which closes the build scope before the frame runs. The
    // handle can then tell that the object has gone.
    eng::ObjectRef o;
    {
        eng::World::BuildScope scope(t.w);
        GameObject& g = t.w.CreateObject("Authoring Only");
        g.AddComponent<DestroyOnStart>();
        o = &g;
    }
    t.Frames(1);
    EXPECT_FALSE(o);
}

// ---------------------------------------------------------------- pickup clearing

TEST(HurdleForCoins, SwitchesOffPickupsOnlyWhenTheyTouchIt) {
    TrackWorld t;
    GameObject* train = PlaceFrom(t.pools().greenTrainPool.get(), 0).obj;
    auto* hurdle = train->GetComponent<HurdleForCoins>();
    ASSERT_NE(hurdle, nullptr);
    struct Case {
        const char* tag;
        bool cleared;
    };
    // Tags must match exactly, including case: "Coin" is cleared but "coin" is not. Trains and the
    // player also touch obstacles and must stay switched on.
    for (Case c : {Case{"Coin", true}, Case{"DoubleCoin", true}, Case{"JatPackPower", true},
                   Case{"MagnetPower", true}, Case{"alphabet", true}, Case{"Train", false},
                   Case{"Player", false}, Case{"coin", false}, Case{"Untagged", false}}) {
        eng::World::BuildScope scope(t.w);
        GameObject& other = t.w.CreateObject(c.tag);
        other.tag = c.tag;
        // Calls the handler directly, so the result depends on the tag alone and not on positions
        // or collider shapes.
        hurdle->OnTriggerEnter(other);
        EXPECT_EQ(!other.activeSelf(), c.cleared) << c.tag;
    }
}

TEST(HurdleForCoins, ClearsPickupsDroppedIntoAnObstacleButNotTheCoinsBesideIt) {
    TrackWorld t(true, true);
    t.CameraAt(-100);
    PlaceFrom(t.pools().redTrainPool.get(), 0);
    PlaceFrom(t.pools().largeBarigadePool.get(), 25);
    // Dropped pickups land inside the train and the barricade; a coin row
    // lies in the barricade's cell, clear of the barricade itself.
    GameObject& inTrain = t.w.Instantiate(*scene::FindSpawnTemplate(t.w, "DoubleCoin"), {0, 0, 10},
                                          eng::Quat::identity());
    GameObject& inBarigade = t.w.Instantiate(*scene::FindSpawnTemplate(t.w, "alphabet"),
                                             {0, 3, 37.5f}, eng::Quat::identity());
    GameObject& clear = t.w.Instantiate(*scene::FindSpawnTemplate(t.w, "MagnetPower"), {8, 0, 10},
                                        eng::Quat::identity());
    std::vector<GameObject*> row;
    // The offsets are those of a coin row with a gap of 6, giving z 28, 34 and 40 in the
    // barricade's cell from 25 to 50. The row lies on the ground, whereas the letter in the same
    // cell hangs at height 3.
    for (float dz : {3.0f, 9.0f, 15.0f})
        row.push_back(PlaceFrom(t.pools().coinPool.get(), 25 + dz).obj);
    t.Frames(3);
    EXPECT_FALSE(inTrain.activeSelf());
    EXPECT_FALSE(inBarigade.activeSelf());
    EXPECT_TRUE(clear.activeSelf()) << "one lane over";
    for (GameObject* c : row) EXPECT_TRUE(c->activeSelf()) << c->transform().position().z;
}

// A letter of the daily word that lands in a train is put in front of the
// nose in its lane (16 before it), where the runner can take it.
TEST(AlphabetsTouchHurdle, ALetterDroppedIntoATrainGoesInFrontOfTheNose) {
    struct Case {
        const char* what;
        std::vector<float> trains;  // cell starts in the middle lane; the nose is 0.5 on
        float barigade;             // a small barricade's cell start, or < 0 for none
        Vec3 drop, expected;
    };
    // A train in the cell at 100 has its nose at 100.5, and 16 before that is 84.5. With trains at
    // 100 and 125, going 16 before the second nose would end at 109.5, still inside the first
    // train, so the letter has to end up before the front one. A barricade's cell from 75 to 100
    // contains 84.5, yet the expected place stays the same. A letter one lane over does not move.
    for (const Case& c : {
             Case{"one train", {100}, -1, {0, 0.1f, 110}, {0, 0.1f, 84.5f}},
             Case{"deep in the train's tail", {100}, -1, {0, 0.1f, 124}, {0, 0.1f, 84.5f}},
             Case{"behind another train", {100, 125}, -1, {0, 0.1f, 135}, {0, 0.1f, 84.5f}},
             Case{"a barricade before the nose", {100}, 75, {0, 0.1f, 123}, {0, 0.1f, 84.5f}},
             Case{"beside the train", {100}, -1, {8, 0.1f, 110}, {8, 0.1f, 110}},
         }) {
        SCOPED_TRACE(c.what);
        TrackWorld t(true, true);
        t.CameraAt(-100);
        for (float z : c.trains) PlaceFrom(t.pools().redTrainPool.get(), z);
        if (c.barigade >= 0) PlaceFrom(t.pools().smallBarigadePool.get(), c.barigade);
        GameObject& letter = t.w.Instantiate(*scene::FindSpawnTemplate(t.w, "alphabet"), c.drop,
                                             eng::Quat::identity());
        // Several frames, so that a letter that first lands in another train has time to be moved
        // again.
        t.Frames(6);
        // Staying active matters as much as the position, since HurdleForCoins switches off
        // objects tagged "alphabet" that touch it.
        EXPECT_TRUE(letter.activeSelf());
        const Vec3 at = letter.transform().position();
        EXPECT_NEAR(at.x, c.expected.x, 1e-3f);
        EXPECT_NEAR(at.y, c.expected.y, 1e-3f);
        EXPECT_NEAR(at.z, c.expected.z, 1e-3f);
    }
}

TEST(DestroyObstacle, SteadyDespawnChecksAllocateNothing) {
    TrackWorld t;
    t.CameraAt(0);
    // The coins lie from 10 to 309 and the trains start from 0 to 975, with the camera at 0. Even
    // the first train ends ahead of the camera, so the checks keep running without giving anything
    // back.
    for (int i = 0; i < 300; ++i) PlaceFrom(t.pools().coinPool.get(), 10.0f + float(i));
    for (int i = 0; i < 40; ++i) PlaceFrom(t.pools().redTrainPool.get(), 25.0f * float(i));
    t.Seconds(4);  // every check has run at least once
    // Counting starts only after the warm-up, which covers the checks at 1 s and 3 s, so one-time
    // allocations are left out. The next 4 s contain the checks at 5 s and 7 s.
    testing_support::AllocationScope allocations;
    t.Seconds(4);
    EXPECT_EQ(allocations.count(), 0u);
}

}  // namespace
