#include "scene/Track.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/RenderData.h"
#include "game/core/ContactKinds.h"
#include "game/powerups/CoinScript.h"
#include "game/progression/AlphabetsTouchHurdle.h"
#include "game/runner/SetShaderOffsets.h"
#include "game/track/BlockManager.h"
#include "game/track/GenerateCoinsInBlock.h"
#include "game/track/Movers.h"
#include "game/track/ObjectPooling.h"
#include "game/track/PlatformManager.h"
#include "scene/art/ArtIds.h"

namespace scene {
namespace {

using eng::GameObject;
using eng::Vec3;

// Track geometry. The ground top is y = 0 and the track runs along +z. An
// obstacle's origin is its cell's start; its body fills the cell's 25 units
// but for half a unit at each end, so coin rows (3 to 15 into a free cell)
// never touch the next cell's train.
constexpr float kCell = 25;
constexpr float kTrainHeight = 9;  // above the jump apex (6.7) of the runner's feet
constexpr float kTrainLength = 24;
// The deadly body is narrower than the train looks (6 wide) and the "Side
// Collider" flanks stand out from it: a runner who swerves into a train meets
// a flank, which sends it back, well before the body.
constexpr float kTrainBodyWidth = 5;
constexpr float kSideThickness = 1.5f;
constexpr float kBarigadeWidth = 6;
constexpr float kBarigadeDepth = 1;
constexpr float kSmallBarigadeTop = 2.5f;                      // jumpable
constexpr float kLargeBarigadeLow = 3, kLargeBarigadeTop = 7;  // roll under it
constexpr float kGroundWidth = 40;
constexpr int kRowsPerBlock = static_cast<int>(kPlatformLength / kCell);

using art::MeshId;

// Placeholder looks: the art fills each mesh by its id, and every template
// that shares a material name shares the material.
std::shared_ptr<eng::Material> MaterialNamed(const std::string& name, eng::Color color) {
    static std::map<std::string, std::shared_ptr<eng::Material>> materials;
    auto& m = materials[name];
    if (!m) {
        m = std::make_shared<eng::Material>();
        m->name = name;
        m->color = color;
        // Its place for the bend, which its first object in a run fills:
        // then without making room mid-run.
        m->SetVector("_QOffset", {});
    }
    return m;
}

void Look(GameObject& o, MeshId mesh, const std::string& material, eng::Color color) {
    auto* r = o.AddComponent<eng::MeshRenderer>();
    r->mesh = art::MeshOf(mesh);
    r->sharedMaterial = MaterialNamed(material, color);
    // Every track material bends with the curved world.
    o.AddComponent<SetShaderOffsets>();
}

eng::BoxCollider* Box(GameObject& o, Vec3 center, Vec3 size, bool trigger) {
    auto* c = o.AddComponent<eng::BoxCollider>();
    c->center = center;
    c->size = size;
    c->isTrigger = trigger;
    return c;
}

void Sphere(GameObject& o, Vec3 center, float radius) {
    auto* c = o.AddComponent<eng::SphereCollider>();
    c->center = center;
    c->radius = radius;
    c->isTrigger = true;
}

GameObject& Child(eng::World& w, GameObject& parent, const char* name, Vec3 at) {
    GameObject& c = w.CreateObject(name, &parent);
    c.transform().SetLocalPosition(at);
    return c;
}

template <class Marker>
void AddMarker(eng::World& w, GameObject& parent, Vec3 at) {
    Child(w, parent, "Destroy Point", at).AddComponent<Marker>();
}

// The template of this name, built by `make` the first time it is asked for.
template <class Make>
GameObject& Template(eng::World& w, const char* name, Make make) {
    if (GameObject* t = w.FindTemplate(name)) return *t;
    GameObject& t = w.CreateTemplate(name);
    make(t);
    return t;
}

// ---------------------------------------------------------------- obstacles

// Obstacles clear pickups dropped into them. They are no bodies (hundreds of
// them would be swept every physics step); the few dropped pickups are, so
// that the two still meet.
void Hurdle(GameObject& o) {
    o.AddComponent<HurdleForCoins>();
}

void TrainPiece(eng::World& w, GameObject& t, MeshId mesh, const char* material, eng::Color color) {
    t.tag = TagOf(ContactKind::Train);
    Look(t, mesh, material, color);
    const float mid = kCell / 2;
    Box(t, {0, kTrainHeight / 2, mid}, {kTrainBodyWidth, kTrainHeight, kTrainLength}, true);
    Hurdle(t);
    // The flanks stop short of the ends: a head-on hit meets the body first.
    const float sideX = (kTrainBodyWidth + kSideThickness) / 2;
    const Vec3 sideSize{kSideThickness, kTrainHeight, kTrainLength - 2};
    for (float x : {-sideX, sideX}) {
        GameObject& side = Child(w, t, x < 0 ? "Side Left" : "Side Right", {x, 0, 0});
        side.tag = TagOf(ContactKind::SideCollider);
        Box(side, {0, kTrainHeight / 2, mid}, sideSize, true);
    }
}

GameObject& RedTrain(eng::World& w) {
    return Template(w, "RedTrain", [&](GameObject& t) {
        TrainPiece(w, t, MeshId::train, "trainRed", {0.8f, 0.15f, 0.1f, 1});
        AddMarker<DestroyObstacle>(w, t, {0, 0, kCell});
    });
}

GameObject& GreenTrain(eng::World& w) {
    return Template(w, "GreenTrain", [&](GameObject& t) {
        TrainPiece(w, t, MeshId::train, "trainGreen", {0.15f, 0.6f, 0.2f, 1});
        AddMarker<DestroyObstacle>(w, t, {0, 0, kCell});
    });
}

GameObject& SlantTrain(eng::World& w) {
    return Template(w, "SlantTrain", [&](GameObject& t) {
        TrainPiece(w, t, MeshId::slantTrain, "slantTrain", {0.6f, 0.6f, 0.65f, 1});
        AddMarker<DestroyObstacle>(w, t, {0, 0, kCell});
    });
}

GameObject& Barigade(eng::World& w, ContactKind kind, MeshId look, float low, float top) {
    const char* name = TagOf(kind);
    return Template(w, name, [&](GameObject& t) {
        t.tag = name;
        Look(t, look, std::string(art::Name(look)), {0.95f, 0.75f, 0.1f, 1});
        Box(t, {0, (low + top) / 2, kCell / 2}, {kBarigadeWidth, top - low, kBarigadeDepth}, true);
        Hurdle(t);
        AddMarker<DestroyObstacle>(w, t, {0, 0, kCell});
    });
}

GameObject& SmallBarigade(eng::World& w) {
    return Barigade(w, ContactKind::SmallBarigade, MeshId::SmallBarigade, 0, kSmallBarigadeTop);
}

GameObject& LargeBarigade(eng::World& w) {
    return Barigade(w, ContactKind::LargeBarigade, MeshId::LargeBarigade, kLargeBarigadeLow,
                    kLargeBarigadeTop);
}

GameObject& Car(eng::World& w) {
    return Template(w, "Car", [&](GameObject& t) {
        t.tag = TagOf(ContactKind::Car);
        Look(t, MeshId::car, "car", {0.2f, 0.3f, 0.8f, 1});
        Box(t, {0, 1.5f, 4}, {5, 3, 8}, true);
        Hurdle(t);
        AddMarker<DestroyPowerUp>(w, t, {0, 0, 8});
    });
}

GameObject& MovingTrain(eng::World& w) {
    return Template(w, "MovingTrain", [&](GameObject& t) {
        TrainPiece(w, t, MeshId::train, "trainRed", {0.8f, 0.15f, 0.1f, 1});
        auto* move = t.AddComponent<SimpleTranslation>();
        move->direction = {0, 0, -1};
        move->speed = 20;
        // Made on request rather than pooled: removed once passed.
        AddMarker<DestroyPowerUp>(w, t, {0, 0, kCell});
    });
}

// ---------------------------------------------------------------- pickups

GameObject& Coin(eng::World& w) {
    return Template(w, "Coin", [&](GameObject& t) {
        t.tag = TagOf(ContactKind::Coin);
        t.layer = kCoinLayer;
        // Only the model spins: the volume stays put for the physics.
        GameObject& model = Child(w, t, "Model", {0, 0, 0});
        Look(model, MeshId::coin, "coin", {1, 0.85f, 0.1f, 1});
        Sphere(t, {0, 1, 0}, 1);
        t.AddComponent<CoinScript>()->model = model;  // spin, and the magnet's pull
        // Switched on only while the magnet pulls the coin, so that it meets
        // the obstacles on its way; a still coin is no body.
        t.AddComponent<eng::Rigidbody>()->SetEnabled(false);
        AddMarker<DestroyObstacle>(w, t, {0, 0, 0});
    });
}

void PickupParts(eng::World& w, GameObject& t, const char* tag, MeshId mesh,
                 const std::string& material, eng::Color color) {
    t.tag = tag;
    t.layer = kPickupLayer;
    Look(t, mesh, material, color);
    Sphere(t, {0, 1.5f, 0}, 1.5f);
    t.AddComponent<eng::Rigidbody>();
    AddMarker<DestroyPowerUp>(w, t, {0, 0, 0});
}

GameObject& Pickup(eng::World& w, const char* name, const char* tag, MeshId mesh,
                   eng::Color color) {
    return Template(w, name, [&](GameObject& t) {
        PickupParts(w, t, tag, mesh, std::string(art::Name(mesh)), color);
    });
}

GameObject& MagnetPower(eng::World& w) {
    return Pickup(w, "MagnetPower", TagOf(ContactKind::MagnetPower), MeshId::magnet,
                  {0.9f, 0.1f, 0.2f, 1});
}
GameObject& JatPackPower(eng::World& w) {
    return Pickup(w, "JatPackPower", TagOf(ContactKind::JatPackPower), MeshId::jetPack,
                  {0.3f, 0.3f, 0.9f, 1});
}
GameObject& DoubleCoin(eng::World& w) {
    return Pickup(w, "DoubleCoin", TagOf(ContactKind::DoubleCoin), MeshId::doubleCoin,
                  {1, 0.6f, 0.1f, 1});
}
// A letter tile: "Alphabet" shows a question mark, "Alphabet A" to
// "Alphabet Z" their letter; every tile shares one material. The HUD names
// each dropped letter after its place in the day's word.
GameObject& AlphabetTile(eng::World& w, const char* name, MeshId mesh) {
    return Template(w, name, [&](GameObject& t) {
        PickupParts(w, t, TagOf(ContactKind::Alphabet), mesh, "alphabet", {0.9f, 0.9f, 0.9f, 1});
        t.AddComponent<AlphabetsTouchHurdle>();
    });
}

GameObject& Alphabet(eng::World& w) {
    return AlphabetTile(w, "Alphabet", MeshId::alphabet);
}

// ---------------------------------------------------------------- platforms

GameObject& Platform(eng::World& w, int k) {
    const std::string name = "Platform" + std::to_string(k);
    return Template(w, name.c_str(), [&](GameObject& t) {
        Look(t, MeshId::platform, "platform" + std::to_string(k), {0.45f, 0.42f, 0.4f, 1});
        t.layer = kGroundLayer;
        Box(t, {0, -0.5f, kPlatformLength / 2}, {kGroundWidth, 1, kPlatformLength}, false);
        GameObject& scenery = Child(w, t, "Scenery", {0, 0, 0});
        Look(scenery, art::SceneryId(k), "scenery" + std::to_string(k), {0.3f, 0.5f, 0.3f, 1});
        Child(w, t, "Spwan Point", {0, 0, kPlatformLength});
        // Near the far end: the platform goes to the front once the camera
        // is past almost all of it.
        Child(w, t, "Destroy Point", {0, 0, kPlatformLength - 5})
            .AddComponent<DestroyPointOnPlatform>();
    });
}

// ---------------------------------------------------------------- blocks

// One row per string, nearest first; a character per lane, left to right:
// '.' nothing, 'T' train, 'S' slanted train, 'B' barricade. Each block
// starts with a row without trains, so that whatever block came before, the
// runner enters it in any lane.
struct Layout {
    const char* name;
    std::vector<const char*> rows;
    bool coins = true;
};

const std::vector<Layout>& Layouts() {
    static const std::vector<Layout> layouts = {
        {"FirstBlock", {"...", "...", "T.T", "T.T", "...", "B.B"}},
        {"Block01", {"...", "T..", "T.B", "TS.", "T..", "..B"}},
        {"Block02", {"...", "TBT", "T.T", "TBT", "T.T", "..."}},
        {"Block03", {"...", "T..", "TT.", "TT.", "..B", ".T."}},
        {"Block04", {"...", "S.S", "T.T", "T.T", ".B.", "..."}},
        {"Block05", {"...", ".T.", "BT.", ".TB", ".T.", "..."}},
        {"Block06", {"...", "T..", "T.T", "..T", "B.T", "B.."}},
        {"Block07", {"...", "BBB", "...", "BB.", "...", ".BB"}},
        {"Block08", {"...", "S..", "T.S", "T.T", "TBT", "..T"}},
        {"Block09", {"...", "..T", "S.T", "..T", ".TT", "..."}},
        {"Block10", {"...", "..T", ".TT", ".B.", "TB.", "T.."}},
        {"Block11", {"...", "BS.", ".T.", ".TB", ".S.", "..."}},
        {"Block12", {"...", "T.T", "T.T", "...", "T.T", "SBS"}},
        {"Empty", {"...", "...", "...", "...", "...", "..."}},
        // Where a newcomer's lessons stand: the tutorial places their
        // obstacles, and nothing else lies in the way, not even coins.
        {"Opening", {"...", "...", "...", "...", "...", "..."}, false},
    };
    return layouts;
}

ItemType Cell(char c) {
    switch (c) {
        case 'T':
            return ItemType::Train;
        case 'S':
            return ItemType::SlantTrain;
        case 'B':
            return ItemType::Barigade;
        default:
            return ItemType::None;
    }
}

GameObject& Block(eng::World& w, const Layout& l) {
    return Template(w, l.name, [&](GameObject& t) {
        auto* b = t.AddComponent<BlockScript>();
        if (static_cast<int>(l.rows.size()) != kRowsPerBlock)
            eng::Log::Error(std::string("block ") + l.name + " does not fill one platform");
        for (const char* row : l.rows) {
            b->leftLaneItem.push_back(Cell(row[0]));
            b->centerLaneItem.push_back(Cell(row[1]));
            b->rightLaneItem.push_back(Cell(row[2]));
        }
        if (l.coins) t.AddComponent<GenerateCoinsInBlock>();
    });
}

GameObject& BlockByName(eng::World& w, const char* name) {
    for (const Layout& l : Layouts())
        if (std::string_view(l.name) == name) return Block(w, l);
    eng::Log::Error(std::string("track: no layout named ") + name);
    return Block(w, Layouts().back());
}

// ---------------------------------------------------------------- scene

ObjectPooling* Pool(eng::World& w, GameObject& parent, const char* name,
                    std::vector<eng::ObjectRef> templates, int made) {
    GameObject& o = w.CreateObject(name, &parent);
    auto* p = o.AddComponent<ObjectPooling>();
    p->objectToPool = std::move(templates);
    p->pooledAmount = made;
    return p;
}

}  // namespace

void BuildTrack(eng::World& w) {
    eng::World::BuildScope scope(w);
    if (auto* physics = w.GetSystem<eng::PhysicsWorld>()) {
        for (int a : {kCoinLayer, kPickupLayer})
            for (int b : {kCoinLayer, kPickupLayer}) physics->IgnoreLayerCollision(a, b);
        for (int b = 0; b < 32; ++b) {
            if (b != 0) physics->IgnoreLayerCollision(kGroundLayer, b);
            if (b != kCoinLayer) physics->IgnoreLayerCollision(kCollectorLayer, b);
        }
    }
    for (const Layout& l : Layouts()) Block(w, l);

    GameObject& pmObj = w.CreateObject("PlatformManager");
    auto* pm = pmObj.AddComponent<PlatformManager>();
    // The ground starts behind the camera, which trails the runner by 26.
    pm->startPos = {0, 0, -30};
    pm->minNoOfPlatform = 4;
    for (int k = 1; k <= pm->minNoOfPlatform; ++k) pm->platform.emplace_back(Platform(w, k));

    GameObject& bmObj = w.CreateObject("BlockManager");
    auto* bm = bmObj.AddComponent<BlockManager>();
    bm->firstBlock = BlockByName(w, "FirstBlock");
    bm->openingBlock = BlockByName(w, "Opening");
    for (int i = 1; i <= 12; ++i) {
        const std::string name = (i < 10 ? "Block0" : "Block") + std::to_string(i);
        bm->blockPrefabs.emplace_back(BlockByName(w, name.c_str()));
    }

    // Pools sit at the world origin: pooled objects are placed in world space.
    GameObject& poolsObj = w.CreateObject("ObjectPoolingManager");
    auto* pools = poolsObj.AddComponent<ObjectPoolingManager>();
    // Sized a little above what a quarter hour of running with the jetpack
    // and the magnet ever had out at once.
    pools->coinPool = Pool(w, poolsObj, "Coin Pool", {Coin(w)}, 224);
    pools->coinPool->gameObject().AddComponent<CoinSpin>();
    pools->redTrainPool = Pool(w, poolsObj, "Red Train Pool", {RedTrain(w)}, 32);
    pools->greenTrainPool = Pool(w, poolsObj, "Green Train Pool", {GreenTrain(w)}, 32);
    pools->slantTrainPool = Pool(w, poolsObj, "Slant Train Pool", {SlantTrain(w)}, 16);
    pools->smallBarigadePool = Pool(w, poolsObj, "Small Barigade Pool", {SmallBarigade(w)}, 20);
    pools->largeBarigadePool = Pool(w, poolsObj, "Large Barigade Pool", {LargeBarigade(w)}, 16);

    GameObject& puObj = w.CreateObject("PowerUpGenerator");
    auto* pu = puObj.AddComponent<PowerUpGenerator>();
    pu->powerUps = {MagnetPower(w), JatPackPower(w), DoubleCoin(w)};

    GameObject& mtObj = w.CreateObject("MoveableTrainGenerator");
    mtObj.AddComponent<MoveableTrainGenerator>()->moveAbleTrains = {MovingTrain(w)};

    // Made here so that every kind the runner meets exists from the start.
    Car(w);
    Alphabet(w);
    for (char c = 'A'; c <= 'Z'; ++c) LetterTemplate(w, c);
}

GameObject& LetterTemplate(eng::World& w, char letter) {
    const MeshId mesh = art::LetterMeshId(letter);
    if (mesh == MeshId::alphabet) return Alphabet(w);
    const std::string name = "Alphabet " + std::string(art::Name(mesh)).substr(9);
    return AlphabetTile(w, name.c_str(), mesh);
}

GameObject* FindSpawnTemplate(eng::World& w, std::string_view what) {
    const ContactRow* contact = ContactByTag(what);
    if (!contact || contact->spawnTemplate.empty()) return nullptr;
    return w.FindTemplate(contact->spawnTemplate);
}

}  // namespace scene
