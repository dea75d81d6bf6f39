#pragma once
// Transitions of scale, position and alpha, started forwards or backwards.
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace eng {

enum class Ease : int32_t {
    Linear,
    EaseInQuad,
    EaseOutQuad,
    EaseInOutQuad,
    EaseInCubic,
    EaseOutCubic,
    EaseInOutCubic,
    EaseInBack,
    EaseOutBack,
    EaseInOutBack,
    EaseOutBounce,
    EaseOutElastic,
};

// Eased progress for t in [0, 1].
float Evaluate(Ease ease, float t);

// A transition between two values with its own duration, delay and easing.
// Forward runs from `from` to `to`; backward returns.
class Tweener : public Component {
    ENG_COMPONENT(Tweener, Component)
  public:
    float duration = 0.3f;
    float delay = 0;
    Ease ease = Ease::EaseOutQuad;
    bool ignoreTimeScale = true;  // screens animate while the game is paused
    bool playOnEnable = false;

    void PlayForward();
    void PlayReverse();
    // Forward or backward; an `index` of -1 uses this component's own
    // duration, delay and easing (the only settings a transition has here).
    void Play(bool forward, int index = -1);
    // Jumps to the start (0) or the end (1) without animating.
    void Sample(float progress);
    bool isPlaying() const { return playing_; }
    float progress() const { return progress_; }

    void OnEnable() override;
    void Update() override;

  protected:
    virtual void Apply(float eased) { (void)eased; }

  private:
    float progress_ = 0;
    float waited_ = 0;
    bool forward_ = true;
    bool playing_ = false;
};

class TweenScale : public Tweener {
    ENG_COMPONENT(TweenScale, Tweener)
  public:
    Vec3 from = Vec3::zero(), to = Vec3::one();

  protected:
    void Apply(float eased) override;
};

// Moves the UI element's anchored position (or a plain object's local position).
class TweenPosition : public Tweener {
    ENG_COMPONENT(TweenPosition, Tweener)
  public:
    Vec3 from, to;

  protected:
    void Apply(float eased) override;
};

// Fades the object's CanvasGroup (added on first use).
class TweenAlpha : public Tweener {
    ENG_COMPONENT(TweenAlpha, Tweener)
  public:
    float from = 0, to = 1;

  protected:
    void Apply(float eased) override;
};

// A one-off move of an object's world position (or, with `local`, its
// position in its parent) to a target.
class MoveTo : public Component {
    ENG_COMPONENT(MoveTo, Component)
  public:
    Vec3 start, target;
    float time = 0.8f;
    Ease ease = Ease::EaseOutBack;
    bool ignoreTimeScale = false;
    bool local = false;

    // Starts (or restarts) a move of `o` to `target` over `time` seconds.
    static MoveTo& Start(GameObject& o, Vec3 target, float time, Ease ease);
    // The same in the parent's space: the move goes along when the parent moves.
    static MoveTo& StartLocal(GameObject& o, Vec3 target, float time, Ease ease);
    bool isPlaying() const { return playing_; }
    void Update() override;

  private:
    float elapsed_ = 0;
    bool playing_ = false;
};

}  // namespace eng
