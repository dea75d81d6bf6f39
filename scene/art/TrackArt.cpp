/*
 * Models the track and what stands on or beside it: trains, barriers, a car, pickups, letter
 * tiles, the platform and four kinds of scenery. A function for each fills a MeshBuilder of its
 * own with painted primitives and returns the built mesh, while helpers such as Carriage, House or
 * Tree add their part to a builder passed in. RegisterTrackMeshes, at the end, ties these
 * functions to mesh ids. Shapes painted with a tint of 1 take the material's colour, and those
 * with 0 keep their own. Helpers that change placement or the open-bottom switch set it back,
 * because the builder carries both over to the next shape.
 */
#include "scene/art/TrackArt.h"

#include <cmath>
#include <string>

#include "engine/render/Resources.h"
#include "scene/art/ArtIds.h"
#include "scene/art/MeshBuilder.h"

namespace scene::art {

using eng::Color;
using eng::Quat;
using eng::Vec3;

namespace {

// The alpha of 1 in these has no effect: Paint puts its tint there, 0 by default, so the material
// leaves them alone.
constexpr Color kGlass{0.16f, 0.24f, 0.36f, 1}, kGlassLight{0.35f, 0.5f, 0.66f, 1},
    kSteel{0.62f, 0.64f, 0.68f, 1}, kDarkSteel{0.2f, 0.21f, 0.24f, 1}, kLamp{1.0f, 0.95f, 0.7f, 1},
    kWhite{0.96f, 0.96f, 0.96f, 1}, kRed{0.9f, 0.16f, 0.14f, 1}, kShadow{0.22f, 0.21f, 0.22f, 1};

// A wheel turned to roll along z; mostly hidden under its body, eight
// sides make it round enough.
void Wheel(MeshBuilder& b, Vec3 at, float r, float width) {
    // The turn lays the cylinder along +x from its base, so starting half a width to the left
    // centres the wheel on `at`.
    b.Place(at + Vec3{-width / 2, 0, 0}, Quat::Euler(0, 0, -90));
    b.Cylinder({}, r, r, width, 8);
    // This drops any placement the caller had set, not just the wheel's.
    b.Reset();
}

// One carriage: body along +z from z0 to z1, floor at `floor`; white parts
// are tinted by the material (red or green carriages share this mesh).
void Carriage(MeshBuilder& b, float z0, float z1) {
    // Every view looks down on it and along +z: no bottoms, and only the
    // end the runner meets has its details.
    b.OpenBottom(true);
    // The walls run from 1.3 to 8.2, which makes the body 6.9 high.
    const float w = 6, floor = 1.3f, top = 8.2f;
    const float len = z1 - z0, mid = (z0 + z1) / 2;
    // Contact shadow, bogies and wheels.
    b.Paint(kShadow);
    // A thin slab that reaches a little past the body on all sides and so shows as a dark rim on
    // the ground.
    b.Box({0, 0.03f, mid}, {w + 0.6f, 0.06f, len + 0.4f});
    b.Paint(kDarkSteel);
    // The bogies sit 4 in from either end. The wheels' centres are one radius, 0.65, above the
    // ground, so they rest on y 0.
    for (float z : {z0 + 4.0f, z1 - 4.0f}) {
        b.Box({0, 0.75f, z}, {4.6f, 0.7f, 4.2f});
        for (float dz : {-1.3f, 1.3f})
            for (float x : {-2.4f, 2.4f}) Wheel(b, {x, 0.65f, z + dz}, 0.65f, 0.35f);
    }
    // Spans 0.9 to 1.3 and so closes the gap between the bogies and the body.
    b.Box({0, floor - 0.2f, mid}, {w - 0.6f, 0.4f, len - 1});
    // Body.
    b.Paint({1, 1, 1, 1}, 1);
    // White with full tint: the wall takes the material's colour as it is.
    b.Box({0, (floor + top) / 2, mid}, {w, top - floor, len});
    // Roof, a shade lighter.
    b.Paint({0.82f, 0.82f, 0.82f, 1}, 0.55f);
    b.Frustum({0, top + 0.4f, mid}, {w - 0.2f, 0.8f, len - 0.2f}, 0.22f, 0.02f);
    b.Paint(kSteel);
    // The box starts at 8.95, just inside the roof, whose top is at 9.0, so its missing bottom
    // stays hidden.
    b.Box({0, top + 1.0f, mid - len * 0.25f}, {2.4f, 0.5f, 3.2f});
    b.Box({0, top + 1.0f, mid + len * 0.25f}, {2.4f, 0.5f, 3.2f});
    // Stripe and skirt.
    b.Paint(kWhite);
    // Centred 0.02 outside the wall and 0.06 thick, the strip is half sunk and stands out by 0.05,
    // so the two surfaces never share a plane.
    for (float x : {-w / 2 - 0.02f, w / 2 + 0.02f})
        b.Box({x, 3.4f, mid}, {0.06f, 0.45f, len - 0.2f});
    b.Paint({0.25f, 0.25f, 0.28f, 1});
    for (float x : {-w / 2 - 0.02f, w / 2 + 0.02f})
        b.Box({x, floor + 0.3f, mid}, {0.06f, 0.6f, len});
    // Side windows and doors.
    for (float x : {-w / 2 - 0.04f, w / 2 + 0.04f}) {
        // With z0 = 0.5 and z1 = 24.5, z takes the values 2.7, 5.8, 8.9, 12.0, 15.1, 18.2 and
        // 21.3.
        for (float z = z0 + 2.2f; z < z1 - 1.5f; z += 3.1f) {
            // Leaves out windows where a door goes. The doors are at 8.5 and 16.5, so 8.9 and 15.1
            // are skipped and five windows remain on a side.
            if (std::fabs(z - (z0 + len / 3)) < 1.6f || std::fabs(z - (z0 + 2 * len / 3)) < 1.6f)
                continue;
            const Vec3 out{x > 0 ? 1.0f : -1.0f, 0, 0};
            b.Paint(kGlass);
            b.Pane({x, 5.7f, z + 0.8f}, {0.06f, 2.0f, 2.2f}, out);
            b.Paint(kGlassLight);
            // Multiplying x pushes the streak outward on both sides, whatever the sign: 3.04
            // becomes about 3.046, just in front of the glass.
            b.Pane({x * 1.002f, 6.4f, z + 0.4f}, {0.06f, 0.4f, 1.0f}, out);
        }
        for (float z : {z0 + len / 3, z0 + 2 * len / 3}) {
            const Vec3 out{x > 0 ? 1.0f : -1.0f, 0, 0};
            // A tint of 0.35 lets the doors take on a little of the carriage's colour and still
            // stand out from the wall.
            b.Paint({0.9f, 0.9f, 0.9f, 1}, 0.35f);
            b.Pane({x, 4.3f, z}, {0.07f, 5.6f, 2.4f}, out);
            b.Paint(kGlass);
            // The door's glass uses the same trick, with a larger factor.
            b.Pane({x * 1.004f, 5.8f, z}, {0.07f, 1.8f, 1.8f}, out);
        }
    }
    // The front the runner meets: windscreen, lamps, number, bumper.
    {
        // The panes are 0.08 thick, so with this centre their backs touch the end wall at z0.
        const float z = z0 - 0.04f;
        // The outward direction at this end: adding s times a distance moves a part toward the
        // runner.
        const float s = -1.0f;
        b.Paint(kGlass);
        b.Box({-1.4f, 6.0f, z}, {2.4f, 2.2f, 0.08f});
        b.Box({1.4f, 6.0f, z}, {2.4f, 2.2f, 0.08f});
        b.Paint(kGlassLight);
        // The streaks sit 0.5 to the left of their panes' centres and 0.01 in front of them.
        b.Box({-1.9f, 6.7f, z + s * 0.01f}, {1.0f, 0.4f, 0.08f});
        b.Box({0.9f, 6.7f, z + s * 0.01f}, {1.0f, 0.4f, 0.08f});
        b.Paint({0.2f, 0.2f, 0.22f, 1});
        b.Box({0, 6.0f, z}, {0.4f, 2.4f, 0.1f});
        b.Paint(kLamp);
        b.Box({-2.1f, 2.6f, z}, {0.9f, 0.6f, 0.12f});
        b.Box({2.1f, 2.6f, z}, {0.9f, 0.6f, 0.12f});
        b.Paint(kWhite);
        b.Box({0, 3.6f, z}, {1.6f, 0.7f, 0.1f});
        b.Paint(kDarkSteel);
        b.Box({0, 1.5f, z + s * 0.2f}, {5.6f, 0.7f, 0.45f});
    }
    // The switch stays on in the builder until it is turned off, so it is given back as the
    // default.
    b.OpenBottom(false);
}

std::shared_ptr<eng::Mesh> Train() {
    MeshBuilder b;
    // The carriage is 24 long with its middle at z 12.5.
    Carriage(b, 0.5f, 24.5f);
    return b.Build("train");
}

std::shared_ptr<eng::Mesh> SlantTrain() {
    // A carriage off its rails, leaning over in its lane.
    MeshBuilder body;
    Carriage(body, 0.5f, 24.5f);
    // The lean is applied to the finished mesh: a placement set before Carriage would be lost at
    // the first wheel's Reset.
    auto m = body.Build("slantTrain");
    const Quat lean = Quat::Euler(0, 3, 7);
    // The middle of the carriage at ground level, so both ends swing by the same amount.
    const Vec3 pivot{0, 0, 12.5f};
    for (size_t i = 0; i < m->vertices.size(); ++i) {
        // Turn about the pivot first, then shift the whole carriage a little sideways and up.
        m->vertices[i] = lean.Rotate(m->vertices[i] - pivot) + pivot + Vec3{0.4f, 0.15f, 0};
        // Normals are directions: they turn with the body but take no pivot or shift, and stay of
        // unit length.
        m->normals[i] = lean.Rotate(m->normals[i]);
    }
    return m;
}

// Red and white stripes across a board.
void StripedBoard(MeshBuilder& b, float y, float height, float width, float z) {
    const int n = 8;
    // A width of 5.6 gives stripes of 0.7, with centres from -2.45 to 2.45.
    const float seg = width / n;
    for (int i = 0; i < n; ++i) {
        b.Paint(i % 2 ? kWhite : kRed);
        // Place replaces the last stripe's placement, so offsets do not add up. The turn is zero,
        // which keeps the stripes upright.
        b.Place({-width / 2 + seg * (static_cast<float>(i) + 0.5f), y, z}, Quat::Euler(0, 0, 0));
        b.Frustum({}, {seg, height, 0.4f}, 0, 0);
    }
    // Without this the caller's next shapes would be placed relative to the last stripe.
    b.Reset();
}

std::shared_ptr<eng::Mesh> SmallBarigade() {
    MeshBuilder b;
    b.OpenBottom(true);  // it stands on the ground, seen from above
    // The same z as the middle of a carriage.
    const float z = 12.5f;
    b.Paint(kShadow);
    b.Box({0, 0.03f, z}, {6.4f, 0.06f, 1.6f});
    b.Paint({1, 1, 1, 1}, 1);  // yellow from the material
    for (float x : {-2.6f, 2.6f}) {
        b.Box({x, 1.25f, z}, {0.35f, 2.5f, 0.35f});
        b.Box({x, 0.12f, z}, {0.5f, 0.24f, 1.6f});
    }
    // The board covers heights 1.4 to 2.3, and the plain bar added below it 0.65 to 0.95.
    StripedBoard(b, 1.85f, 0.9f, 5.6f, z);
    b.Paint({1, 1, 1, 1}, 1);
    b.Box({0, 0.8f, z}, {5.4f, 0.3f, 0.3f});
    b.Paint({1.0f, 0.55f, 0.1f, 1});
    // The lamps reach down to 2.42 and so sit slightly sunk into the posts, which end at 2.5.
    for (float x : {-2.6f, 2.6f}) b.Sphere({x, 2.62f, z}, {0.24f, 0.2f, 0.24f}, 5, 8);
    return b.Build("SmallBarigade");
}

std::shared_ptr<eng::Mesh> LargeBarigade() {
    MeshBuilder b;
    b.OpenBottom(true);  // it stands on the ground, seen from above
    const float z = 12.5f;
    b.Paint(kShadow);
    b.Box({0, 0.03f, z}, {6.6f, 0.06f, 1.6f});
    b.Paint({1, 1, 1, 1}, 1);
    for (float x : {-2.8f, 2.8f}) {
        b.Box({x, 3.6f, z}, {0.4f, 7.2f, 0.4f});
        b.Box({x, 0.12f, z}, {0.6f, 0.24f, 1.8f});
    }
    // The width of 5.2 fills the space between the inner faces of the posts, at 2.8 - 0.2 = 2.6 on
    // either side.
    StripedBoard(b, 5.6f, 2.2f, 5.2f, z);
    b.Paint({1, 1, 1, 1}, 1);
    // The lowest part across the lane: its underside is at 3.35 - 0.25 = 3.1, and between the
    // posts the space below stays open down to the base slab.
    b.Box({0, 3.35f, z}, {5.2f, 0.5f, 0.4f});
    b.Box({0, 7.0f, z}, {6.0f, 0.4f, 0.5f});
    b.Paint({1.0f, 0.4f, 0.1f, 1});
    for (float x : {-2.8f, 2.8f}) b.Sphere({x, 7.5f, z}, {0.3f, 0.26f, 0.3f}, 5, 8);
    return b.Build("LargeBarigade");
}

std::shared_ptr<eng::Mesh> Car() {
    MeshBuilder b;
    b.OpenBottom(true);  // it stands on the ground, seen from above
    b.Paint(kShadow);
    b.Box({0, 0.03f, 4}, {5.4f, 0.06f, 8.4f});
    b.Paint({1, 1, 1, 1}, 1);
    b.Box({0, 1.2f, 4}, {5, 1.4f, 8});
    // The cabin starts at 1.9, where the body ends. Its top is narrowed more along z than along x,
    // so front and rear slope most.
    b.Frustum({0, 2.5f, 4.3f}, {4.6f, 1.2f, 4.6f}, 0.08f, 0.25f);
    b.Paint(kGlass);
    // Just ahead of the cabin's lower front edge, which is at 4.3 - 2.3 = 2.0.
    b.Box({0, 2.5f, 1.9f}, {4.0f, 0.9f, 0.1f});
    b.Box({0, 2.5f, 6.7f}, {4.0f, 0.9f, 0.1f});
    for (float x : {-2.32f, 2.32f}) b.Box({x, 2.5f, 4.3f}, {0.06f, 0.8f, 3.4f});
    b.Paint(kLamp);
    // Lamps go on the -z end, the one that lies at z 0.
    for (float x : {-1.8f, 1.8f}) b.Box({x, 1.3f, -0.02f}, {0.9f, 0.4f, 0.08f});
    b.Paint(kDarkSteel);
    // The wheels rest on the ground and stick out 0.1 past the body's sides.
    for (float z : {1.6f, 6.4f})
        for (float x : {-2.3f, 2.3f}) Wheel(b, {x, 0.6f, z}, 0.6f, 0.6f);
    return b.Build("car");
}

// Coins come by the dozen: fourteen sides read as round at any size one
// takes on the screen.
void CoinShape(MeshBuilder& b, Vec3 at, float r) {
    constexpr int kSides = 14;
    b.Paint({1, 1, 1, 1}, 1);
    // CylinderZ grows from its base toward +z, so starting at minus half the depth centres the
    // disc on `at`.
    b.CylinderZ(at + Vec3{0, 0, -0.12f}, r, 0.24f, kSides);
    b.Paint({0.8f, 0.72f, 0.62f, 1}, 1);
    // Narrower but thicker than the first disc, it stands 0.04 proud on both faces and leaves a
    // rim around it.
    b.CylinderZ(at + Vec3{0, 0, -0.16f}, r * 0.72f, 0.32f, kSides);
    b.Paint({1.15f, 1.1f, 1.0f, 1}, 1);
    b.Place(at, Quat::Euler(0, 0, 45));
    // The square on its corner is 0.4 deep, another 0.04 out on either face, so one shape serves
    // both sides of the coin.
    b.Box({}, {r * 0.6f, r * 0.6f, 0.4f});
    b.Reset();
}

std::shared_ptr<eng::Mesh> Coin() {
    MeshBuilder b;
    // The centre height less the radius leaves the coin hovering about 0.15 above the ground.
    CoinShape(b, {0, 1.1f, 0}, 0.95f);
    return b.Build("coin");
}

std::shared_ptr<eng::Mesh> DoubleCoin() {
    MeshBuilder b;
    CoinShape(b, {-0.45f, 1.3f, 0.15f}, 1.0f);
    CoinShape(b, {0.45f, 1.9f, -0.15f}, 1.0f);
    // A small "x2" mark of bars on the front coin.
    b.Paint(kWhite);
    // Two bars at one spot, turned 40 degrees either way, make the cross. They reach z -0.43, in
    // front of the nearest coin face at -0.35.
    b.Place({-0.45f, 1.3f, -0.38f}, Quat::Euler(0, 0, 40));
    b.Box({}, {0.12f, 0.7f, 0.1f});
    b.Place({-0.45f, 1.3f, -0.38f}, Quat::Euler(0, 0, -40));
    b.Box({}, {0.12f, 0.7f, 0.1f});
    b.Reset();
    return b.Build("doubleCoin");
}

std::shared_ptr<eng::Mesh> Magnet() {
    MeshBuilder b;
    const Vec3 c{0, 1.6f, 0};
    const float r = 0.85f;
    b.Paint({1, 1, 1, 1}, 1);  // red from the material
    // The bend of the U: short boxes around a half circle below the arms.
    for (int i = 0; i <= 6; ++i) {
        // Seven steps of 30 degrees from one arm to the other. The minus on the sine bends the
        // curve downward: i = 3 gives the lowest point, 0.85 under the centre.
        float a = 3.14159265f * static_cast<float>(i) / 6;
        Vec3 p = c + Vec3{std::cos(a) * r, -std::sin(a) * r, 0};
        b.Place(p, Quat::Euler(0, 0, static_cast<float>(i) * 30));
        b.Box({}, {0.5f, 0.52f, 0.5f});
    }
    b.Reset();
    // The arms start at the centre's height, where the half circle ends, and rise by 1.
    for (float x : {-r, r}) b.Box(c + Vec3{x, 0.5f, 0}, {0.5f, 1.0f, 0.5f});
    b.Paint(kSteel);
    // Slightly wider than the arms and overlapping them by 0.01, so no gap or shared face shows.
    for (float x : {-r, r}) b.Box(c + Vec3{x, 1.2f, 0}, {0.52f, 0.42f, 0.52f});
    return b.Build("magnet");
}

std::shared_ptr<eng::Mesh> JetPack() {
    MeshBuilder b;
    b.Paint({1, 1, 1, 1}, 1);
    for (float x : {-0.5f, 0.5f}) {
        b.Cylinder({x, 0.6f, 0}, 0.42f, 0.42f, 1.6f, 12);
        // Same radius as the tank and centred on its top edge, so the upper half makes a smooth
        // dome.
        b.Sphere({x, 2.2f, 0}, {0.42f, 0.4f, 0.42f}, 6, 12);
    }
    b.Paint(kRed);
    // The upper radius of 0 makes a cone; its base is hidden inside the dome.
    for (float x : {-0.5f, 0.5f}) b.Cylinder({x, 2.35f, 0}, 0.25f, 0.0f, 0.5f, 10);
    b.Paint(kSteel);
    for (float x : {-0.5f, 0.5f}) b.Cylinder({x, 0.25f, 0}, 0.2f, 0.34f, 0.36f, 10);
    b.Box({0, 1.5f, 0.1f}, {1.2f, 0.9f, 0.5f});
    b.Paint({1.0f, 0.7f, 0.2f, 1});
    // The flame widens upward from 0.03 to 0.2, the nozzle's lower radius, and ends at 0.25, where
    // the nozzle begins.
    for (float x : {-0.5f, 0.5f}) b.Cylinder({x, -0.4f, 0}, 0.03f, 0.2f, 0.65f, 8);
    return b.Build("jetPack");
}

}  // namespace

// Returns the dots of a letter as 35 characters, seven rows of five from the top down, with '1'
// for a dot. Small letters share the capitals' shapes, and other characters get a question mark.
// The result is static text, never null, and must not be freed.
const char* Glyph(char c) {
    static const char* const kLetters[26] = {
        "01110100011000111111100011000110001", "11110100011000111110100011000111110",
        "01110100011000010000100001000101110", "11110100011000110001100011000111110",
        "11111100001000011110100001000011111", "11111100001000011110100001000010000",
        "01110100011000010111100011000101111", "10001100011000111111100011000110001",
        "01110001000010000100001000010001110", "00111000100001000010000101001001100",
        "10001100101010011000101001001010001", "10000100001000010000100001000011111",
        "10001110111010110101100011000110001", "10001110011010110011100011000110001",
        "01110100011000110001100011000101110", "11110100011000111110100001000010000",
        "01110100011000110001101011001001101", "11110100011000111110101001001010001",
        "01111100001000001110000010000111110", "11111001000010000100001000010000100",
        "10001100011000110001100011000101110", "10001100011000110001100010101000100",
        "10001100011000110101101011010101010", "10001100010101000100010101000110001",
        "10001100010101000100001000010000100", "11111000010001000100010001000011111"};
    static const char* const kQuestion = "01110100010000100010001000000000100";
    // The table is indexed by distance from 'A', so its entries must stay in alphabetical order.
    if (c >= 'A' && c <= 'Z') return kLetters[c - 'A'];
    if (c >= 'a' && c <= 'z') return kLetters[c - 'a'];
    return kQuestion;
}

namespace {

std::shared_ptr<eng::Mesh> LetterTile(char letter, const std::string& name) {
    MeshBuilder b;
    const float y = 1.7f;
    b.Paint({1, 1, 1, 1}, 1);
    b.Box({0, y, 0}, {2.4f, 2.4f, 0.4f});
    b.Paint({0.2f, 0.45f, 0.95f, 1});
    // Wider than the white tile but thinner, so it shows as a coloured border while the white
    // faces stand in front of it.
    b.Box({0, y, 0.02f}, {2.6f, 2.6f, 0.3f});
    // Dark on the white face: it must read from afar in the sun.
    b.Paint({0.08f, 0.16f, 0.5f, 1});
    const char* g = Glyph(letter);
    // Five columns by seven rows make 1.5 by 2.1, which fits the 2.4 face.
    const float dot = 0.3f;
    for (int row = 0; row < 7; ++row)
        for (int col = 0; col < 5; ++col) {
            if (g[row * 5 + col] != '1') continue;
            // Column 2 and row 3 are the middle of the tile: column 0 lands at x -0.6 and row 0 at
            // 0.9 above the centre.
            float x = (static_cast<float>(col) - 2) * dot;
            float yy = y + (3 - static_cast<float>(row)) * dot;
            // Raised on both faces so a turning tile reads either way.
            b.Box({x, yy, -0.24f}, {dot * 0.95f, dot * 0.95f, 0.12f});
            // The back copy has x mirrored, since left and right swap when the tile is seen from
            // behind. Both copies sink 0.02 into the faces.
            b.Box({-x, yy, 0.24f}, {dot * 0.95f, dot * 0.95f, 0.12f});
        }
    return b.Build(name);
}

// Pickups are drawn a size larger than their shapes: they must read at a
// glance among the trains.
std::shared_ptr<eng::Mesh> Bigger(std::shared_ptr<eng::Mesh> m, float s = 1.35f) {
    // Scales about the origin, so a pickup also rises: a centre at 1.7 moves to about 2.3. Normals
    // stay valid under an even scale. The mesh is changed in place, so it must be a fresh one.
    for (Vec3& v : m->vertices) v = v * s;
    return m;
}

// ---------------------------------------------------------------- platforms

constexpr float kLength = 150;

std::shared_ptr<eng::Mesh> Platform() {
    MeshBuilder b;
    // Everything here lies on the ground or on what lies on it.
    b.OpenBottom(true);
    const float mid = kLength / 2;
    // Verges, gravel bed, and a raised ballast under each lane's track.
    b.Paint({0.42f, 0.66f, 0.3f, 1});
    // The verges cover x 13 to 20 on both sides and meet the gravel, which ends at 13. Their tops
    // lie at y 0.
    for (float x : {-16.5f, 16.5f}) b.Box({x, -0.5f, mid}, {7, 1, kLength});
    b.Paint({0.5f, 0.44f, 0.38f, 1});
    b.Box({0, -0.5f, mid}, {26, 1, kLength});
    b.Paint({0.36f, 0.56f, 0.26f, 1});
    // A low strip that covers the seam between gravel and verge.
    for (float x : {-13.2f, 13.2f}) b.Box({x, 0.04f, mid}, {0.5f, 0.08f, kLength});
    for (float lane : {-8.0f, 0.0f, 8.0f}) {
        // Low enough that the runner's feet (at y 0) stand on it.
        b.Paint({0.56f, 0.54f, 0.52f, 1});
        // Boxes and frusta this long are cut into 30 pieces of 5, which lets the ground follow the
        // bend.
        b.Frustum({lane, 0.04f, mid}, {6.4f, 0.08f, kLength}, 0.08f, 0);
        b.Paint({0.4f, 0.27f, 0.18f, 1});
        // Sixty sleepers from 1.25 to 148.75. Half a step is left free at both ends, so platforms
        // laid end to end keep an even spacing.
        for (float z = 1.25f; z < kLength; z += 2.5f) b.Box({lane, 0.1f, z}, {4.6f, 0.12f, 0.7f});
        b.Paint(kSteel);
        for (float dx : {-1.5f, 1.5f}) b.Box({lane + dx, 0.2f, mid}, {0.22f, 0.2f, kLength});
        b.Paint({0.88f, 0.9f, 0.93f, 1});
        // The bright running surface is a little wider than the rail and tops it by 0.025.
        for (float dx : {-1.5f, 1.5f}) b.Box({lane + dx, 0.31f, mid}, {0.26f, 0.03f, kLength});
    }
    // Signal posts between the lanes, one per platform.
    for (float x : {-4.0f, 4.0f}) {
        b.Paint(kDarkSteel);
        // At x 4 and -4 the posts stand midway between neighbouring lanes.
        b.Box({x, 2.0f, 60}, {0.25f, 4, 0.25f});
        b.Box({x, 4.3f, 60}, {0.6f, 1.2f, 0.4f});
        b.Paint({0.2f, 0.9f, 0.3f, 1});
        // The lights stick out of the head's -z face, which is at 59.8, toward the runner.
        b.Box({x, 4.6f, 59.78f}, {0.3f, 0.3f, 0.06f});
        b.Paint(kRed);
        b.Box({x, 4.05f, 59.78f}, {0.3f, 0.3f, 0.06f});
    }
    return b.Build("platform");
}

// Deterministic variety without the game's shared generator.
float Hash(int i, int salt) {
    // Unsigned arithmetic wraps by definition, so large products and a negative i, such as the -1
    // that Scenery passes, are fine.
    unsigned h = static_cast<unsigned>(i) * 374761393u + static_cast<unsigned>(salt) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    // The low 16 bits over 65535 give a value from 0 to 1, both included, and the same inputs give
    // the same value.
    return static_cast<float>((h ^ (h >> 16)) & 0xffff) / 65535.0f;
}

void Tree(MeshBuilder& b, Vec3 at, float size, Color leaves) {
    b.Paint({0.45f, 0.3f, 0.18f, 1});
    // No caps: the trunk ends at 2.2 times the size, inside the lower cone, which starts at 1.6.
    b.Cylinder(at, 0.35f * size, 0.25f * size, 2.2f * size, 6, false);
    b.Paint(leaves);
    // The two cones overlap, the upper one starting at 3.4 while the lower one reaches 5.0 (times
    // the size).
    b.Cylinder(at + Vec3{0, 1.6f * size, 0}, 2.0f * size, 0.0f, 3.4f * size, 8);
    b.Cylinder(at + Vec3{0, 3.4f * size, 0}, 1.5f * size, 0.0f, 2.8f * size, 8);
}

void RoundTree(MeshBuilder& b, Vec3 at, float size, Color leaves) {
    b.Paint({0.45f, 0.3f, 0.18f, 1});
    b.Cylinder(at, 0.35f * size, 0.3f * size, 2.6f * size, 6, false);
    b.Paint(leaves);
    // The crown starts at 1.6 times the size and so swallows the top of the trunk.
    b.Sphere(at + Vec3{0, 3.6f * size, 0}, {2.2f * size, 2.0f * size, 2.2f * size}, 5, 8);
}

void House(MeshBuilder& b, Vec3 at, Vec3 size, Color wall, Color roof, bool facingRight) {
    b.Paint(wall);
    b.Box(at + Vec3{0, size.y / 2, 0}, size);
    b.Paint(roof);
    // The prism is placed by its centre, so half its height, 0.22 of the width, is added to put
    // its base on the walls. The roof hangs over by 0.4 all round.
    b.Prism(at + Vec3{0, size.y + size.x * 0.22f, 0},
            {size.x + 0.8f, size.x * 0.44f, size.z + 0.8f});
    // Half a window's thickness outside the wall, so the pane's back lies on it.
    const float face = at.x + (facingRight ? size.x / 2 + 0.03f : -size.x / 2 - 0.03f);
    const Vec3 out{facingRight ? 1.0f : -1.0f, 0, 0};
    b.Paint({0.3f, 0.45f, 0.6f, 1});
    // A depth of 10 gives z of -3, 0.2 and 3.4: three windows, with centres 0.8 further on.
    for (float z = -size.z / 2 + 2; z < size.z / 2 - 1; z += 3.2f)
        b.Pane({face, at.y + size.y * 0.62f, at.z + z + 0.8f}, {0.06f, 1.4f, 1.4f}, out);
    b.Paint({0.5f, 0.32f, 0.2f, 1});
    // The door stands on the ground near the -z corner, before the first window.
    b.Pane({face, at.y + 1.2f, at.z - size.z / 2 + 1.2f}, {0.08f, 2.4f, 1.4f}, out);
}

void Tower(MeshBuilder& b, Vec3 at, Vec3 size, Color wall) {
    b.Paint(wall);
    b.Box(at + Vec3{0, size.y / 2, 0}, size);
    b.Paint({0.28f, 0.38f, 0.5f, 1});
    // One band of glass per storey: a height of 12 gives bands at 3, 6.2 and 9.4. The limit keeps
    // them clear of the roof slab.
    for (float y = 3; y < size.y - 1.5f; y += 3.2f) {
        // Bands go on the -z side and the two flanks; the far side, away from views along +z,
        // stays plain.
        b.Pane(at + Vec3{0, y, -size.z / 2 - 0.03f}, {size.x - 1.2f, 1.3f, 0.06f}, {0, 0, -1});
        b.Pane(at + Vec3{size.x / 2 + 0.03f, y, 0}, {0.06f, 1.3f, size.z - 1.2f}, {1, 0, 0});
        b.Pane(at + Vec3{-size.x / 2 - 0.03f, y, 0}, {0.06f, 1.3f, size.z - 1.2f}, {-1, 0, 0});
    }
    b.Paint({0.6f, 0.6f, 0.62f, 1});
    b.Box(at + Vec3{0, size.y + 0.4f, 0}, {size.x + 0.4f, 0.8f, size.z + 0.4f});
}

void Fence(MeshBuilder& b, float x) {
    // Below every camera: nothing sees under it.
    b.OpenBottom(true);
    b.Paint({0.92f, 0.9f, 0.85f, 1});
    // Starting half a step in keeps the posts evenly spaced from one stretch to the next.
    for (float z = 2.5f; z < kLength; z += 5) b.Box({x, 0.9f, z}, {0.25f, 1.8f, 0.25f});
    b.Box({x, 1.4f, kLength / 2}, {0.12f, 0.22f, kLength});
    b.Box({x, 0.7f, kLength / 2}, {0.12f, 0.22f, kLength});
    b.OpenBottom(false);
}

void Lamp(MeshBuilder& b, Vec3 at, bool right) {
    b.Paint(kDarkSteel);
    b.Box(at + Vec3{0, 3.5f, 0}, {0.3f, 7, 0.3f});
    // A lamp on the right reaches toward -x and one on the left toward +x, so both arms hang
    // toward the track.
    b.Box(at + Vec3{right ? -0.9f : 0.9f, 7.0f, 0}, {1.8f, 0.2f, 0.25f});
    b.Paint(kLamp);
    b.Box(at + Vec3{right ? -1.6f : 1.6f, 6.8f, 0}, {0.6f, 0.25f, 0.5f});
}

void Fields(MeshBuilder& b, Color a, Color c) {
    // Ground beyond the platform reaches past the fog; no view sees under it.
    b.OpenBottom(true);
    for (int side = -1; side <= 1; side += 2) {
        const float s = static_cast<float>(side);
        b.Paint(a);
        // Covers x 20 to 48, starting where the platform's verge ends. Its top is 0.05 below the
        // verge, and the outer field lies another 0.05 lower.
        b.Box({s * 34, -0.55f, kLength / 2}, {28, 1, kLength});
        b.Paint(c);
        b.Box({s * 108, -0.6f, kLength / 2}, {120, 1, kLength});
    }
    b.OpenBottom(false);
}

void Hills(MeshBuilder& b, int salt, Color c) {
    b.Paint(c);
    for (int i = 0; i < 3; ++i) {
        for (int side = -1; side <= 1; side += 2) {
            // One hill per third of the length, moved along by up to 20. The side is part of the
            // salt, so the two rows differ.
            float z = 25 + 50 * static_cast<float>(i) + 20 * Hash(i, salt + side);
            float r = 18 + 14 * Hash(i + 7, salt);
            // The centre lies below the ground, so a low dome shows. Size and distance use no side
            // and match across the track.
            b.Sphere({static_cast<float>(side) * (85 + 20 * Hash(i, salt + 3)), -2, z},
                     {r * 1.4f, r * 0.6f, r}, 5, 10);
        }
    }
}

// Builds one stretch of surroundings. k picks the kind, with anything but 1 to 3 giving the
// station yard, and also salts Hash, so kinds differ in their sizes and offsets too.
std::shared_ptr<eng::Mesh> Scenery(int k) {
    MeshBuilder b;
    const Color pine{0.2f, 0.5f, 0.28f, 1}, leafy{0.36f, 0.62f, 0.26f, 1},
        grass{0.45f, 0.7f, 0.32f, 1}, far{0.52f, 0.74f, 0.4f, 1};
    Fields(b, grass, far);
    Fence(b, -20.3f);
    Fence(b, 20.3f);
    // The lamps stand 75 apart, half the length, so the spacing holds from one stretch to the
    // next.
    for (float z : {12.5f, 87.5f}) {
        Lamp(b, {-14.2f, 0, z}, false);
        Lamp(b, {14.2f, 0, z}, true);
    }
    const Color walls[] = {{0.98f, 0.85f, 0.62f, 1},
                           {0.85f, 0.93f, 1.0f, 1},
                           {1.0f, 0.75f, 0.7f, 1},
                           {0.95f, 0.95f, 0.85f, 1},
                           {0.78f, 0.9f, 0.75f, 1}};
    const Color roofs[] = {{0.8f, 0.3f, 0.22f, 1}, {0.3f, 0.4f, 0.62f, 1}, {0.45f, 0.3f, 0.25f, 1}};
    for (int side = -1; side <= 1; side += 2) {
        const float s = static_cast<float>(side);
        const bool right = side < 0;  // faces the track
        for (int i = 0; i < 10; ++i) {
            // Ten places 15 apart, from 7.5 to 142.5.
            const float z = 7.5f + 15 * static_cast<float>(i);
            // From 0 to 1; it varies both size and distance from the track. The sides get
            // different numbers at one i, such as 5 and 7 at i = 3.
            const float h = Hash(i * 2 + side, k);
            switch (k) {
                case 1:  // houses and gardens
                    // Houses and round trees take turns. The + 3 in the roof index keeps it from
                    // going negative: i = 0 on the left gives (0 - 1 + 3) % 3 = 2.
                    if (i % 2 == 0)
                        House(b, {s * (29 + 4 * h), 0, z}, {8 + 3 * h, 5 + 2 * h, 10},
                              walls[(i + k + side + 5) % 5], roofs[(i / 2 + side + 3) % 3], right);
                    else
                        RoundTree(b, {s * (25 + 6 * h), 0, z}, 1.1f + 0.4f * h, leafy);
                    Tree(b, {s * (46 + 8 * h), 0, z + 4}, 1.6f, pine);
                    break;
                case 2:  // woods
                    Tree(b, {s * (24 + 3 * h), 0, z}, 1.2f + 0.5f * h, pine);
                    RoundTree(b, {s * (31 + 5 * h), 0, z + 6}, 1.3f + 0.4f * h, leafy);
                    Tree(b, {s * (40 + 6 * h), 0, z + 3}, 1.8f + 0.5f * h, pine);
                    break;
                case 3:  // town blocks
                    // Heights run from 12 to 34.
                    Tower(b, {s * (32 + 3 * h), 0, z}, {10, 12 + 22 * h, 11},
                          walls[(i + side + 5) % 5]);
                    if (i % 3 == 0) RoundTree(b, {s * 24, 0, z + 5}, 1.0f, leafy);
                    break;
                default:  // a station yard with sheds
                    if (i % 3 == 0) {
                        b.Paint({0.75f, 0.72f, 0.68f, 1});
                        b.Box({s * 33, 4, z + 7}, {12, 8, 28});
                        b.Paint({0.55f, 0.3f, 0.25f, 1});
                        // The roof's base is at 9.2 - 1.2 = 8, the top of the shed's walls.
                        b.Prism({s * 33, 9.2f, z + 7}, {13, 2.4f, 29});
                    } else if (i % 3 == 1) {
                        // Here i is 1, 4 or 7, so the colours alternate: blue, orange, blue.
                        b.Paint(i % 2 ? Color{0.2f, 0.45f, 0.75f, 1} : Color{0.85f, 0.5f, 0.2f, 1});
                        b.Box({s * (26 + 2 * h), 1.5f, z}, {3, 3, 8});
                        // The second box rests on the first and is shifted by 1 along z, so the
                        // stack looks uneven.
                        b.Box({s * (26 + 2 * h), 4.5f, z + 1}, {3, 3, 8});
                    }
                    RoundTree(b, {s * (45 + 5 * h), 0, z + 2}, 1.5f, leafy);
                    break;
            }
        }
    }
    // Added last and for all kinds, so each has a horizon behind it.
    Hills(b, k, {0.48f, 0.7f, 0.42f, 1});
    return b.Build("scenery" + std::to_string(k));
}

}  // namespace

void RegisterTrackMeshes() {
    Register(MeshId::train, Train);
    Register(MeshId::slantTrain, SlantTrain);
    Register(MeshId::SmallBarigade, SmallBarigade);
    Register(MeshId::LargeBarigade, LargeBarigade);
    Register(MeshId::car, Car);
    Register(MeshId::coin, Coin);
    // Scaling is done on the mesh that the call has just built, so no other user of it is
    // affected.
    Register(MeshId::doubleCoin, [] { return Bigger(DoubleCoin()); });
    Register(MeshId::magnet, [] { return Bigger(Magnet()); });
    Register(MeshId::jetPack, [] { return Bigger(JetPack()); });
    // The question mark tile stands for a letter that is not told.
    Register(MeshId::alphabet, [] { return Bigger(LetterTile('?', "alphabet")); });
    // One tile per letter, for a look that shows which letter it is.
    for (char c = 'A'; c <= 'Z'; ++c) {
        const MeshId id = LetterMeshId(c);
        // c and id are captured by value, so the function does not depend on the loop's variables
        // when it is called.
        Register(id, [c, id] { return Bigger(LetterTile(c, std::string(Name(id)))); });
    }
    Register(MeshId::platform, Platform);
    // Here too k is copied into the function. Number 4 takes the default branch of Scenery.
    for (int k = 1; k <= 4; ++k) Register(SceneryId(k), [k] { return Scenery(k); });
}

}  // namespace scene::art
