/*
 * Builds the character, unicorn and stage meshes and assembles the character ones into jointed
 * models. RegisterCharacterMeshes only hands over factories; DressCharacter refers to meshes by id
 * and never runs a factory itself. It turns a ModelKind into a Kind recipe, picks a material, and
 * has Humanoid or SeatRider hang one mesh on each joint before the moving joints go to ModelPose.
 * Meshes and rigs agree only through plain numbers: a body part is modelled around its own joint
 * at the origin, so a changed joint offset needs matching geometry, and the reverse. Faces look
 * along +z, with y up.
 */
#include "scene/art/Characters.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>

#include "engine/animation/Animation.h"
#include "engine/render/RenderData.h"
#include "engine/render/Resources.h"
#include "game/runner/SetShaderOffsets.h"
#include "scene/art/ArtIds.h"
#include "scene/art/MeshBuilder.h"
#include "scene/art/Palette.h"
#include "scene/art/Pose.h"

namespace scene::art {

using eng::Color;
using eng::GameObject;
using eng::Vec3;

namespace {

// Girl parts take their colours from the outfit picture: white vertices,
// fully tinted, with texture coordinates in the outfit's cells.
void Part(MeshBuilder& b, Cell c) {
    // Paint and Uv set the builder's current state, which holds for every shape added after them.
    // A new colour therefore needs its Part call before the shapes, not after.
    b.Paint({1, 1, 1, 1}, 1);
    b.Uv(CellUv(c));
}

// Chaser and unicorn parts carry their own colours.
void Own(MeshBuilder& b, Color c) {
    // Tint 0, against 1 in Part, keeps the vertex colour out of the material's tinting. The
    // texture cell is left as it was, so Own suits meshes that don't draw on the outfit picture.
    b.Paint(c, 0);
}

std::shared_ptr<eng::Mesh> GirlPelvis() {
    MeshBuilder b;
    Part(b, Cell::Bottoms);
    b.Frustum({0, -0.18f, 0}, {0.78f, 0.5f, 0.52f}, -0.12f, -0.1f);
    Part(b, Cell::Belt);
    b.Box({0, 0.08f, 0}, {0.74f, 0.1f, 0.5f});
    return b.Build("girl_pelvis");
}

// The upper body that the running and the flying girl share. It adds to the caller's builder
// instead of building a mesh, so FlightTorso can put the jetpack into the same mesh. The shoulder
// balls at x = ±0.44, y = 0.9 cover the joints that Humanoid sets at ±0.5, 0.9.
void Torso(MeshBuilder& b) {
    Part(b, Cell::Top);
    b.Frustum({0, 0.5f, 0}, {0.72f, 1.0f, 0.46f}, -0.22f, -0.1f);
    b.Sphere({-0.44f, 0.9f, 0}, {0.2f, 0.2f, 0.2f}, 6, 8);
    b.Sphere({0.44f, 0.9f, 0}, {0.2f, 0.2f, 0.2f}, 6, 8);
    Part(b, Cell::TopStripe);
    b.Box({0, 0.55f, 0}, {0.84f, 0.14f, 0.52f});
    Part(b, Cell::Skin);
    b.Cylinder({0, 0.95f, 0}, 0.15f, 0.14f, 0.18f, 8);
}

std::shared_ptr<eng::Mesh> GirlTorso() {
    MeshBuilder b;
    Torso(b);
    return b.Build("girl_torso");
}

std::shared_ptr<eng::Mesh> FlightTorso() {
    MeshBuilder b;
    Torso(b);
    // The jetpack: twin tanks with nozzles on the back, straps in front.
    Part(b, Cell::PackBody);
    // The tanks' x = ±0.2 and z = -0.48 are repeated by the nozzles below, by Flame's own x values
    // and by the offset of the Flame bone. Move one and the others have to follow.
    for (float x : {-0.2f, 0.2f}) {
        b.Cylinder({x, 0.2f, -0.48f}, 0.19f, 0.19f, 0.75f, 10);
        b.Sphere({x, 0.95f, -0.48f}, {0.19f, 0.16f, 0.19f}, 6, 10);
    }
    Part(b, Cell::PackMetal);
    for (float x : {-0.2f, 0.2f}) b.Cylinder({x, 0.02f, -0.48f}, 0.1f, 0.16f, 0.2f, 10);
    b.Box({0, 0.6f, -0.33f}, {0.5f, 0.5f, 0.1f});
    Part(b, Cell::Belt);
    for (float x : {-0.22f, 0.22f}) b.Box({x, 0.6f, 0.24f}, {0.1f, 0.8f, 0.04f});
    return b.Build("flight_torso");
}

// The jet flames are a mesh of their own because the pose gets them as a separate joint. Each
// hangs from y = 0, at the nozzle, and narrows from radius 0.17 to 0.02 at y = -1.1; the white
// core inside is half as long.
std::shared_ptr<eng::Mesh> Flame() {
    MeshBuilder b;
    Part(b, Cell::Flame);
    for (float x : {-0.2f, 0.2f}) b.Cylinder({x, -1.1f, 0}, 0.02f, 0.17f, 1.1f, 8);
    Part(b, Cell::White);
    for (float x : {-0.2f, 0.2f}) b.Cylinder({x, -0.55f, 0}, 0.02f, 0.09f, 0.56f, 6);
    return b.Build("flame");
}

// Everything the two girls' heads have in common; GirlHead and Girl2Head add only the hairstyle.
// The origin is the neck joint, and the skull reaches a little below it (0.5 - 0.58 = -0.08), so
// no gap opens at the neck when the head turns.
void Face(MeshBuilder& b) {
    Part(b, Cell::Skin);
    b.Sphere({0, 0.5f, 0}, {0.56f, 0.58f, 0.54f}, 10, 14);
    b.Sphere({-0.55f, 0.48f, 0}, {0.09f, 0.13f, 0.08f}, 4, 6);
    b.Sphere({0.55f, 0.48f, 0}, {0.09f, 0.13f, 0.08f}, 4, 6);
    Part(b, Cell::Dark);
    b.Sphere({-0.2f, 0.5f, 0.49f}, {0.08f, 0.11f, 0.05f}, 4, 6);
    b.Sphere({0.2f, 0.5f, 0.49f}, {0.08f, 0.11f, 0.05f}, 4, 6);
    Part(b, Cell::Cheek);
    b.Sphere({-0.3f, 0.33f, 0.44f}, {0.08f, 0.05f, 0.04f}, 3, 6);
    b.Sphere({0.3f, 0.33f, 0.44f}, {0.08f, 0.05f, 0.04f}, 3, 6);
    Part(b, Cell::Hair);
    // Hair covers the back and top; the fringe sits over the forehead.
    b.Sphere({0, 0.58f, -0.1f}, {0.61f, 0.62f, 0.58f}, 10, 14);
    // The hair ball is larger than the skull but set back by 0.1: its front ends at z = 0.48,
    // behind the face at 0.54, while its back and top stand clear of the skin. Enlarging it or
    // moving it forward would bury the face.
    b.Frustum({0, 0.86f, 0.34f}, {0.9f, 0.22f, 0.3f}, 0.1f, 0.2f);
}

// The ribbon sits at the back of the head close to (0, 0.82, -0.5), where Humanoid attaches the
// ponytail, and hides that joint.
std::shared_ptr<eng::Mesh> GirlHead() {
    MeshBuilder b;
    Face(b);
    Part(b, Cell::Ribbon);
    b.Sphere({-0.16f, 0.86f, -0.55f}, {0.14f, 0.12f, 0.08f}, 5, 8);
    b.Sphere({0.16f, 0.86f, -0.55f}, {0.14f, 0.12f, 0.08f}, 5, 8);
    return b.Build("girl_head");
}

// The two buns are part of the head mesh and can't swing, which is why KindFor clears the tail
// joint wherever it uses this head.
std::shared_ptr<eng::Mesh> Girl2Head() {
    MeshBuilder b;
    Face(b);
    Part(b, Cell::Hair);
    b.Sphere({-0.42f, 1.05f, -0.1f}, {0.26f, 0.26f, 0.26f}, 8, 10);
    b.Sphere({0.42f, 1.05f, -0.1f}, {0.26f, 0.26f, 0.26f}, 8, 10);
    Part(b, Cell::Ribbon);
    b.Box({-0.36f, 0.88f, -0.1f}, {0.2f, 0.08f, 0.2f});
    b.Box({0.36f, 0.88f, -0.1f}, {0.2f, 0.08f, 0.2f});
    return b.Build("girl2_head");
}

// Three overlapping balls that hang down and slightly back from the origin, so that a turn of the
// joint swings the whole tail from its root.
std::shared_ptr<eng::Mesh> Ponytail() {
    MeshBuilder b;
    Part(b, Cell::Hair);
    b.Sphere({0, -0.12f, -0.08f}, {0.24f, 0.26f, 0.22f}, 6, 8);
    b.Sphere({0, -0.42f, -0.12f}, {0.2f, 0.24f, 0.18f}, 6, 8);
    b.Sphere({0, -0.7f, -0.14f}, {0.14f, 0.2f, 0.13f}, 6, 8);
    return b.Build("girl_pony");
}

// The upper arm runs from the shoulder at the origin down to y = -0.62, exactly where Humanoid
// puts the elbow. Sleeve and skin overlap slightly (-0.3 against -0.28) so that no seam shows.
std::shared_ptr<eng::Mesh> GirlArm() {
    MeshBuilder b;
    Part(b, Cell::Top);
    b.Cylinder({0, -0.3f, 0}, 0.15f, 0.17f, 0.32f, 8);
    Part(b, Cell::Skin);
    b.Cylinder({0, -0.62f, 0}, 0.12f, 0.14f, 0.34f, 8);
    return b.Build("girl_arm");
}

std::shared_ptr<eng::Mesh> GirlForearm() {
    MeshBuilder b;
    Part(b, Cell::Skin);
    b.Cylinder({0, -0.5f, 0}, 0.1f, 0.12f, 0.5f, 8);
    b.Sphere({0, -0.58f, 0}, {0.14f, 0.15f, 0.14f}, 5, 8);
    Part(b, Cell::Ribbon);
    b.Cylinder({0, -0.42f, 0}, 0.125f, 0.125f, 0.07f, 8);  // wristband
    return b.Build("girl_forearm");
}

// The lower end at y = -0.82 is the knee offset in Humanoid; a longer thigh needs both numbers
// changed, and the pelvis height as well.
std::shared_ptr<eng::Mesh> GirlThigh() {
    MeshBuilder b;
    Part(b, Cell::Bottoms);
    b.Cylinder({0, -0.32f, 0}, 0.2f, 0.22f, 0.34f, 8);
    Part(b, Cell::Legs);
    b.Cylinder({0, -0.82f, 0}, 0.14f, 0.18f, 0.52f, 8);
    return b.Build("girl_thigh");
}

// The sole's centre at y = -0.83 decides how high the pelvis must stand; see the sum in
// DressCharacter.
std::shared_ptr<eng::Mesh> GirlShin() {
    MeshBuilder b;
    Part(b, Cell::Legs);
    b.Cylinder({0, -0.5f, 0}, 0.12f, 0.14f, 0.5f, 8);
    Part(b, Cell::White);
    b.Cylinder({0, -0.66f, 0}, 0.13f, 0.13f, 0.17f, 8);  // socks
    Part(b, Cell::Shoes);
    b.Box({0, -0.74f, 0.08f}, {0.3f, 0.2f, 0.52f});
    Part(b, Cell::Soles);
    b.Box({0, -0.83f, 0.08f}, {0.32f, 0.05f, 0.54f});
    return b.Build("girl_shin");
}

// ---------------------------------------------------------------- the chaser

const Color kUniform{0.16f, 0.22f, 0.42f, 1}, kUniformDark{0.1f, 0.13f, 0.25f, 1},
    kChaserSkin{0.93f, 0.72f, 0.58f, 1}, kBadge{1.0f, 0.8f, 0.2f, 1}, kBoots{0.08f, 0.08f, 0.1f, 1},
    kMoustache{0.3f, 0.18f, 0.1f, 1};

std::shared_ptr<eng::Mesh> ChaserPelvis() {
    MeshBuilder b;
    Own(b, kUniformDark);
    b.Frustum({0, -0.15f, 0}, {0.95f, 0.5f, 0.7f}, 0.05f, 0);
    Own(b, kBoots);
    b.Box({0, 0.1f, 0}, {1.0f, 0.12f, 0.74f});
    Own(b, kBadge);
    b.Box({0, 0.1f, 0.37f}, {0.2f, 0.1f, 0.04f});
    return b.Build("chaser_pelvis");
}

// The neck ends at y = 1.02, a little above the head joint that Humanoid sets at 0.98 for this
// rig, so head and body overlap.
std::shared_ptr<eng::Mesh> ChaserTorso() {
    MeshBuilder b;
    Own(b, kUniform);
    b.Sphere({0, 0.45f, 0.05f}, {0.6f, 0.55f, 0.5f}, 8, 12);  // belly
    b.Frustum({0, 0.55f, 0}, {1.05f, 0.8f, 0.6f}, 0.1f, 0.1f);
    Own(b, kBadge);
    b.Box({-0.25f, 0.75f, 0.31f}, {0.14f, 0.16f, 0.04f});
    Own(b, kUniformDark);
    b.Box({0, 0.55f, 0.3f}, {0.06f, 0.8f, 0.04f});
    Own(b, kChaserSkin);
    b.Cylinder({0, 0.9f, 0}, 0.18f, 0.18f, 0.12f, 8);
    return b.Build("chaser_torso");
}

std::shared_ptr<eng::Mesh> ChaserHead() {
    MeshBuilder b;
    Own(b, kChaserSkin);
    b.Sphere({0, 0.4f, 0}, {0.46f, 0.46f, 0.44f}, 8, 12);
    b.Sphere({0, 0.36f, 0.44f}, {0.1f, 0.1f, 0.08f}, 4, 6);  // nose
    Own(b, kMoustache);
    b.Box({0, 0.24f, 0.4f}, {0.36f, 0.08f, 0.08f});
    Own(b, kBoots);
    b.Sphere({-0.16f, 0.5f, 0.4f}, {0.05f, 0.06f, 0.04f}, 3, 6);
    b.Sphere({0.16f, 0.5f, 0.4f}, {0.05f, 0.06f, 0.04f}, 3, 6);
    Own(b, kUniform);
    b.Cylinder({0, 0.66f, 0}, 0.5f, 0.46f, 0.3f, 12);  // cap
    Own(b, kUniformDark);
    b.Box({0, 0.68f, 0.42f}, {0.62f, 0.05f, 0.32f});  // peak
    Own(b, kBadge);
    b.Box({0, 0.82f, 0.46f}, {0.14f, 0.12f, 0.04f});
    return b.Build("chaser_head");
}

// Built to the chaser's own measures: the arm ends at y = -0.55, his elbow offset, not at the
// girls' -0.62. The ball around the origin fills the shoulder when the arm swings.
std::shared_ptr<eng::Mesh> ChaserArm() {
    MeshBuilder b;
    Own(b, kUniform);
    b.Cylinder({0, -0.55f, 0}, 0.16f, 0.2f, 0.55f, 8);
    b.Sphere({0, 0, 0}, {0.22f, 0.22f, 0.22f}, 5, 8);
    return b.Build("chaser_arm");
}

std::shared_ptr<eng::Mesh> ChaserForearm() {
    MeshBuilder b;
    Own(b, kUniform);
    b.Cylinder({0, -0.4f, 0}, 0.14f, 0.16f, 0.4f, 8);
    Own(b, kChaserSkin);
    b.Sphere({0, -0.5f, 0}, {0.16f, 0.17f, 0.16f}, 5, 8);
    return b.Build("chaser_forearm");
}

std::shared_ptr<eng::Mesh> ChaserThigh() {
    MeshBuilder b;
    Own(b, kUniformDark);
    b.Cylinder({0, -0.6f, 0}, 0.2f, 0.25f, 0.62f, 8);
    return b.Build("chaser_thigh");
}

std::shared_ptr<eng::Mesh> ChaserShin() {
    MeshBuilder b;
    Own(b, kUniformDark);
    b.Cylinder({0, -0.62f, 0}, 0.17f, 0.2f, 0.62f, 8);
    Own(b, kBoots);
    b.Box({0, -0.71f, 0.1f}, {0.38f, 0.24f, 0.62f});
    return b.Build("chaser_shin");
}

// ---------------------------------------------------------------- the unicorn

const Color kCoat{0.98f, 0.97f, 1.0f, 1}, kHoof{1.0f, 0.78f, 0.25f, 1},
    kRainbow[] = {{1.0f, 0.35f, 0.45f, 1}, {1.0f, 0.7f, 0.25f, 1}, {0.95f, 0.92f, 0.3f, 1},
                  {0.4f, 0.85f, 0.45f, 1}, {0.35f, 0.6f, 1.0f, 1}, {0.7f, 0.45f, 0.95f, 1}};

// Body, neck, head, horn, saddle and tail are one rigid mesh; only the mane and the legs are
// separate, since the pose moves them on their own. The origin is the middle of the trunk, and
// DressCharacter places the mane, the legs and the rider relative to it.
std::shared_ptr<eng::Mesh> UnicornBody() {
    MeshBuilder b;
    Own(b, kCoat);
    b.Sphere({0, 0, 0}, {0.85f, 0.85f, 1.7f}, 10, 14);
    // Neck and head, up and forward.
    b.Place({0, 0.7f, 1.35f}, eng::Quat::Euler(-35, 0, 0));
    b.Cylinder({0, -0.3f, 0}, 0.45f, 0.36f, 1.2f, 10);
    // Place applies to every later shape until Reset. Without this call the head, muzzle and ears,
    // given in body coordinates, would be moved and tilted with the neck.
    b.Reset();
    b.Sphere({0, 1.75f, 2.05f}, {0.42f, 0.42f, 0.7f}, 8, 12);
    b.Sphere({0, 1.65f, 2.6f}, {0.33f, 0.3f, 0.32f}, 6, 10);
    b.Frustum({-0.2f, 2.18f, 1.8f}, {0.14f, 0.3f, 0.12f}, 0.8f, 0.8f);
    b.Frustum({0.2f, 2.18f, 1.8f}, {0.14f, 0.3f, 0.12f}, 0.8f, 0.8f);
    Own(b, kHoof);
    b.Place({0, 2.15f, 2.35f}, eng::Quat::Euler(35, 0, 0));
    b.Cylinder({}, 0.1f, 0.0f, 0.75f, 8, false);  // horn
    b.Reset();
    Own(b, {0.15f, 0.1f, 0.25f, 1});
    b.Sphere({-0.36f, 1.82f, 2.3f}, {0.06f, 0.08f, 0.06f}, 3, 6);
    b.Sphere({0.36f, 1.82f, 2.3f}, {0.06f, 0.08f, 0.06f}, 3, 6);
    // Saddle.
    Own(b, {0.9f, 0.25f, 0.45f, 1});
    b.Box({0, 0.82f, -0.1f}, {1.2f, 0.14f, 1.0f});
    // Rainbow tail.
    for (int i = 0; i < 6; ++i) {
        Own(b, kRainbow[i]);
        float f = static_cast<float>(i);
        // Six balls, one per rainbow colour, step sideways, down and back: the first is at (-0.15,
        // 0.3, -1.75), the last at (0.15, -0.6, -2.35). Each step is shorter than a ball's radius,
        // so they merge into one tail.
        b.Sphere({(f - 2.5f) * 0.06f, 0.3f - f * 0.18f, -1.75f - f * 0.12f}, {0.2f, 0.22f, 0.2f}, 5,
                 8);
    }
    return b.Build("unicorn_body");
}

// Hangs from its first ball at the origin, down and back to (0, -1.0, -0.8). DressCharacter
// attaches it at (0, 1.95, 1.75) on the body, so it follows the line of the neck.
std::shared_ptr<eng::Mesh> UnicornMane() {
    MeshBuilder b;
    for (int i = 0; i < 6; ++i) {
        Own(b, kRainbow[i]);
        float f = static_cast<float>(i);
        b.Sphere({0, -f * 0.2f, -f * 0.16f}, {0.16f, 0.2f, 0.18f}, 5, 8);
    }
    return b.Build("unicorn_mane");
}

// One mesh serves all four legs, so it is symmetric from left to right and has its hip at the
// origin.
std::shared_ptr<eng::Mesh> UnicornLeg() {
    MeshBuilder b;
    Own(b, kCoat);
    b.Cylinder({0, -1.2f, 0}, 0.16f, 0.24f, 1.2f, 8);
    Own(b, kHoof);
    b.Cylinder({0, -1.42f, 0}, 0.2f, 0.18f, 0.24f, 8);
    return b.Build("unicorn_leg");
}

// The stand the character screen shows her on: a dark base, a gold rim and
// a light top.
std::shared_ptr<eng::Mesh> Podium() {
    // The three layers stack without gaps: -0.9 + 0.6 = -0.3, -0.3 + 0.14 = -0.16, and -0.16 +
    // 0.16 = 0. The standing surface is therefore at y = 0, and a figure placed at the podium's
    // origin stands on it.
    MeshBuilder b;
    b.Paint({0.13f, 0.2f, 0.42f, 1});
    b.Cylinder({0, -0.9f, 0}, 1.7f, 2.2f, 0.6f, 32);
    b.Paint({1.0f, 0.78f, 0.18f, 1});
    b.Cylinder({0, -0.3f, 0}, 2.2f, 2.2f, 0.14f, 32);
    b.Paint({0.86f, 0.9f, 1.0f, 1});
    b.Cylinder({0, -0.16f, 0}, 2.05f, 2.05f, 0.16f, 32);
    return b.Build("podium");
}

// Behind the record: rays of two blues around a warm glow, a disc in the
// xy plane facing -z, large enough to fill any window from 25 units.
std::shared_ptr<eng::Mesh> StageRays() {
    MeshBuilder b;
    // The count has to stay even: the two blues alternate by i % 2, and with an odd count the last
    // ray and the first would have the same colour and merge.
    constexpr int kRays = 28;
    constexpr float kTurn = 6.2831853f;
    // Seven radii give six rings of quads. The first is just above zero so that the innermost
    // quads keep four distinct corners.
    const float rings[] = {0.02f, 2.5f, 5.5f, 10, 17, 28, 48};
    const Color glow{1.0f, 0.9f, 0.55f, 1};
    const Color rays[2] = {{0.30f, 0.50f, 1.0f, 1}, {0.18f, 0.30f, 0.72f, 1}};
    constexpr int kRings = static_cast<int>(std::size(rings)) - 1;
    for (int k = 0; k < kRings; ++k) {
        // A warm glow in the middle; around it the rays start pale and
        // deepen outwards.
        const float lift = 0.6f * std::max(0.0f, 1 - static_cast<float>(k - 1) / 3.0f);
        for (int i = 0; i < kRays; ++i) {
            // The lift mixes the ray's blue with white: 0.6 in ring 1, then 0.4, 0.2 and 0 from
            // ring 4 outwards. The lighter blue's red, 0.30, becomes 0.30 + 0.70 × 0.6 = 0.72 in
            // ring 1. Ring 0 ignores the lift and takes the glow colour.
            const Color r = rays[i % 2];
            // Fully tinted: the material's colour is the backdrop's own light.
            b.Paint(k == 0 ? glow
                           : Color{r.r + (1 - r.r) * lift, r.g + (1 - r.g) * lift,
                                   r.b + (1 - r.b) * lift, 1},
                    1);
            const float t0 = kTurn * static_cast<float>(i) / kRays;
            const float t1 = kTurn * static_cast<float>(i + 1) / kRays;
            auto at = [](float radius, float t) {
                return Vec3{radius * std::cos(t), radius * std::sin(t), 0};
            };
            // Inner edge first, then back along the outer edge. This corner order decides which
            // side the disc shows; reversing it would turn the disc away from the camera.
            b.Quad(at(rings[k], t0), at(rings[k], t1), at(rings[k + 1], t1), at(rings[k + 1], t0));
        }
    }
    return b.Build("stage_rays");
}

// Confetti hanging in the air around her: small paper bits of the game's
// colours, both sides painted, kept off the middle where she stands.
std::shared_ptr<eng::Mesh> Confetti() {
    MeshBuilder b;
    const Color colors[] = {{1.0f, 0.78f, 0.18f, 1},  {0.92f, 0.30f, 0.28f, 1},
                            {0.30f, 0.78f, 0.35f, 1}, {1.0f, 0.55f, 0.85f, 1},
                            {0.45f, 0.80f, 1.0f, 1},  {1, 1, 1, 1}};
    // A fixed seed gives the same cloud whenever the mesh is built.
    uint32_t seed = 20261224u;
    auto next = [&seed] {
        // Unsigned arithmetic wraps by definition, which this generator relies on. Only the upper
        // 24 bits are used: a float holds them exactly, so the result is at least 0 and stays
        // below 1.
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    for (int n = 0; n < 120;) {
        const Vec3 p{-9 + 18 * next(), -1.5f + 13 * next(), 0.5f + 8 * next()};
        // A point in the space kept for the figure is dropped without counting it, so the loop
        // still ends with exactly 120 bits. For example, (1, 3) is rejected, while (1, 6) above
        // her and (3, 3) beside her are kept.
        if (std::fabs(p.x) < 2.4f && p.y < 5.2f) continue;
        b.Place(p, eng::Quat::Euler(360 * next(), 360 * next(), 360 * next()));
        b.Paint(colors[n % std::size(colors)]);
        const float w = 0.22f, h = 0.11f;
        b.Quad({-w, -h, 0}, {-w, h, 0}, {w, h, 0}, {w, -h, 0});
        // The same four corners in the opposite order, so the bit shows its colour from behind as
        // well.
        b.Quad({-w, -h, 0}, {w, -h, 0}, {w, h, 0}, {-w, h, 0});
        ++n;
    }
    return b.Build("confetti");
}

// White and fully tinted, so the dark, half-transparent colour comes from the material that Shadow
// makes. The quad has one size here and is scaled for each model there.
std::shared_ptr<eng::Mesh> BlobShadow() {
    MeshBuilder b;
    b.Paint({1, 1, 1, 1}, 1);
    b.GroundQuad({}, 3.2f, 3.6f);
    return b.Build("blob_shadow");
}

// ---------------------------------------------------------------- rigs

struct Kind {
    Rig rig;
    MeshId pelvis;
    MeshId torso;
    MeshId head;
    // Empty when the hair is part of the head mesh, and for the chaser; Humanoid then makes no
    // tail joint.
    std::optional<MeshId> tail;
    MeshId arm;
    MeshId forearm;
    MeshId thigh;
    MeshId shin;
    bool jetpack;
    int outfit;  // -1: the shared character material
};

// Starts from the girl on foot and changes only what differs. The braces fill the fields by
// position, and most of them are MeshIds, so a new or moved field in Kind must be matched here by
// hand: a mix-up between two meshes would still compile.
Kind KindFor(ModelKind kind) {
    Kind girl{Rig::Girl,
              MeshId::girl_pelvis,
              MeshId::girl_torso,
              MeshId::girl_head,
              MeshId::girl_pony,
              MeshId::girl_arm,
              MeshId::girl_forearm,
              MeshId::girl_thigh,
              MeshId::girl_shin,
              false,
              -1};
    // The second girl takes her own head and outfit 3 whether she runs or rides; the riding rig
    // for unicorn2 is added further down. On the flight models the jetpack flag and the flight
    // torso belong together, as the flag only adds the flame.
    if (kind == ModelKind::girl2 || kind == ModelKind::unicorn2) {
        girl.head = MeshId::girl2_head;
        girl.tail = std::nullopt;
        girl.outfit = 3;
    } else if (kind == ModelKind::flight) {
        girl.torso = MeshId::flight_torso;
        girl.jetpack = true;
    } else if (kind == ModelKind::flight2) {
        girl.torso = MeshId::flight_torso;
        girl.head = MeshId::girl2_head;
        girl.tail = std::nullopt;
        girl.jetpack = true;
        girl.outfit = 3;
    } else if (kind == ModelKind::chaser) {
        return {Rig::Chaser,
                MeshId::chaser_pelvis,
                MeshId::chaser_torso,
                MeshId::chaser_head,
                std::nullopt,
                MeshId::chaser_arm,
                MeshId::chaser_forearm,
                MeshId::chaser_thigh,
                MeshId::chaser_shin,
                false,
                -1};
    }
    if (kind == ModelKind::unicorn || kind == ModelKind::unicorn2) girl.rig = Rig::Unicorn;
    return girl;
}

// Makes one joint as a child of `parent`, with `at` in the parent's space. Turning a joint thus
// carries everything below it along. Without a mesh it is a bare joint that draws nothing.
GameObject& Bone(eng::World& w, GameObject& parent, const char* name, Vec3 at,
                 std::optional<MeshId> mesh, const std::shared_ptr<eng::Material>& material) {
    GameObject& o = w.CreateObject(name, &parent);
    o.transform().SetLocalPosition(at);
    if (mesh) {
        auto* r = o.AddComponent<eng::MeshRenderer>();
        r->mesh = MeshOf(*mesh);
        r->sharedMaterial = material;
    }
    return o;
}

// The material that characters 0 to 2 share: its picture is the outfit.
std::shared_ptr<eng::Material>& SharedCharacterMaterial() {
    // Returned by reference because DressCharacter fills it on first use; until then it is null.
    static std::shared_ptr<eng::Material> m;
    return m;
}

std::shared_ptr<eng::Material> OutfitMaterial(int outfit, const std::string& name) {
    auto m = std::make_shared<eng::Material>();
    m->name = name;
    m->mainTexture = Picture(OutfitId(outfit));
    return m;
}

// The joints of one figure, as Humanoid hands them to its caller. Tail and flame are null for
// kinds that have none; the others are always set.
struct Limbs {
    GameObject *pelvis, *spine, *head, *tail, *armL, *armR, *elbowL, *elbowR, *legL, *legR, *kneeL,
        *kneeR, *flame;
};

// Builds the joint tree for the girls and the chaser alike: the legs hang from the pelvis, while
// head, arms and flame hang from the spine, so bending the spine moves the upper body and leaves
// the legs alone. The offsets repeat the measures of the meshes, with a separate set for the
// chaser's stockier build.
Limbs Humanoid(eng::World& w, GameObject& root, const Kind& k,
               const std::shared_ptr<eng::Material>& mat, float pelvisHeight) {
    const bool chaser = k.rig == Rig::Chaser;
    Limbs l{};
    l.pelvis = &Bone(w, root, "Pelvis", {0, pelvisHeight, 0}, k.pelvis, mat);
    l.spine = &Bone(w, *l.pelvis, "Spine", {0, 0.05f, 0}, k.torso, mat);
    l.head = &Bone(w, *l.spine, "Head", {0, chaser ? 0.98f : 1.05f, 0}, k.head, mat);
    l.tail = k.tail ? &Bone(w, *l.head, "Ponytail", {0, 0.82f, -0.5f}, k.tail, mat) : nullptr;
    const float sx = chaser ? 0.66f : 0.5f, sy = chaser ? 0.8f : 0.9f;
    const float elbow = chaser ? -0.55f : -0.62f;
    l.armL = &Bone(w, *l.spine, "ShoulderL", {-sx, sy, 0}, k.arm, mat);
    l.armR = &Bone(w, *l.spine, "ShoulderR", {sx, sy, 0}, k.arm, mat);
    l.elbowL = &Bone(w, *l.armL, "ElbowL", {0, elbow, 0}, k.forearm, mat);
    l.elbowR = &Bone(w, *l.armR, "ElbowR", {0, elbow, 0}, k.forearm, mat);
    const float hx = chaser ? 0.27f : 0.22f, knee = chaser ? -0.62f : -0.82f;
    l.legL = &Bone(w, *l.pelvis, "HipL", {-hx, -0.1f, 0}, k.thigh, mat);
    l.legR = &Bone(w, *l.pelvis, "HipR", {hx, -0.1f, 0}, k.thigh, mat);
    l.kneeL = &Bone(w, *l.legL, "KneeL", {0, knee, 0}, k.shin, mat);
    l.kneeR = &Bone(w, *l.legR, "KneeR", {0, knee, 0}, k.shin, mat);
    l.flame =
        k.jetpack ? &Bone(w, *l.spine, "Flame", {0, 0.02f, -0.48f}, MeshId::flame, mat) : nullptr;
    return l;
}

// Attached to the root rather than the pelvis, so moving or tilting the body joints leaves the
// shadow flat and in place. All models share the one material, and the size stretches only the
// ground axes.
GameObject& Shadow(eng::World& w, GameObject& root, float size) {
    static std::shared_ptr<eng::Material> mat;
    if (!mat) {
        mat = std::make_shared<eng::Material>();
        mat->name = "blob_shadow";
        mat->color = {0.05f, 0.05f, 0.12f, 0.5f};
        mat->mainTexture = Picture(PictureId::blob);
    }
    GameObject& s = Bone(w, root, "Shadow", {0, 0.36f, 0}, MeshId::blob_shadow, mat);
    s.transform().SetLocalScale({size, 1, size});
    return s;
}

// Builds a second, complete figure on the unicorn's body and gives it one fixed sitting pose. Its
// joints are not handed to ModelPose, so the rider simply moves with the body.
void SeatRider(eng::World& w, GameObject& body, const Kind& k,
               const std::shared_ptr<eng::Material>& mat) {
    // The rider sits in the saddle, leaning forward, holding on.
    GameObject& seat = w.CreateObject("Rider", &body);
    seat.transform().SetLocalPosition({0, 1.05f, -0.15f});
    Kind girl = k;
    girl.rig = Rig::Girl;
    // Pelvis height 0 puts the hips right at the seat, which already sits above the saddle.
    Limbs l = Humanoid(w, seat, girl, mat, 0);
    l.spine->transform().SetLocalRotation(eng::Quat::Euler(18, 0, 0));
    l.armL->transform().SetLocalRotation(eng::Quat::Euler(-60, 0, -10));
    l.armR->transform().SetLocalRotation(eng::Quat::Euler(-60, 0, 10));
    l.elbowL->transform().SetLocalRotation(eng::Quat::Euler(-30, 0, 0));
    l.elbowR->transform().SetLocalRotation(eng::Quat::Euler(-30, 0, 0));
    // The thighs swing forward by 80 degrees and spread 35 to either side of the trunk. The knees
    // then bend back by 85, which nearly cancels the swing, so the shins hang down. Left and right
    // differ only in the sign of the last angle.
    l.legL->transform().SetLocalRotation(eng::Quat::Euler(-80, 0, -35));
    l.legR->transform().SetLocalRotation(eng::Quat::Euler(-80, 0, 35));
    l.kneeL->transform().SetLocalRotation(eng::Quat::Euler(85, 0, 0));
    l.kneeR->transform().SetLocalRotation(eng::Quat::Euler(85, 0, 0));
    if (l.tail) l.tail->transform().SetLocalRotation(eng::Quat::Euler(40, 0, 0));
}

}  // namespace

void RegisterCharacterMeshes() {
    const std::pair<MeshId, std::shared_ptr<eng::Mesh> (*)()> meshes[] = {
        {MeshId::girl_pelvis, GirlPelvis},
        {MeshId::girl_torso, GirlTorso},
        {MeshId::flight_torso, FlightTorso},
        {MeshId::flame, Flame},
        {MeshId::girl_head, GirlHead},
        {MeshId::girl2_head, Girl2Head},
        {MeshId::girl_pony, Ponytail},
        {MeshId::girl_arm, GirlArm},
        {MeshId::girl_forearm, GirlForearm},
        {MeshId::girl_thigh, GirlThigh},
        {MeshId::girl_shin, GirlShin},
        {MeshId::chaser_pelvis, ChaserPelvis},
        {MeshId::chaser_torso, ChaserTorso},
        {MeshId::chaser_head, ChaserHead},
        {MeshId::chaser_arm, ChaserArm},
        {MeshId::chaser_forearm, ChaserForearm},
        {MeshId::chaser_thigh, ChaserThigh},
        {MeshId::chaser_shin, ChaserShin},
        {MeshId::unicorn_body, UnicornBody},
        {MeshId::unicorn_mane, UnicornMane},
        {MeshId::unicorn_leg, UnicornLeg},
        {MeshId::blob_shadow, BlobShadow},
        {MeshId::podium, Podium},
        {MeshId::stage_rays, StageRays},
        {MeshId::confetti, Confetti},
    };
    for (auto& [id, make] : meshes) Register(id, make);
    // The index is captured by value because the factory runs long after this loop has ended.
    for (int i = 0; i < 4; ++i) Register(OutfitId(i), [i] { return MakeOutfitTexture(i); });
    Register(PictureId::blob, [] { return MakeBlobTexture(); });
}

// Expects a model that hasn't been dressed yet: each call adds another pose component, shadow and
// set of joints. The order matters, as the material must be settled before the first joint that
// uses it is made.
void DressCharacter(eng::World& w, GameObject& model, ModelKind kind) {
    const Kind k = KindFor(kind);
    auto* placeholder = model.GetComponent<eng::MeshRenderer>();
    if (!placeholder) placeholder = model.AddComponent<eng::MeshRenderer>();
    // Switched off but kept, because its material slot is still read and written below.
    placeholder->SetEnabled(false);

    // Characters 0 to 2 share one material (the outfit swaps its picture);
    // the second model and the chaser have their own.
    std::shared_ptr<eng::Material> mat;
    if (k.rig == Rig::Chaser) {
        // A material already set on the model wins, so the scene can supply its own; a new one is
        // made only when there is none.
        mat = placeholder->sharedMaterial ? placeholder->sharedMaterial
                                          : std::make_shared<eng::Material>();
    } else if (k.outfit >= 0) {
        mat = placeholder->sharedMaterial ? placeholder->sharedMaterial
                                          : OutfitMaterial(k.outfit, std::string(Name(kind)));
        // A supplied material without a picture gets the outfit's; one that has a picture keeps
        // it.
        if (!mat->mainTexture) mat->mainTexture = Picture(OutfitId(k.outfit));
    } else {
        auto& shared = SharedCharacterMaterial();
        // One material for the process: the menu's outfit choice shows on the
        // runner too, and the flight model shares it.
        if (!shared) shared = OutfitMaterial(0, "character");
        mat = shared;
        // Unlike the branches above, this replaces whatever material the model had. Every model of
        // this group must hold the same object, or a change of outfit would miss it.
        placeholder->sharedMaterial = mat;
    }

    // The characters' materials bend with the curved world like the track's,
    // so they stand on it wherever it curves.
    if (!model.GetComponent<SetShaderOffsets>()) model.AddComponent<SetShaderOffsets>();

    auto* pose = model.AddComponent<ModelPose>();
    pose->rig = k.rig;
    pose->shadow =
        Shadow(w, model, k.rig == Rig::Unicorn ? 1.6f : (k.rig == Rig::Chaser ? 1.2f : 1.0f));

    // For the unicorn, the pose's pelvis is the animal's body and its tail is the mane. The joints
    // that only a human figure has are not assigned, and the early return skips the code that
    // would do so.
    if (k.rig == Rig::Unicorn) {
        auto coat = std::make_shared<eng::Material>();
        coat->name = "unicorn";
        GameObject& body = Bone(w, model, "Body", {0, 2.3f, 0}, MeshId::unicorn_body, coat);
        pose->pelvis = body;
        // Has to equal the y offset given to the body above, just as the human rigs record the
        // height their pelvis was placed at.
        pose->pelvisHeight = 2.3f;
        pose->tail = Bone(w, body, "Mane", {0, 1.95f, 1.75f}, MeshId::unicorn_mane, coat);
        // Front pair first, then the rear pair, left before right in each: hooves 0 and 1 are in
        // front, 2 and 3 behind.
        const Vec3 legs[] = {{-0.45f, -0.3f, 1.0f},
                             {0.45f, -0.3f, 1.0f},
                             {-0.45f, -0.3f, -1.0f},
                             {0.45f, -0.3f, -1.0f}};
        for (size_t i = 0; i < 4; ++i)
            pose->hooves[i] = Bone(w, body, "Leg", legs[i], MeshId::unicorn_leg, coat);
        SeatRider(w, body, k, mat);
        return;
    }

    // The chaser runs between the camera and the girl: kept small enough
    // not to hide her.
    const float chaserScale = 0.8f;
    // The height is what the straight leg needs to reach the ground. For the girls, hip 0.1 + knee
    // 0.82 + sole 0.83 = 1.75; for the chaser, 0.1 + 0.62 + 0.83 = 1.55. The scale set on his
    // pelvis shrinks the joints below it but not its own position, so his height is multiplied by
    // hand: 1.55 × 0.8 = 1.24.
    const float pelvisHeight = k.rig == Rig::Chaser ? 1.55f * chaserScale : 1.75f;
    Limbs l = Humanoid(w, model, k, mat, pelvisHeight);
    if (k.rig == Rig::Chaser)
        l.pelvis->transform().SetLocalScale({chaserScale, chaserScale, chaserScale});
    pose->pelvisHeight = pelvisHeight;
    pose->pelvis = l.pelvis;
    pose->spine = l.spine;
    pose->head = l.head;
    // Null for kinds without a ponytail, as is the flame below for kinds without a jetpack.
    pose->tail = l.tail;
    pose->armL = l.armL;
    pose->armR = l.armR;
    pose->elbowL = l.elbowL;
    pose->elbowR = l.elbowR;
    pose->legL = l.legL;
    pose->legR = l.legR;
    pose->kneeL = l.kneeL;
    pose->kneeR = l.kneeR;
    pose->flame = l.flame;
}

}  // namespace scene::art
