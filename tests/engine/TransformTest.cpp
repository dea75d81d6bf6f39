/*
 * Checks how transforms combine down a parent chain, how cached world placements stay current, how
 * watched transforms report their moves, and that Euler conversion matches its axis turns. The
 * fixture gives each test its own world. The placement cases read a position first so that it is
 * cached, apply one change, and read again. The watch test drains the moved list first, so that
 * later reads hold only the moves made since. The Euler test needs no world and compares raw bits.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "engine/core/World.h"
#include "tests/support/TestWorld.h"

using eng::GameObject;
using eng::Quat;
using eng::Transform;
using eng::Vec3;
using testing_support::TestWorld;

namespace {

// The checks are non-fatal and allow 1e-4 on each axis, enough for the rounding of a quarter turn.
// A failure is reported at these lines, so callers that loop over cases rely on SCOPED_TRACE to
// name the case.
void ExpectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

class TransformTest : public ::testing::Test {
  protected:
    TestWorld tw;
    eng::World& w() { return *tw.world; }
};

// A chain root -> mid -> leaf whose world placement has been read (and so
// cached) before each change; the next read must see the change.
TEST_F(TransformTest, CachedPlacementFollowsEveryChangeAboveIt) {
    struct Case {
        const char* name;
        std::function<void(Transform& root, Transform& mid, Transform& leaf, Transform& other)>
            change;
        Vec3 leafAt;
        Vec3 leafPointAt;  // where the leaf's local (1, 0, 0) lands
    };
    // With root at the origin, mid at (0,1,1) and leaf at (1,1,2), the leaf starts at (1,2,3). A
    // quarter turn about y sends (x,y,z) to (z,y,-x), which gives (3,2,-1). Doubling mid's scale
    // gives (0,1,1) + 2*(1,1,2) = (2,3,5), and the leaf's local x step then counts double as well,
    // landing at (4,3,5).
    const Case cases[] = {
        {"nothing", [](Transform&, Transform&, Transform&, Transform&) {}, {1, 2, 3}, {2, 2, 3}},
        {"root moved",
         [](Transform& r, Transform&, Transform&, Transform&) {
             r.SetLocalPosition({10, 0, 0});
         },
         {11, 2, 3},
         {12, 2, 3}},
        {"root turned a quarter about y",
         [](Transform& r, Transform&, Transform&, Transform&) {
             r.SetLocalRotation(Quat::Euler(0, 90, 0));
         },
         {3, 2, -1},
         {3, 2, -2}},
        {"mid scaled",
         [](Transform&, Transform& m, Transform&, Transform&) {
             m.SetLocalScale({2, 2, 2});
         },
         {2, 3, 5},
         {4, 3, 5}},
        {"leaf moved by its world position",
         [](Transform&, Transform&, Transform& l, Transform&) {
             l.SetPosition({5, 5, 5});
         },
         {5, 5, 5},
         {6, 5, 5}},
        {"mid moved under another parent, keeping its local placement",
         [](Transform&, Transform& m, Transform&, Transform& o) { m.SetParent(&o, false); },
         {101, 2, 3},
         {102, 2, 3}},
        {"mid moved under another parent, keeping its world placement",
         [](Transform&, Transform& m, Transform&, Transform& o) {
             // Keeping the world placement leaves the leaf at (1,2,3) under a parent at x = 100.
             // Moving that parent on to 101 then shifts the leaf by one to (2,2,3), which shows
             // that the new parent's changes reach the cache too.
             m.SetParent(&o, true);
             o.SetLocalPosition({101, 0, 0});
         },
         {2, 2, 3},
         {3, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject& root = w().CreateObject("root");
        GameObject& mid = w().CreateObject("mid", &root);
        GameObject& leaf = w().CreateObject("leaf", &mid);
        GameObject& other = w().CreateObject("other");
        mid.transform().SetLocalPosition({0, 1, 1});
        leaf.transform().SetLocalPosition({1, 1, 2});
        other.transform().SetLocalPosition({100, 0, 0});
        ExpectNear(leaf.transform().position(), {1, 2, 3});  // now cached
        c.change(root.transform(), mid.transform(), leaf.transform(), other.transform());
        ExpectNear(leaf.transform().position(), c.leafAt);
        ExpectNear(leaf.transform().TransformPoint({1, 0, 0}), c.leafPointAt);
        // In the reparenting cases mid and leaf end up below other instead of root, so both trees
        // are destroyed, and flushed before the next case creates objects of the same names.
        for (GameObject* o : {&root, &other}) w().Destroy(*o);
        w().FlushPendingDestroys();
    }
}

TEST_F(TransformTest, WorldRotationAndScaleComposeDownTheTree) {
    GameObject& root = w().CreateObject("root");
    GameObject& leaf = w().CreateObject("leaf", &root);
    root.transform().SetLocalScale({2, 3, 4});
    leaf.transform().SetLocalScale({0.5f, 2, 1});
    root.transform().SetLocalRotation(Quat::Euler(0, 90, 0));
    leaf.transform().SetLocalRotation(Quat::Euler(0, 90, 0));
    // The expected scale is the plain product per axis, (2*0.5, 3*2, 4*1), although the leaf is
    // turned a quarter against its scaled parent. Measured along the leaf's turned axes the x
    // stretch would be 0.5*4 = 2, so this pins the simpler rule.
    ExpectNear(leaf.transform().lossyScale(), {1, 6, 4});
    ExpectNear(leaf.transform().rotation().Rotate({0, 0, 1}), {0, 0, -1});
    // Two quarter turns had sent forward to -z. With the root's turn taken away only the leaf's
    // own remains, which sends z to x; a stale cached rotation would still give -z.
    root.transform().SetLocalRotation(Quat::identity());
    ExpectNear(leaf.transform().rotation().Rotate({0, 0, 1}), {1, 0, 0});
    ExpectNear(leaf.transform().InverseTransformPoint(leaf.transform().position()), {0, 0, 0});
}

// Only watched transforms are reported, each once however often it moved,
// and one destroyed before the report is left out.
TEST_F(TransformTest, MovedWatchedTransformsAreReportedOnce) {
    // The coin is watched but its parent track is not, so a move of the track has to reach the
    // coin's report without the track being listed itself.
    GameObject& track = w().CreateObject("track");
    GameObject& coin = w().CreateObject("coin", &track);
    GameObject& loose = w().CreateObject("loose");
    GameObject& plain = w().CreateObject("plain");
    coin.transform().Watch(true);
    loose.transform().Watch(true);
    std::vector<Transform*> moved;
    w().TakeMovedTransforms(moved);  // what building them queued

    auto takeNames = [&] {
        // The same vector is passed in each time and not cleared here, so the expectations count
        // on the call replacing its contents. Names are sorted because the order of the report is
        // not part of what is tested.
        w().TakeMovedTransforms(moved);
        std::vector<std::string> names;
        for (Transform* t : moved) names.push_back(t->gameObject().name);
        std::sort(names.begin(), names.end());
        return names;
    };
    using Names = std::vector<std::string>;
    EXPECT_EQ(takeNames(), Names{});

    track.transform().SetLocalPosition({0, 0, 5});
    track.transform().SetLocalPosition({0, 0, 6});
    loose.transform().SetLocalRotation(Quat::Euler(0, 10, 0));
    plain.transform().SetLocalPosition({1, 1, 1});
    EXPECT_EQ(takeNames(), (Names{"coin", "loose"}));
    ExpectNear(coin.transform().position(), {0, 0, 6});

    // Moved after a read in between: reported again.
    coin.transform().SetLocalPosition({1, 0, 0});
    (void)coin.transform().position();
    coin.transform().SetLocalPosition({2, 0, 0});
    EXPECT_EQ(takeNames(), (Names{"coin"}));

    // The move queues loose before it is destroyed. The report hands out raw pointers, so an entry
    // that outlived the flush would dangle when its name is read.
    loose.transform().SetLocalPosition({3, 0, 0});
    w().Destroy(loose);
    w().FlushPendingDestroys();
    EXPECT_EQ(takeNames(), Names{});

    coin.transform().Watch(false);
    track.transform().SetLocalPosition({0, 0, 7});
    EXPECT_EQ(takeNames(), Names{});
}

// Euler angles are turns about y, then x, then z: the product of the turns
// of the angles that are not zero, bit for bit however it is worked out
// (scenario output must not move by a rounding).
TEST(QuatEuler, EqualsTheProductOfItsAxisTurnsExactly) {
    // A turn by an angle is stored with half of it: 90 degrees about y gives sin 45 in y and cos
    // 45 in w, both about 0.7071.
    auto turn = [](float deg, Vec3 axis) {
        const float h = deg * eng::kDeg2Rad * 0.5f, s = std::sin(h);
        return Quat{axis.x * s, axis.y * s, axis.z * s, std::cos(h)};
    };
    // Comparing bytes is stricter than ==, which takes 0 and -0 as equal, so even the sign of a
    // zero component has to match.
    auto same = [](const Quat& a, const Quat& b) { return std::memcmp(&a, &b, sizeof(Quat)) == 0; };
    const float angles[] = {0, 12.5f, -40, 90, 181, -359};
    for (float x : angles)
        for (float y : angles)
            for (float z : angles) {
                SCOPED_TRACE(testing::Message() << x << " " << y << " " << z);
                const Quat want =
                    Quat::identity() * turn(y, {0, 1, 0}) * turn(x, {1, 0, 0}) * turn(z, {0, 0, 1});
                // Factors for zero angles are left out, because multiplying by an identity can
                // still change the sign of a zero. The remaining ones keep the order y, x, z from
                // left to right, since another grouping could round differently. The full product
                // above is therefore compared only within 1e-6, and only in w.
                Quat sparse = y != 0 ? turn(y, {0, 1, 0}) : Quat::identity();
                if (x != 0) sparse = sparse * turn(x, {1, 0, 0});
                if (z != 0) sparse = sparse * turn(z, {0, 0, 1});
                EXPECT_TRUE(same(Quat::Euler(x, y, z), sparse));
                EXPECT_NEAR(Quat::Euler(x, y, z).w, want.w, 1e-6f);
            }
}

}  // namespace
