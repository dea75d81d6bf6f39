/*
 * Turns the playing clip's name and time into joint rotations, with poses worked out from sines
 * and short keyframe lists. Each LateUpdate advances the clock, asks Sample for a target pose,
 * eases the shown pose towards it and hands the result to Apply, which writes the joint
 * transforms. Sample has to run before the blend advances, because it restarts the blend when the
 * clip changes. The pose functions keep no state; what carries over between frames lives in
 * ModelPose: the last clip, the pose a blend started from, the pose on show and the clock.
 */
#include "scene/art/Pose.h"

#include <cmath>
#include <initializer_list>

#include "engine/animation/Animation.h"
#include "engine/core/World.h"

namespace scene::art {

ENG_DEFINE_COMPONENT(ModelPose) {}

namespace {

// Radians in a full turn, so a phase from 0 to 1 runs the sines below through one whole cycle.
constexpr float kTau = 6.2831853f;
// How long a change of clip takes to ease in; at 60 frames a second the blend is over on the
// eighth frame.
constexpr float kBlendTime = 0.12f;

// A pose and the phase at which it is fully reached. Keys walks its list in order, so these phases
// must rise.
struct Key {
    float at;
    Pose pose;
};

float Smooth(float t) {
    return t * t * (3 - 2 * t);
}

// Blends angles as plain numbers, not the short way round. Roll depends on this: its turn from 0
// to 360 degrees would vanish if the difference were wrapped.
Pose Lerp(const Pose& a, const Pose& b, float t) {
    Pose r;
    for (const PoseMember& m : kPoseMembers)
        r.*m.value = a.*m.value + (b.*m.value - a.*m.value) * t;
    return r;
}

// Keyframes eased between each pair.
Pose Keys(std::initializer_list<Key> keys, float phase) {
    // The list needs at least one key. A phase before the first key gives the first pose, and one
    // beyond the last key gives the last pose.
    const Key* prev = keys.begin();
    for (const Key* k = keys.begin(); k != keys.end(); ++k) {
        if (phase <= k->at) {
            if (k == keys.begin()) return k->pose;
            float span = k->at - prev->at;
            // For Jump at phase 0.35, between the keys at 0.2 and 0.5, t is 0.5 and the result
            // lies midway between both poses. The test on span avoids a division by zero.
            float t = span > 0 ? (phase - prev->at) / span : 1;
            return Lerp(prev->pose, k->pose, Smooth(t));
        }
        prev = k;
    }
    return prev->pose;
}

// One stride per cycle. Each arm swings against the leg on its own side, and phases 0 and 1 give
// the same pose, so the loop has no seam. The heavy runner swings less and leans further.
Pose Run(float phase, bool heavy) {
    const float a = phase * kTau, s = std::sin(a), c = std::cos(a);
    const float swing = heavy ? 38 : 48;
    Pose p = Pose{};
    p.legL = -swing * s;
    p.legR = swing * s;
    // The knees take turns bending, half a cycle apart. At phase 0.25 the left one reaches 80
    // degrees while the right stays at 25.
    p.kneeL = 25 + 55 * std::fmax(0.0f, s);
    p.kneeR = 25 + 55 * std::fmax(0.0f, -s);
    p.armL = swing * 0.9f * s;
    p.armR = -swing * 0.9f * s;
    p.elbowL = -75 - 15 * s;
    p.elbowR = -75 + 15 * s;
    p.armLOut = p.armROut = 12;
    // The absolute value makes the body rise twice per stride, once for each step, between -0.1
    // and 0.04.
    p.bodyY = 0.14f * std::fabs(c) - 0.1f;
    p.spine = heavy ? 18 : 12;
    p.bodyRoll = 3 * s;
    p.head = -6;
    p.tail = 35 + 12 * std::sin(2 * a + 1);
    return p;
}

// A fixed hovering pose with small sways added. The sines run a whole number of times per cycle,
// so phase 1 joins phase 0 smoothly.
Pose Fly(float phase) {
    const float a = phase * kTau;
    Pose p = Pose{.bodyPitch = 38,
                  .spine = 6,
                  .head = -30,
                  .armL = 25,
                  .armLOut = 55,
                  .elbowL = -15,
                  .armR = 25,
                  .armROut = 55,
                  .elbowR = -15,
                  .kneeL = 25,
                  .kneeR = 40,
                  .tail = 70};
    p.legL = 12 + 6 * std::sin(a);
    p.legR = 22 - 6 * std::sin(a);
    p.bodyY = 0.15f * std::sin(a);
    p.bodyRoll = 4 * std::sin(a + 0.7f);
    p.tail += 10 * std::sin(2 * a);
    // Two fast sines make the flame flicker between 0.55 and 1.45 at the widest, above the minimum
    // length that Apply enforces.
    p.flame = 1 + 0.3f * std::sin(8 * a) + 0.15f * std::sin(19 * a);
    return p;
}

// Crouch, stretch up, tuck, reach for the ground, then a loose upright pose with bent knees that
// Roll also ends on, apart from its full turn.
Pose Jump(float t) {
    return Keys(
        {{0.0f,
          {.bodyY = -0.2f,
           .spine = 15,
           .armL = -40,
           .armR = 40,
           .legL = -20,
           .kneeL = 40,
           .legR = 30,
           .kneeR = 60}},
         {0.2f,
          {.armL = -160,
           .armLOut = 20,
           .armR = -150,
           .armROut = 25,
           .legL = -10,
           .kneeL = 10,
           .legR = 25,
           .kneeR = 35,
           .tail = 60}},
         {0.5f,
          {.bodyY = 0.2f,
           .spine = 20,
           .armL = -60,
           .armLOut = 40,
           .elbowL = -40,
           .armR = -75,
           .armROut = 40,
           .elbowR = -40,
           .legL = -75,
           .kneeL = 105,
           .legR = -45,
           .kneeR = 115,
           .tail = 75}},
         {0.85f,
          {.spine = 10,
           .armL = -30,
           .armLOut = 50,
           .armR = -20,
           .armROut = 50,
           .legL = -30,
           .kneeL = 40,
           .legR = -15,
           .kneeR = 30,
           .tail = 50}},
         {1.0f, {.spine = 12, .elbowL = -60, .elbowR = -60, .kneeL = 20, .kneeR = 20, .tail = 35}}},
        t);
}

// The keys at 0.15 and 0.65 differ only in bodyPitch, so the tucked body simply spins between them
// and is at 180 degrees at phase 0.4. Later keys must repeat 360: leaving it out would mean 0 and
// unwind the roll.
Pose Roll(float t) {
    return Keys({{0.0f,
                  {.bodyY = -0.4f,
                   .spine = 40,
                   .armL = -80,
                   .elbowL = -90,
                   .armR = -80,
                   .elbowR = -90,
                   .legL = -60,
                   .kneeL = 100,
                   .legR = -60,
                   .kneeR = 100}},
                 {0.15f,
                  {.bodyY = -0.95f,
                   .spine = 65,
                   .head = 35,
                   .armL = -100,
                   .elbowL = -120,
                   .armR = -100,
                   .elbowR = -120,
                   .legL = -115,
                   .kneeL = 145,
                   .legR = -110,
                   .kneeR = 145,
                   .tail = 80}},
                 {0.65f,
                  {.bodyY = -0.95f,
                   .bodyPitch = 360,
                   .spine = 65,
                   .head = 35,
                   .armL = -100,
                   .elbowL = -120,
                   .armR = -100,
                   .elbowR = -120,
                   .legL = -115,
                   .kneeL = 145,
                   .legR = -110,
                   .kneeR = 145,
                   .tail = 80}},
                 {0.85f,
                  {.bodyY = -0.35f,
                   .bodyPitch = 360,
                   .spine = 30,
                   .armL = -40,
                   .elbowL = -70,
                   .armR = -30,
                   .elbowR = -70,
                   .legL = -40,
                   .kneeL = 70,
                   .legR = -30,
                   .kneeR = 60}},
                 {1.0f,
                  {.bodyPitch = 360,
                   .spine = 12,
                   .elbowL = -60,
                   .elbowR = -60,
                   .kneeL = 20,
                   .kneeR = 20,
                   .tail = 35}}},
                t);
}

// A fall onto the back. The last two keys are nearly alike, so the body settles instead of
// stopping dead. With the default pelvisHeight of 1.75 the pelvis comes to rest at 0.43.
Pose Death(float t) {
    return Keys({{0.0f, {.spine = 12, .elbowL = -60, .elbowR = -60, .kneeL = 20, .kneeR = 20}},
                 {0.12f,
                  {.bodyZ = -0.3f,
                   .bodyPitch = -15,
                   .spine = -25,
                   .head = -30,
                   .armL = -150,
                   .armLOut = 40,
                   .armR = -140,
                   .armROut = 45,
                   .legL = -30,
                   .kneeL = 20,
                   .legR = 10,
                   .kneeR = 15,
                   .tail = 70}},
                 {0.45f,
                  {.bodyY = -0.6f,
                   .bodyZ = -0.8f,
                   .bodyPitch = -60,
                   .spine = -10,
                   .armL = -170,
                   .armLOut = 60,
                   .armR = -165,
                   .armROut = 60,
                   .legL = -40,
                   .kneeL = 10,
                   .legR = -30,
                   .kneeR = 10,
                   .tail = 90}},
                 {0.7f,
                  {.bodyY = -1.3f,
                   .bodyZ = -1.2f,
                   .bodyPitch = -86,
                   .head = 10,
                   .armL = -170,
                   .armLOut = 80,
                   .armR = -160,
                   .armROut = 75,
                   .legL = -10,
                   .legLOut = 10,
                   .kneeL = 15,
                   .legR = -25,
                   .legROut = 8,
                   .kneeR = 30,
                   .tail = 100}},
                 {1.0f,
                  {.bodyY = -1.32f,
                   .bodyZ = -1.2f,
                   .bodyPitch = -88,
                   .head = 12,
                   .armL = -170,
                   .armLOut = 82,
                   .armR = -160,
                   .armROut = 78,
                   .legL = -8,
                   .legLOut = 10,
                   .kneeL = 12,
                   .legR = -22,
                   .legROut = 8,
                   .kneeR = 28,
                   .tail = 100}}},
                t);
}

// Bends down by phase 0.4 and takes the longer remainder to return to the pose it began with.
Pose Pick(float t) {
    return Keys({{0.0f, {.spine = 15}},
                 {0.4f,
                  {.bodyY = -0.5f,
                   .spine = 65,
                   .armL = -80,
                   .elbowL = -20,
                   .armR = -85,
                   .elbowR = -20,
                   .legL = -30,
                   .kneeL = 50,
                   .legR = -20,
                   .kneeR = 50}},
                 {1.0f, {.spine = 15}}},
                t);
}

// The unicorn gallops; its legs use the arm and leg slots (front, back).
Pose Gallop(float phase) {
    // The offsets in radians stagger the hooves: each pair is 0.6 apart, and the back pair trails
    // the front by 2.6.
    const float a = phase * kTau, s = std::sin(a);
    Pose p = Pose{};
    p.armL = -35 * s;
    p.armR = -35 * std::sin(a + 0.6f);
    p.legL = 35 * std::sin(a + 2.6f);
    p.legR = 35 * std::sin(a + 3.2f);
    p.bodyY = 0.25f * std::fabs(std::cos(a));
    p.bodyPitch = 5 * s;
    p.tail = 30 + 15 * std::sin(a + 1);
    return p;
}

// Brings a difference in degrees into -180..180, so 350 becomes -10 and a blend turns the short
// way.
float WrapAngle(float d) {
    while (d > 180) d -= 360;
    while (d < -180) d += 360;
    return d;
}

}  // namespace

// Matches exact names, case included. Anything else, the empty name too, becomes Other, which
// PoseOf turns into the standing pose for the two-legged rigs.
PoseClip PoseClipOf(const std::string& name) {
    if (name == "Run_d2") return PoseClip::Run;
    if (name == "Jump_d1") return PoseClip::Jump;
    if (name == "Roll") return PoseClip::Roll;
    if (name == "Flying_d1") return PoseClip::Fly;
    if (name == "DeathOne_d1") return PoseClip::Death;
    if (name == "Pick") return PoseClip::Pick;
    return PoseClip::Other;
}

// Clamping the phase lets callers pass a time beyond the end of a clip and still get its final
// pose.
Pose PoseOf(Rig rig, PoseClip clip, bool none, float phase, float time) {
    phase = phase < 0 ? 0 : (phase > 1 ? 1 : phase);
    // The unicorn gallops whatever the clip. With no clip it follows the clock instead, one cycle
    // in five units of time, and needs no clamp because the sines repeat.
    if (rig == Rig::Unicorn) return Gallop(none ? time * 0.2f : phase);
    const bool heavy = rig == Rig::Chaser;
    switch (clip) {
        case PoseClip::Run:
            return Run(phase, heavy);
        case PoseClip::Jump:
            return Jump(phase);
        case PoseClip::Roll:
            return Roll(phase);
        case PoseClip::Fly:
            return Fly(phase);
        case PoseClip::Death:
            return Death(phase);
        case PoseClip::Pick:
            return Pick(phase);
        case PoseClip::Other:
            break;
    }
    // Spine and head sway at different rates, so the standing figure does not visibly repeat.
    Pose p = Pose{};
    p.spine = 2 * std::sin(time * 2.1f);
    p.head = 3 * std::sin(time * 1.3f);
    return p;
}

Pose PoseFor(Rig rig, const std::string& clip, float phase, float time) {
    return PoseOf(rig, PoseClipOf(clip), clip.empty(), phase, time);
}

// Picks this frame's target pose. When the clip changes or a looping one stops, it also stores the
// pose on show and sets blend_ to 0, which LateUpdate relies on.
Pose ModelPose::Sample() {
    eng::Animation* anim = anim_.get();
    if (!anim) {
        anim = gameObject().GetComponent<eng::Animation>();
        anim_ = eng::Ref<eng::Animation>(anim);
    }
    const std::string& clip = anim ? anim->currentClip() : lastClip_;
    if (anim && !clip.empty()) {
        const eng::AnimationClip* c = anim->current();
        // A missing or zero length counts as 1, so the division below is defined.
        float length = c && c->length > 0 ? c->length : 1;
        // Starting from shown_ rather than the old clip's pose avoids a jump even when a blend is
        // interrupted halfway. Replaying the same clip starts no new blend.
        if (clip != lastClip_) {
            from_ = shown_;
            blend_ = 0;
            lastClip_ = clip;
            lastKind_ = PoseClipOf(clip);
        }
        lastLength_ = length;
        float t = anim->time() / length;
        // A looping clip keeps only the fraction, so 2.5 lengths in gives 0.5. Other clips run on
        // past 1 and are clamped in PoseOf.
        if (c && c->loop) t -= std::floor(t);
        return PoseOf(rig, lastKind_, false, t, clock_);
    }
    // A clip that ended holds its last frame; a looping one that was stopped
    // eases back to standing.
    const eng::AnimationClip* last = anim ? anim->GetClip(lastClip_) : nullptr;
    if (last && !last->loop) return PoseOf(rig, lastKind_, lastClip_.empty(), 1, clock_);
    // Clearing the name makes this branch run once; otherwise each idle frame would restart the
    // blend and the model would never reach the standing pose.
    if (!lastClip_.empty()) {
        from_ = shown_;
        blend_ = 0;
        lastClip_.clear();
        lastKind_ = PoseClip::Other;
    }
    return PoseOf(rig, PoseClip::Other, true, 0, clock_);
}

void ModelPose::LateUpdate() {
    const float dt = eng::Time::deltaTime();
    clock_ += dt;
    Pose target = Sample();
    // Runs after Sample, so a blend started this frame already moves on by one step.
    blend_ = blend_ + dt / kBlendTime;
    if (blend_ >= 1) {
        blend_ = 1;
        shown_ = target;
    } else {
        const float t = Smooth(blend_);
        for (const PoseMember& m : kPoseMembers) {
            const float a = from_.*m.value, b = target.*m.value;
            // After a roll the body stands at 360 and the next pose wants 0. The wrapped
            // difference is 0, so the model doesn't spin back.
            shown_.*m.value = m.angle ? a + WrapAngle(b - a) * t : a + (b - a) * t;
        }
    }
    Apply(shown_);
}

namespace {
// Does nothing for a reference without an object, so a rig can leave out joints it lacks.
void Turn(const eng::ObjectRef& r, float x, float y = 0, float z = 0) {
    if (eng::GameObject* o = r.get()) o->transform().SetLocalRotation(eng::Quat::Euler(x, y, z));
}
}  // namespace

void ModelPose::Apply(const Pose& p) {
    const float modelY = transform().position().y;
    if (eng::GameObject* o = pelvis.get()) {
        // The chaser keeps to the ground when the runner he follows flies.
        const float lift = rig == Rig::Chaser ? -modelY : 0.0f;
        o->transform().SetLocalPosition({0, pelvisHeight + p.bodyY + lift, p.bodyZ});
        o->transform().SetLocalRotation(eng::Quat::Euler(p.bodyPitch, 0, p.bodyRoll));
    }
    Turn(spine, p.spine);
    Turn(head, p.head);
    Turn(tail, p.tail);
    if (rig == Rig::Unicorn) {
        // Front legs in the arm slots, back legs in the leg slots.
        Turn(hooves[0], p.armL);
        Turn(hooves[1], p.armR);
        Turn(hooves[2], p.legL);
        Turn(hooves[3], p.legR);
    } else {
        // The sideways angle is negated on the left, so a positive value moves either limb away
        // from the body.
        Turn(armL, p.armL, 0, -p.armLOut);
        Turn(armR, p.armR, 0, p.armROut);
        Turn(elbowL, p.elbowL);
        Turn(elbowR, p.elbowR);
        Turn(legL, p.legL, 0, -p.legLOut);
        Turn(legR, p.legR, 0, p.legROut);
        Turn(kneeL, p.kneeL);
        Turn(kneeR, p.kneeR);
    }
    if (eng::GameObject* f = flame.get()) {
        // A floor on the length keeps the flame from shrinking to nothing or turning inside out.
        float len = p.flame < 0.2f ? 0.2f : p.flame;
        f->transform().SetLocalScale({1, len, 1});
    }
    // The blob shadow stays on the ground and shrinks as the model rises.
    if (eng::GameObject* s = shadow.get()) {
        const float y = rig == Rig::Chaser ? 0.0f : modelY;
        // At height 7 the shadow is half size; from 9.1 upwards it stays at 0.35.
        const float size = eng::Clamp(1.0f - y / 14.0f, 0.35f, 1.0f);
        // Subtracting the model's height cancels it, leaving the blob at 0.36, just above the
        // 0.325 that the rail tops reach in the platform mesh.
        s->transform().SetLocalPosition({0, 0.36f - modelY, 0});
        s->transform().SetLocalScale({size, 1, size});
    }
}

}  // namespace scene::art
