#pragma once
// Turns a model's animation clip and time into the motion of its joints.
#include <array>
#include <string>

#include "engine/animation/Animation.h"
#include "engine/core/Object.h"

namespace scene::art {

// Joint angles in degrees (pitch about x unless named otherwise) and the
// body's offsets. The defaults are the standing pose, so a pose names only
// what it changes: Pose{.spine = 40, .kneeL = 100}.
struct Pose {
    float bodyY = 0;      // pelvis height offset
    float bodyZ = 0;      // pelvis forward offset
    float bodyPitch = 0;  // whole body about the pelvis (rolls, falls)
    float bodyRoll = 0;
    float spine = 0;  // lean of the upper body
    float head = 0;
    float armL = 0;
    float armLOut = 8;  // sideways lift
    float elbowL = -12;
    float armR = 0;
    float armROut = 8;
    float elbowR = -12;
    float legL = 0;
    float legLOut = 0;
    float kneeL = 0;
    float legR = 0;
    float legROut = 0;
    float kneeR = 0;
    float tail = 12;  // ponytail or mane
    float flame = 1;  // jetpack flame length
};

// One value of a pose, and whether it is an angle (blends the short way round).
struct PoseMember {
    float Pose::*value;
    bool angle;
};

inline constexpr std::array<PoseMember, 20> kPoseMembers = {{
    {&Pose::bodyY, false},   {&Pose::bodyZ, false},  {&Pose::bodyPitch, true},
    {&Pose::bodyRoll, true}, {&Pose::spine, true},   {&Pose::head, true},
    {&Pose::armL, true},     {&Pose::armLOut, true}, {&Pose::elbowL, true},
    {&Pose::armR, true},     {&Pose::armROut, true}, {&Pose::elbowR, true},
    {&Pose::legL, true},     {&Pose::legLOut, true}, {&Pose::kneeL, true},
    {&Pose::legR, true},     {&Pose::legROut, true}, {&Pose::kneeR, true},
    {&Pose::tail, true},     {&Pose::flame, false},
}};

enum class Rig : int32_t { Girl, Chaser, Unicorn };

// The pose of `rig` in `clip` at `phase` (0..1 through the clip); an unknown
// or empty clip gives the standing pose, breathing with `time`.
Pose PoseFor(Rig rig, const std::string& clip, float phase, float time);

// The clips there are poses for, told apart once per change of clip.
enum class PoseClip : int32_t { Other, Run, Jump, Roll, Fly, Death, Pick };
PoseClip PoseClipOf(const std::string& clip);
// PoseFor with the clip already told apart; `none`: no clip at all.
Pose PoseOf(Rig rig, PoseClip clip, bool none, float phase, float time);

// Drives a model's joints from its animation player after the frame's ticks.
class ModelPose : public eng::Component {
    ENG_COMPONENT(ModelPose, eng::Component)
  public:
    Rig rig = Rig::Girl;
    eng::ObjectRef pelvis, spine, head, tail, armL, armR, elbowL, elbowR, legL, legR, kneeL, kneeR,
        flame, shadow;
    // The unicorn's legs (front left, front right, back left, back right)
    // and the rider sitting on it.
    std::array<eng::ObjectRef, 4> hooves;
    eng::ObjectRef rider;
    float pelvisHeight = 1.75f;

    void LateUpdate() override;

  private:
    Pose Sample();
    void Apply(const Pose& p);

    // The model's player, kept while it lives: a component added later
    // comes after it, so it stays the one a search would find.
    eng::Ref<eng::Animation> anim_;
    std::string lastClip_;
    PoseClip lastKind_ = PoseClip::Other;  // what lastClip_ names
    float lastLength_ = 1;
    Pose from_, shown_;
    float blend_ = 1;
    float clock_ = 0;
};

}  // namespace scene::art
