#pragma once
// Small self-contained movers and animators of scene objects.
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace eng {
class Image;
class MeshRenderer;
struct Texture;
}  // namespace eng

// Swings its object to and fro through its start point along a line at
// `angle`; with startFromBeginning it shows for one swing in six.
class TranslationScript : public eng::Component {
    ENG_COMPONENT(TranslationScript, eng::Component)
  public:
    float speed = 3;
    bool translate = false;
    float angle = 0;  // degrees as set; radians after the first frame tick
    float distance = 1;
    int direction = -1;
    bool startFromBeginning = false;
    bool randomDirection = true;

    eng::Vec2 TranslatePoint(eng::Vec2 point) const;
    float radiusNow() const { return radius; }
    int turns() const { return counter; }

    void Start() override;
    void FixedUpdate() override;

  private:
    float radius = 0;
    eng::Vec2 initialPoint;
    int counter = 0;
};

class SimpleTranslation : public eng::Component {
    ENG_COMPONENT(SimpleTranslation, eng::Component)
  public:
    eng::Vec3 direction;
    float speed = 1;

    void Update() override;
};

// Walks along its own backward axis.
class CowTranslate : public eng::Component {
    ENG_COMPONENT(CowTranslate, eng::Component)
  public:
    int speed = 0;

    void Update() override;
};

class RotationScript : public eng::Component {
    ENG_COMPONENT(RotationScript, eng::Component)
  public:
    bool rotate = false;
    float speed = 1;  // degrees per physics tick about the object's own z

    void FixedUpdate() override;
};

// Shows its pictures one after another while its object is active.
class SpriteAnimation : public eng::Component {
    ENG_COMPONENT(SpriteAnimation, eng::Component)
  public:
    eng::Ref<eng::Image> image;
    std::vector<std::shared_ptr<eng::Texture>> sprites;
    float animationSpeed = 0;  // seconds per picture
    bool isLoop = false;

    eng::Routine Animate();

    void OnEnable() override;
};

class AnimParticleScript : public eng::Component {
    ENG_COMPONENT(AnimParticleScript, eng::Component)
  public:
    eng::ObjectRef particleObj;

    void animParticleFunc();
};

// A short-lived item: its collider on, then gone after a while; can change
// its texture.
class ItemControl : public eng::Component {
    ENG_COMPONENT(ItemControl, eng::Component)
  public:
    eng::Ref<eng::MeshRenderer> mat;
    std::vector<std::shared_ptr<eng::Texture>> tex;
    eng::Ref<eng::Component> coll;
    float waitTime = 0;

    void InitBullet();
    void DestroyItem(float wait);
    eng::Routine DestroySelf(float wait);
    // tex[idx], or tex[0] for an index out of range.
    void ChangeTexture(int idx);
    void ChangeTextureRandom();
};
