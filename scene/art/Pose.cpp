#include "scene/art/Pose.h"

#include <cmath>
#include <initializer_list>

#include "engine/animation/Animation.h"
#include "engine/core/World.h"

namespace scene::art {

ENG_DEFINE_COMPONENT(ModelPose) {}

namespace {

constexpr float kTau = 6.2831853f;
constexpr float kBlendTime = 0.12f;

using P = Pose;

struct Key {
    float at;
    std::initializer_list<std::pair<int, float>> set;
};

// A pose from the standing one with some values changed.
Pose Make(std::initializer_list<std::pair<int, float>> set) {
    Pose p;
    p[P::Flame] = 1;
    p[P::ArmLOut] = p[P::ArmROut] = 8;
    p[P::ElbowL] = p[P::ElbowR] = -12;
    p[P::Tail] = 12;
    for (auto& [i, v] : set) p[i] = v;
    return p;
}

float Smooth(float t) {
    return t * t * (3 - 2 * t);
}

Pose Lerp(const Pose& a, const Pose& b, float t) {
    Pose r;
    for (size_t i = 0; i < r.v.size(); ++i) r.v[i] = a.v[i] + (b.v[i] - a.v[i]) * t;
    return r;
}

// Keyframes eased between each pair.
Pose Keys(std::initializer_list<Key> keys, float phase) {
    const Key* prev = keys.begin();
    for (const Key* k = keys.begin(); k != keys.end(); ++k) {
        if (phase <= k->at) {
            if (k == keys.begin()) return Make(k->set);
            float span = k->at - prev->at;
            float t = span > 0 ? (phase - prev->at) / span : 1;
            return Lerp(Make(prev->set), Make(k->set), Smooth(t));
        }
        prev = k;
    }
    return Make(prev->set);
}

Pose Run(float phase, bool heavy) {
    const float a = phase * kTau, s = std::sin(a), c = std::cos(a);
    const float swing = heavy ? 38 : 48;
    Pose p = Make({});
    p[P::LegL] = -swing * s;
    p[P::LegR] = swing * s;
    p[P::KneeL] = 25 + 55 * std::fmax(0.0f, s);
    p[P::KneeR] = 25 + 55 * std::fmax(0.0f, -s);
    p[P::ArmL] = swing * 0.9f * s;
    p[P::ArmR] = -swing * 0.9f * s;
    p[P::ElbowL] = -75 - 15 * s;
    p[P::ElbowR] = -75 + 15 * s;
    p[P::ArmLOut] = p[P::ArmROut] = 12;
    p[P::BodyY] = 0.14f * std::fabs(c) - 0.1f;
    p[P::Spine] = heavy ? 18 : 12;
    p[P::BodyRoll] = 3 * s;
    p[P::Head] = -6;
    p[P::Tail] = 35 + 12 * std::sin(2 * a + 1);
    return p;
}

Pose Fly(float phase) {
    const float a = phase * kTau;
    Pose p = Make({{P::BodyPitch, 38},
                   {P::Spine, 6},
                   {P::Head, -30},
                   {P::ArmL, 25},
                   {P::ArmR, 25},
                   {P::ArmLOut, 55},
                   {P::ArmROut, 55},
                   {P::ElbowL, -15},
                   {P::ElbowR, -15},
                   {P::KneeL, 25},
                   {P::KneeR, 40},
                   {P::Tail, 70}});
    p[P::LegL] = 12 + 6 * std::sin(a);
    p[P::LegR] = 22 - 6 * std::sin(a);
    p[P::BodyY] = 0.15f * std::sin(a);
    p[P::BodyRoll] = 4 * std::sin(a + 0.7f);
    p[P::Tail] += 10 * std::sin(2 * a);
    p[P::Flame] = 1 + 0.3f * std::sin(8 * a) + 0.15f * std::sin(19 * a);
    return p;
}

Pose Jump(float t) {
    return Keys({{0.0f,
                  {{P::LegL, -20},
                   {P::KneeL, 40},
                   {P::LegR, 30},
                   {P::KneeR, 60},
                   {P::ArmL, -40},
                   {P::ArmR, 40},
                   {P::Spine, 15},
                   {P::BodyY, -0.2f}}},
                 {0.2f,
                  {{P::LegL, -10},
                   {P::KneeL, 10},
                   {P::LegR, 25},
                   {P::KneeR, 35},
                   {P::ArmL, -160},
                   {P::ArmR, -150},
                   {P::ArmLOut, 20},
                   {P::ArmROut, 25},
                   {P::Tail, 60}}},
                 {0.5f,
                  {{P::LegL, -75},
                   {P::KneeL, 105},
                   {P::LegR, -45},
                   {P::KneeR, 115},
                   {P::ArmL, -60},
                   {P::ArmR, -75},
                   {P::ArmLOut, 40},
                   {P::ArmROut, 40},
                   {P::ElbowL, -40},
                   {P::ElbowR, -40},
                   {P::Spine, 20},
                   {P::BodyY, 0.2f},
                   {P::Tail, 75}}},
                 {0.85f,
                  {{P::LegL, -30},
                   {P::KneeL, 40},
                   {P::LegR, -15},
                   {P::KneeR, 30},
                   {P::ArmL, -30},
                   {P::ArmR, -20},
                   {P::ArmLOut, 50},
                   {P::ArmROut, 50},
                   {P::Spine, 10},
                   {P::Tail, 50}}},
                 {1.0f,
                  {{P::KneeL, 20},
                   {P::KneeR, 20},
                   {P::ElbowL, -60},
                   {P::ElbowR, -60},
                   {P::Spine, 12},
                   {P::Tail, 35}}}},
                t);
}

Pose Roll(float t) {
    return Keys({{0.0f,
                  {{P::Spine, 40},
                   {P::BodyY, -0.4f},
                   {P::LegL, -60},
                   {P::KneeL, 100},
                   {P::LegR, -60},
                   {P::KneeR, 100},
                   {P::ArmL, -80},
                   {P::ArmR, -80},
                   {P::ElbowL, -90},
                   {P::ElbowR, -90}}},
                 {0.15f,
                  {{P::BodyY, -0.95f},
                   {P::Spine, 65},
                   {P::Head, 35},
                   {P::LegL, -115},
                   {P::KneeL, 145},
                   {P::LegR, -110},
                   {P::KneeR, 145},
                   {P::ArmL, -100},
                   {P::ArmR, -100},
                   {P::ElbowL, -120},
                   {P::ElbowR, -120},
                   {P::Tail, 80}}},
                 {0.65f,
                  {{P::BodyPitch, 360},
                   {P::BodyY, -0.95f},
                   {P::Spine, 65},
                   {P::Head, 35},
                   {P::LegL, -115},
                   {P::KneeL, 145},
                   {P::LegR, -110},
                   {P::KneeR, 145},
                   {P::ArmL, -100},
                   {P::ArmR, -100},
                   {P::ElbowL, -120},
                   {P::ElbowR, -120},
                   {P::Tail, 80}}},
                 {0.85f,
                  {{P::BodyPitch, 360},
                   {P::BodyY, -0.35f},
                   {P::Spine, 30},
                   {P::LegL, -40},
                   {P::KneeL, 70},
                   {P::LegR, -30},
                   {P::KneeR, 60},
                   {P::ArmL, -40},
                   {P::ArmR, -30},
                   {P::ElbowL, -70},
                   {P::ElbowR, -70}}},
                 {1.0f,
                  {{P::BodyPitch, 360},
                   {P::KneeL, 20},
                   {P::KneeR, 20},
                   {P::ElbowL, -60},
                   {P::ElbowR, -60},
                   {P::Spine, 12},
                   {P::Tail, 35}}}},
                t);
}

Pose Death(float t) {
    return Keys(
        {{0.0f,
          {{P::KneeL, 20}, {P::KneeR, 20}, {P::ElbowL, -60}, {P::ElbowR, -60}, {P::Spine, 12}}},
         {0.12f,
          {{P::BodyPitch, -15},
           {P::BodyZ, -0.3f},
           {P::Spine, -25},
           {P::Head, -30},
           {P::ArmL, -150},
           {P::ArmR, -140},
           {P::ArmLOut, 40},
           {P::ArmROut, 45},
           {P::LegL, -30},
           {P::KneeL, 20},
           {P::LegR, 10},
           {P::KneeR, 15},
           {P::Tail, 70}}},
         {0.45f,
          {{P::BodyPitch, -60},
           {P::BodyY, -0.6f},
           {P::BodyZ, -0.8f},
           {P::Spine, -10},
           {P::ArmL, -170},
           {P::ArmR, -165},
           {P::ArmLOut, 60},
           {P::ArmROut, 60},
           {P::LegL, -40},
           {P::KneeL, 10},
           {P::LegR, -30},
           {P::KneeR, 10},
           {P::Tail, 90}}},
         {0.7f,
          {{P::BodyPitch, -86},
           {P::BodyY, -1.3f},
           {P::BodyZ, -1.2f},
           {P::Head, 10},
           {P::ArmL, -170},
           {P::ArmR, -160},
           {P::ArmLOut, 80},
           {P::ArmROut, 75},
           {P::LegL, -10},
           {P::KneeL, 15},
           {P::LegR, -25},
           {P::KneeR, 30},
           {P::LegLOut, 10},
           {P::LegROut, 8},
           {P::Tail, 100}}},
         {1.0f,
          {{P::BodyPitch, -88},
           {P::BodyY, -1.32f},
           {P::BodyZ, -1.2f},
           {P::Head, 12},
           {P::ArmL, -170},
           {P::ArmR, -160},
           {P::ArmLOut, 82},
           {P::ArmROut, 78},
           {P::LegL, -8},
           {P::KneeL, 12},
           {P::LegR, -22},
           {P::KneeR, 28},
           {P::LegLOut, 10},
           {P::LegROut, 8},
           {P::Tail, 100}}}},
        t);
}

Pose Pick(float t) {
    return Keys({{0.0f, {{P::Spine, 15}}},
                 {0.4f,
                  {{P::Spine, 65},
                   {P::BodyY, -0.5f},
                   {P::KneeL, 50},
                   {P::KneeR, 50},
                   {P::LegL, -30},
                   {P::LegR, -20},
                   {P::ArmL, -80},
                   {P::ArmR, -85},
                   {P::ElbowL, -20},
                   {P::ElbowR, -20}}},
                 {1.0f, {{P::Spine, 15}}}},
                t);
}

// The unicorn gallops; its legs use the arm and leg slots (front, back).
Pose Gallop(float phase) {
    const float a = phase * kTau, s = std::sin(a);
    Pose p = Make({});
    p[P::ArmL] = -35 * s;
    p[P::ArmR] = -35 * std::sin(a + 0.6f);
    p[P::LegL] = 35 * std::sin(a + 2.6f);
    p[P::LegR] = 35 * std::sin(a + 3.2f);
    p[P::BodyY] = 0.25f * std::fabs(std::cos(a));
    p[P::BodyPitch] = 5 * s;
    p[P::Tail] = 30 + 15 * std::sin(a + 1);
    return p;
}

float WrapAngle(float d) {
    while (d > 180) d -= 360;
    while (d < -180) d += 360;
    return d;
}

bool IsAngle(int i) {
    return i != P::BodyY && i != P::BodyZ && i != P::Flame;
}

}  // namespace

Pose PoseFor(Rig rig, const std::string& clip, float phase, float time) {
    phase = phase < 0 ? 0 : (phase > 1 ? 1 : phase);
    if (rig == Rig::Unicorn) return Gallop(clip.empty() ? time * 0.2f : phase);
    const bool heavy = rig == Rig::Chaser;
    if (clip == "Run_d2") return Run(phase, heavy);
    if (clip == "Jump_d1") return Jump(phase);
    if (clip == "Roll") return Roll(phase);
    if (clip == "Flying_d1") return Fly(phase);
    if (clip == "DeathOne_d1") return Death(phase);
    if (clip == "Pick") return Pick(phase);
    Pose p = Make({});
    p[P::Spine] = 2 * std::sin(time * 2.1f);
    p[P::Head] = 3 * std::sin(time * 1.3f);
    return p;
}

Pose ModelPose::Sample() {
    auto* anim = gameObject().GetComponent<eng::Animation>();
    const std::string& clip = anim ? anim->currentClip() : lastClip_;
    if (anim && !clip.empty()) {
        const eng::AnimationClip* c = anim->GetClip(clip);
        float length = c && c->length > 0 ? c->length : 1;
        if (clip != lastClip_) {
            from_ = shown_;
            blend_ = 0;
            lastClip_ = clip;
        }
        lastLength_ = length;
        float t = anim->time() / length;
        if (c && c->loop) t -= std::floor(t);
        return PoseFor(rig, clip, t, clock_);
    }
    // A clip that ended holds its last frame; a looping one that was stopped
    // eases back to standing.
    const eng::AnimationClip* last = anim ? anim->GetClip(lastClip_) : nullptr;
    if (last && !last->loop) return PoseFor(rig, lastClip_, 1, clock_);
    if (!lastClip_.empty()) {
        from_ = shown_;
        blend_ = 0;
        lastClip_.clear();
    }
    return PoseFor(rig, "", 0, clock_);
}

void ModelPose::LateUpdate() {
    const float dt = eng::Time::deltaTime();
    clock_ += dt;
    Pose target = Sample();
    blend_ = blend_ + dt / kBlendTime;
    if (blend_ >= 1) {
        blend_ = 1;
        shown_ = target;
    } else {
        const float t = Smooth(blend_);
        for (int i = 0; i < P::Count; ++i) {
            float a = from_[i], b = target[i];
            shown_[i] = IsAngle(i) ? a + WrapAngle(b - a) * t : a + (b - a) * t;
        }
    }
    Apply(shown_);
}

namespace {
void Turn(const eng::ObjectRef& r, float x, float y = 0, float z = 0) {
    if (eng::GameObject* o = r.get()) o->transform().SetLocalRotation(eng::Quat::Euler(x, y, z));
}
}  // namespace

void ModelPose::Apply(const Pose& p) {
    const float modelY = transform().position().y;
    if (eng::GameObject* o = pelvis.get()) {
        // The chaser keeps to the ground when the runner he follows flies.
        const float lift = rig == Rig::Chaser ? -modelY : 0.0f;
        o->transform().SetLocalPosition({0, pelvisHeight + p[P::BodyY] + lift, p[P::BodyZ]});
        o->transform().SetLocalRotation(eng::Quat::Euler(p[P::BodyPitch], 0, p[P::BodyRoll]));
    }
    Turn(spine, p[P::Spine]);
    Turn(head, p[P::Head]);
    Turn(tail, p[P::Tail]);
    if (rig == Rig::Unicorn) {
        // Front legs in the arm slots, back legs in the leg slots.
        Turn(hooves[0], p[P::ArmL]);
        Turn(hooves[1], p[P::ArmR]);
        Turn(hooves[2], p[P::LegL]);
        Turn(hooves[3], p[P::LegR]);
    } else {
        Turn(armL, p[P::ArmL], 0, -p[P::ArmLOut]);
        Turn(armR, p[P::ArmR], 0, p[P::ArmROut]);
        Turn(elbowL, p[P::ElbowL]);
        Turn(elbowR, p[P::ElbowR]);
        Turn(legL, p[P::LegL], 0, -p[P::LegLOut]);
        Turn(legR, p[P::LegR], 0, p[P::LegROut]);
        Turn(kneeL, p[P::KneeL]);
        Turn(kneeR, p[P::KneeR]);
    }
    if (eng::GameObject* f = flame.get()) {
        float len = p[P::Flame] < 0.2f ? 0.2f : p[P::Flame];
        f->transform().SetLocalScale({1, len, 1});
    }
    // The blob shadow stays on the ground and shrinks as the model rises.
    if (eng::GameObject* s = shadow.get()) {
        const float y = rig == Rig::Chaser ? 0.0f : modelY;
        const float size = eng::Clamp(1.0f - y / 14.0f, 0.35f, 1.0f);
        s->transform().SetLocalPosition({0, 0.36f - modelY, 0});
        s->transform().SetLocalScale({size, 1, size});
    }
}

}  // namespace scene::art
