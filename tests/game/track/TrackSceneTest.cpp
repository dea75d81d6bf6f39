/*
 * Checks the track that scene::BuildTrack sets up: the templates that pools and generators copy,
 * and the sizes of their colliders against the runner's jump, roll and lanes. A test starts from a
 * TrackWorld, which seeds the random generator, adds a tuned game manager and a camera and, unless
 * told not to, builds the track; the managers are then reached through their instance() functions.
 * The geometry tests read numbers straight off the templates and step no frames. The coin tests
 * instantiate copies and step frames by hand, since turning takes time.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/RenderData.h"
#include "game/core/ContactKinds.h"
#include "game/powerups/CoinScript.h"
#include "game/track/GenerateCoinsInBlock.h"
#include "game/track/ObjectPooling.h"
#include "game/track/PlatformManager.h"
#include "scene/Track.h"
#include "scene/art/ArtIds.h"
#include "tests/game/track/TrackTesting.h"

using eng::GameObject;
using eng::Vec3;
using scene::art::MeshId;
using track_testing::TrackWorld;

namespace {

// The runner the track is made for.
constexpr float kRunnerRadius = 1.2f, kRunnerHeight = 4;

struct Span {
    float lo, hi;
};
struct Box3 {
    Span x, y, z;
};

// The collider of `o` in the object's own space (templates are unrotated).
Box3 Volume(const GameObject& o) {
    // EXPECT does not end the test, so a missing collider is reported by name and an all-zero box
    // comes back; the caller's own checks then go on without touching a null pointer.
    auto* b = o.GetComponent<eng::BoxCollider>();
    EXPECT_NE(b, nullptr) << o.name;
    if (!b) return {};
    // Adding localPosition gives the box in the parent's space, so the flanks of a train come out
    // in the train's coordinates and can be compared with its body. Half the size goes to either
    // side: a centre at y 2 with a height of 4 spans 0 to 4. Rotation and scale are not applied.
    const Vec3 c = o.transform().localPosition() + b->center, h = b->size * 0.5f;
    return {{c.x - h.x, c.x + h.x}, {c.y - h.y, c.y + h.y}, {c.z - h.z, c.z + h.z}};
}

TEST(TrackScene, EveryPoolCopiesATemplateOfItsKind) {
    TrackWorld t;
    ObjectPoolingManager& p = t.pools();
    struct Case {
        ObjectPooling* pool;
        const char* tag;
        MeshId mesh;
    };
    // Red and green trains share a tag and a mesh, so these rows cannot tell them apart; the
    // material check after the loop does.
    for (Case c : {Case{p.coinPool.get(), "Coin", MeshId::coin},
                   {p.redTrainPool.get(), "Train", MeshId::train},
                   {p.greenTrainPool.get(), "Train", MeshId::train},
                   {p.slantTrainPool.get(), "Train", MeshId::slantTrain},
                   {p.smallBarigadePool.get(), "SmallBarigade", MeshId::SmallBarigade},
                   {p.largeBarigadePool.get(), "LargeBarigade", MeshId::LargeBarigade}}) {
        ASSERT_NE(c.pool, nullptr) << c.tag;
        // A pool holds exactly one template, which is why the geometry tests can take
        // objectToPool[0] as the pool's kind.
        ASSERT_EQ(c.pool->objectToPool.size(), 1u);
        const GameObject* tmpl = c.pool->objectToPool[0].get();
        ASSERT_NE(tmpl, nullptr);
        EXPECT_TRUE(tmpl->isTemplate());
        EXPECT_EQ(tmpl->tag, c.tag);
        auto* look = tmpl->GetComponentInChildren<eng::MeshRenderer>(true);
        ASSERT_NE(look, nullptr) << tmpl->name;
        EXPECT_EQ(look->mesh, scene::art::MeshOf(c.mesh));
        EXPECT_FALSE(look->sharedMaterial->name.empty());
        EXPECT_NE(tmpl->GetComponentInChildren<DestroyObstacle>(true), nullptr)
            << tmpl->name << " goes back to its pool once passed";
        EXPECT_EQ(c.pool->transform().position(), Vec3::zero());
    }
    EXPECT_NE(p.redTrainPool->objectToPool[0]->GetComponent<eng::MeshRenderer>()->sharedMaterial,
              p.greenTrainPool->objectToPool[0]->GetComponent<eng::MeshRenderer>()->sharedMaterial);
}

TEST(TrackScene, SpawnTemplatesCarryTheTagTheyAreFoundBy) {
    TrackWorld t;
    for (const char* tag : {"Coin", "MagnetPower", "JatPackPower", "DoubleCoin", "SmallBarigade",
                            "LargeBarigade", "Train", "Car", "alphabet"}) {
        GameObject* tmpl = scene::FindSpawnTemplate(t.w, tag);
        ASSERT_NE(tmpl, nullptr) << tag;
        EXPECT_TRUE(tmpl->isTemplate());
        EXPECT_EQ(tmpl->tag, tag);
        EXPECT_NE(tmpl->GetComponentInChildren<eng::MeshRenderer>(true), nullptr) << tag;
    }
    // Every kind the table offers to a script is there, tagged as the table says.
    for (const ContactRow& row : kContacts) {
        // Rows without a spawn template offer nothing to look up. For the others the lookup goes
        // by the row's tag, not by the spawnTemplate text.
        if (row.spawnTemplate.empty()) continue;
        GameObject* tmpl = scene::FindSpawnTemplate(t.w, row.tag);
        ASSERT_NE(tmpl, nullptr) << row.tag;
        EXPECT_EQ(tmpl->tag, row.tag);
    }
    // The lookup is exact: a lower-case "coin" finds nothing, and neither does "Side Collider", a
    // tag carried by a train's children rather than by a template to spawn.
    for (const char* unknown : {"coin", "Bogus", "", "Side Collider"})
        EXPECT_EQ(scene::FindSpawnTemplate(t.w, unknown), nullptr) << unknown;
    // Without BuildTrack even "Coin" is unknown, so a world has to have its track built before
    // anything asks it for a template.
    TrackWorld bare(false);
    EXPECT_EQ(scene::FindSpawnTemplate(bare.w, "Coin"), nullptr);
}

TEST(TrackScene, PowerUpsAreTheThreeKindsAndGoOnceTheCameraPassesThem) {
    TrackWorld t;
    PowerUpGenerator* gen = PowerUpGenerator::instance();
    ASSERT_NE(gen, nullptr);
    std::vector<std::string> tags;
    for (auto& r : gen->powerUps) {
        tags.push_back(r->tag);
        EXPECT_NE(r->GetComponentInChildren<DestroyPowerUp>(true), nullptr) << r->name;
    }
    // The vectors are compared element by element, so this pins the order of the list and rules
    // out a fourth kind as well as a missing one.
    EXPECT_EQ(tags, (std::vector<std::string>{"MagnetPower", "JatPackPower", "DoubleCoin"}));
    // The letter pickup is not in the generator's list, so the loop above did not cover it.
    EXPECT_NE(
        scene::FindSpawnTemplate(t.w, "alphabet")->GetComponentInChildren<DestroyPowerUp>(true),
        nullptr);
}

TEST(TrackScene, TemplatesAreMadeOncePerProcessAndEachLoadGetsFreshManagers) {
    // The track is left out here because the registered scene builds it, together with its own
    // game manager, on each load.
    TrackWorld t(false);
    t.w.RegisterScene(0, "Track", [](eng::World& w) {
        track_testing::AddGameManager(w);
        scene::BuildTrack(w);
    });
    t.w.LoadSceneNow(0);
    PlatformManager* first = PlatformManager::instance();
    // The Ref is what shows that the first manager is gone: it reads null once its object is
    // destroyed, while the raw pointer keeps its old value and must not be followed after the
    // second load.
    const eng::Ref<PlatformManager> firstRef(first);
    std::vector<GameObject*> templates;
    // Raw addresses are kept on purpose. Templates outlive the scene, so the second load has to
    // hand out these same objects and not equal copies.
    for (auto& r : first->platform) templates.push_back(r.get());
    GameObject* block = t.w.FindTemplate("Block05");
    t.w.LoadSceneNow(0);
    PlatformManager* second = PlatformManager::instance();
    ASSERT_NE(second, nullptr);
    // The first went with its scene (the second may even sit where it was).
    EXPECT_EQ(firstRef.get(), nullptr);
    for (size_t k = 0; k < templates.size(); ++k)
        EXPECT_EQ(second->platform[k].get(), templates[k]);
    EXPECT_EQ(t.w.FindTemplate("Block05"), block);
    EXPECT_EQ(BlockManager::instance()->blockPrefabs.size(), 12u);
    EXPECT_EQ(t.w.CountWithTag("Coin"), 0) << "templates are not in the scene";
}

// ---------------------------------------------------------------- geometry

// Coins made at different times turn together, and only their models turn:
// the volume the runner meets stays put.
TEST(TrackScene, CoinsSpinTogetherAndTheirVolumesStayPut) {
    TrackWorld t;
    GameObject* tmpl = scene::FindSpawnTemplate(t.w, "Coin");
    ASSERT_NE(tmpl, nullptr);
    // The first coin gets 7 + 5 = 12 frames and the second 5. If a coin counted its turn from its
    // own creation, the two would be 7 frames apart at the check.
    GameObject& first = t.w.Instantiate(*tmpl, {0, 0, 10}, eng::Quat::identity());
    t.tw.Frames(7);
    GameObject& second = t.w.Instantiate(*tmpl, {8, 0, 10}, eng::Quat::identity());
    t.tw.Frames(5);
    auto* a = first.GetComponent<CoinScript>();
    auto* b = second.GetComponent<CoinScript>();
    ASSERT_TRUE(a && b && a->model && b->model);
    const eng::Quat ta = a->model->transform().rotation(), tb = b->model->transform().rotation();
    // A turn about the y axis shows in the y and w parts of a quaternion, so these two are enough
    // to compare the angles.
    EXPECT_NEAR(ta.y, tb.y, 1e-6f);
    EXPECT_NEAR(ta.w, tb.w, 1e-6f);
    // The y part is the sine of half the angle, so 0.1 stands for a turn of about 11.5 degrees.
    EXPECT_GT(std::fabs(ta.y), 0.1f) << "after 12 frames the coins have turned";
    // The collider sits on the coin's root object, so a root that has not turned means a volume
    // that has not turned.
    EXPECT_EQ(first.transform().rotation(), eng::Quat::identity());
    EXPECT_NE(a->model->GetComponent<eng::MeshRenderer>(), nullptr);
}

// A coin whose model is destroyed while it turns goes on turning, itself.
TEST(TrackScene, ACoinWhoseModelIsDestroyedTurnsItself) {
    TrackWorld t;
    GameObject* tmpl = scene::FindSpawnTemplate(t.w, "Coin");
    ASSERT_NE(tmpl, nullptr);
    GameObject& coin = t.w.Instantiate(*tmpl, {0, 0, 10}, eng::Quat::identity());
    // The coin turns its model for a moment first, so the destruction falls in the middle of a
    // turn and not before the script has run.
    t.tw.Frames(2);
    auto* c = coin.GetComponent<CoinScript>();
    ASSERT_TRUE(c && c->model);
    t.w.Destroy(*c->model);
    t.tw.Frames(12);
    // The reference to the model reads as empty after the destruction, which lets the script
    // notice the loss and turn its own object instead.
    EXPECT_FALSE(c->model);
    EXPECT_GT(std::fabs(coin.transform().rotation().y), 0.1f) << "the coin itself turns now";
}

TEST(TrackGeometry, PlatformsAreGroundAtHeightZeroThatEndsWhereTheNextBegins) {
    TrackWorld t;
    PlatformManager* pm = PlatformManager::instance();
    // There have to be at least as many different platforms as the manager's minimum count.
    ASSERT_GE(pm->platform.size(), static_cast<size_t>(pm->minNoOfPlatform));
    for (auto& r : pm->platform) {
        const GameObject& p = *r;
        const Box3 ground = Volume(p);
        EXPECT_FALSE(p.GetComponent<eng::BoxCollider>()->isTrigger) << "the runner stands on it";
        EXPECT_EQ(ground.y.hi, 0.0f) << p.name;
        EXPECT_EQ(ground.z.lo, 0.0f) << p.name;
        EXPECT_EQ(ground.z.hi, scene::kPlatformLength) << p.name;
        // The outer lanes lie at -8 and 8. With 3 more and the runner's radius of 1.2, the ground
        // has to reach 12.2 or further to both sides.
        EXPECT_LE(ground.x.lo, -8 - 3 - kRunnerRadius);
        EXPECT_GE(ground.x.hi, 8 + 3 + kRunnerRadius);
        const eng::Transform* spawn = p.transform().Find("Spwan Point");
        ASSERT_NE(spawn, nullptr) << p.name;
        // The next platform's place is exactly where the ground box ends, so platforms laid from
        // spawn point to spawn point show neither a gap nor an overlap.
        EXPECT_EQ(spawn->localPosition(), (Vec3{0, 0, scene::kPlatformLength}));
        auto* marker = p.GetComponentInChildren<DestroyPointOnPlatform>(true);
        ASSERT_NE(marker, nullptr) << p.name;
        // The marker has to be a direct child, because its localPosition is read below as a
        // distance from the start of the platform. Under another parent that number would mean
        // something else.
        EXPECT_EQ(&marker->transform().parent()->gameObject(), &p);
        const float z = marker->transform().localPosition().z;
        // The marker lies in the last tenth of the platform, yet before its end.
        EXPECT_GT(z, 0.9f * scene::kPlatformLength);
        EXPECT_LT(z, scene::kPlatformLength);
    }
}

TEST(TrackGeometry, TrainsAreTooTallToJumpAndBarricadesArePassedByJumpOrRoll) {
    TrackWorld t;
    // Jump apex of the runner's feet from the game manager's tuning.
    const float apex = t.gm->jumpHeight * t.gm->jumpHeight / (2 * t.gm->gravity);
    // The formula above takes jumpHeight as a take-off speed, squared over twice the gravity; 20
    // with a gravity of 30 would give 400 / 60 = 6.67. It is an ASSERT because the heights below
    // are measured against it, so a retuned jump stops the test here.
    ASSERT_NEAR(apex, 6.67f, 0.01f);
    ObjectPoolingManager& p = t.pools();
    for (ObjectPooling* pool :
         {p.redTrainPool.get(), p.greenTrainPool.get(), p.slantTrainPool.get()}) {
        const GameObject& train = *pool->objectToPool[0];
        const Box3 body = Volume(train);
        EXPECT_TRUE(train.GetComponent<eng::BoxCollider>()->isTrigger);
        EXPECT_EQ(body.y.lo, 0.0f);
        EXPECT_GT(body.y.hi, apex) << train.name;
        // One cell long, but for a sliver at each end: coin rows of the next cell stay clear.
        EXPECT_GT(body.z.lo, 0.0f);
        EXPECT_LT(body.z.hi, 25.0f);
        // Starting after 0, ending before 25 and being 23 or longer leaves less than 2 for both
        // slivers together.
        EXPECT_GE(body.z.hi - body.z.lo, 23.0f);
        // Flanks on both sides that a swerving runner meets before the body.
        const GameObject* left = nullptr;
        const GameObject* right = nullptr;
        // The flanks are found by tag and told apart by the sign of x, so their order among the
        // children does not matter.
        for (int i = 0; i < train.transform().childCount(); ++i) {
            const GameObject& c = train.transform().GetChild(i)->gameObject();
            if (!c.CompareTag("Side Collider")) continue;
            (c.transform().localPosition().x < 0 ? left : right) = &c;
        }
        ASSERT_TRUE(left && right) << train.name;
        // Both flanks are read in the train's space. A runner in the next lane has its near edge
        // at 8 - 1.2 = 6.8, so the right flank has to end short of that.
        const Box3 l = Volume(*left), r = Volume(*right);
        EXPECT_LT(l.x.lo, body.x.lo);
        EXPECT_GT(r.x.hi, body.x.hi);
        EXPECT_GT(l.z.lo, body.z.lo) << "a head-on hit meets the body first";
        // A runner in the next lane (8 to the side) touches neither.
        EXPECT_GT(8 - kRunnerRadius, r.x.hi);
        EXPECT_NE(train.GetComponent<HurdleForCoins>(), nullptr);
    }
    const Box3 small = Volume(*p.smallBarigadePool->objectToPool[0]);
    EXPECT_EQ(small.y.lo, 0.0f);
    // Half the apex is about 3.33. On a parabola the feet are above half the height for about 71
    // percent of the time in the air, which leaves the player room in timing the jump.
    EXPECT_LT(small.y.hi, apex / 2) << "cleared for most of a jump";
    const Box3 large = Volume(*p.largeBarigadePool->objectToPool[0]);
    EXPECT_GE(large.y.lo, 3.0f) << "a rolling runner passes under it";
    // The lower edge has to lie from 3 up to just under 4: above half the runner's height for a
    // roll, below the full height so that standing is not enough.
    EXPECT_GT(large.y.lo, kRunnerHeight / 2);
    EXPECT_LT(large.y.lo, kRunnerHeight) << "a standing runner hits it";
    EXPECT_GT(large.y.hi, apex) << "and so does a jumping one";
    // Barricades stand mid-cell, between the coins of their row (3, 9 and 15 in).
    for (const Box3& b : {small, large}) {
        // This leaves the stretch from 10 to 14, one unit clear of the coins at 9 and 15.
        EXPECT_GT(b.z.lo, 9.0f + 1.0f);
        EXPECT_LT(b.z.hi, 15.0f - 1.0f);
    }
}

TEST(TrackGeometry, PickupsAreSmallTriggersOnTheGround) {
    TrackWorld t;
    for (const char* tag : {"Coin", "MagnetPower", "JatPackPower", "DoubleCoin", "alphabet"}) {
        const GameObject& pickup = *scene::FindSpawnTemplate(t.w, tag);
        auto* s = pickup.GetComponent<eng::SphereCollider>();
        ASSERT_NE(s, nullptr) << tag;
        EXPECT_TRUE(s->isTrigger);
        // The centre lies exactly one radius above the ground, so the sphere touches it at height
        // 0 and neither floats nor sinks in.
        EXPECT_EQ(s->center.y - s->radius, 0.0f) << tag;
        EXPECT_LE(s->radius, 1.5f);
        // Dropped pickups are the bodies that meet obstacles; the many coins
        // and obstacles are not, so that they cost the physics step nothing.
        // A coin becomes one only while the magnet pulls it.
        const bool dropped = std::string_view(tag) != "Coin";
        const auto* body = pickup.GetComponent<eng::Rigidbody>();
        ASSERT_NE(body, nullptr) << tag;
        // A coin does have a Rigidbody, but a disabled one, so the magnet needs to enable it and
        // not to add it.
        EXPECT_EQ(body->enabled(), dropped) << tag;
    }
    for (const char* tag : {"Train", "SmallBarigade", "LargeBarigade", "Car"}) {
        const GameObject& obstacle = *scene::FindSpawnTemplate(t.w, tag);
        EXPECT_NE(obstacle.GetComponent<HurdleForCoins>(), nullptr) << tag;
        // Children are searched too, since a body on a flank would cost the physics step as much
        // as one on the root.
        EXPECT_EQ(obstacle.GetComponentInChildren<eng::Rigidbody>(true), nullptr) << tag;
    }
}

TEST(MoveableTrainGenerator, PutsATrainInARandomLaneAtTheGivenHeightAndDistance) {
    TrackWorld t;
    MoveableTrainGenerator* gen = MoveableTrainGenerator::instance();
    ASSERT_NE(gen, nullptr);
    std::vector<float> xs;
    for (uint64_t seed = 1; seed <= 30; ++seed) {
        eng::Random::InitState(seed);
        const float x = t.gm->lanePositions[static_cast<size_t>(eng::Random::Range(0, 3))];
        // The same seed is set twice: the test draws the lane first, then GenerateTrain repeats
        // the draw. This holds as long as the lane is the first random number GenerateTrain takes;
        // an earlier draw there would shift the sequence.
        eng::Random::InitState(seed);
        // The x of 99 has to be ignored in favour of the lane, while the height 2 and the distance
        // 500 are kept as given.
        GameObject* train = gen->GenerateTrain({99, 2, 500});
        ASSERT_NE(train, nullptr);
        EXPECT_EQ(train->transform().position(), (Vec3{x, 2, 500}));
        EXPECT_EQ(train->transform().parent(), &gen->transform());
        EXPECT_EQ(train->tag, "Train");
        xs.push_back(x);
    }
    // Both outer lanes have to turn up among the 30 seeds, or the position checks above could pass
    // with a single lane.
    EXPECT_NE(std::count(xs.begin(), xs.end(), -8.0f), 0);
    EXPECT_NE(std::count(xs.begin(), xs.end(), 8.0f), 0);
    // Emptying the list spoils the generator for further trains, so this comes last: the result is
    // then null with a logged error.
    gen->moveAbleTrains.clear();
    EXPECT_EQ(gen->GenerateTrain({}), nullptr);
    EXPECT_TRUE(t.HasError("no templates"));
}

}  // namespace
