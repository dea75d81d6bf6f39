#pragma once
// Turns a model's animation clip and time into the motion of its joints.
#include <array>
#include <string>

#include "engine/core/Object.h"

namespace scene::art {

// Joint angles in degrees (pitch about x unless named otherwise) and the
// body's offsets; one value per animated degree of freedom.
struct Pose {
    enum : int {
        BodyY,      // pelvis height offset
        BodyZ,      // pelvis forward offset
        BodyPitch,  // whole body about the pelvis (rolls, falls)
        BodyRoll,
        Spine,  // lean of the upper body
        Head,
        ArmL,
        ArmLOut,  // sideways lift
        ElbowL,
        ArmR,
        ArmROut,
        ElbowR,
        LegL,
        LegLOut,
        KneeL,
        LegR,
        LegROut,
        KneeR,
        Tail,   // ponytail or mane
        Flame,  // jetpack flame length
        Count
    };
    std::array<float, Count> v{};
    float& operator[](int i) { return v[static_cast<size_t>(i)]; }
    float operator[](int i) const { return v[static_cast<size_t>(i)]; }
};

enum class Rig : int32_t { Girl, Chaser, Unicorn };

// The pose of `rig` in `clip` at `phase` (0..1 through the clip); an unknown
// or empty clip gives the standing pose, breathing with `time`.
Pose PoseFor(Rig rig, const std::string& clip, float phase, float time);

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

    std::string lastClip_;
    float lastLength_ = 1;
    Pose from_, shown_;
    float blend_ = 1;
    float clock_ = 0;
};

}  // namespace scene::art
