/*
 * Turns elapsed time into eased values and writes them to scale, position or alpha. A Tweener
 * holds linear progress between 0 and 1; Update steps it, Evaluate bends it along a curve, and the
 * subclass's Apply writes the result. Starting one only sets state, so nothing moves before the
 * next Update. MoveTo stands apart: it counts seconds instead of progress and runs one way, from
 * where its object stood at the start.
 */
#include "engine/ui/Tween.h"

#include <cmath>

#include "engine/core/World.h"
#include "engine/ui/Widgets.h"

namespace eng {

ENG_DEFINE_COMPONENT(Tweener) {
    ENG_METHOD(PlayForward);
    ENG_METHOD(PlayReverse);
}
ENG_DEFINE_COMPONENT(TweenScale) {}
ENG_DEFINE_COMPONENT(TweenPosition) {}
ENG_DEFINE_COMPONENT(TweenAlpha) {}
ENG_DEFINE_COMPONENT(MoveTo) {}

float Evaluate(Ease ease, float t) {
    t = Clamp01(t);
    constexpr float c1 = 1.70158f, c2 = c1 * 1.525f, c3 = c1 + 1;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::EaseInQuad:
            return t * t;
        case Ease::EaseOutQuad:
            return 1 - (1 - t) * (1 - t);
        case Ease::EaseInOutQuad:
            return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
        case Ease::EaseInCubic:
            return t * t * t;
        case Ease::EaseOutCubic:
            return 1 - std::pow(1 - t, 3.0f);
        case Ease::EaseInOutCubic:
            return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
        // The Back curves leave [0, 1] on purpose: at t = 0.5 this one gives 0.338 - 0.425 =
        // -0.088, a short pull backwards before the move.
        case Ease::EaseInBack:
            return c3 * t * t * t - c1 * t * t;
        case Ease::EaseOutBack:
            return 1 + c3 * std::pow(t - 1, 3.0f) + c1 * std::pow(t - 1, 2.0f);
        case Ease::EaseInOutBack:
            return t < 0.5f ? (std::pow(2 * t, 2.0f) * ((c2 + 1) * 2 * t - c2)) / 2
                            : (std::pow(2 * t - 2, 2.0f) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
        // Four arcs of one parabola that meet at 1: the first ends at t = 1 / 2.75 with 7.5625 /
        // 7.5625 = 1, and the next dips to 0.75.
        case Ease::EaseOutBounce: {
            constexpr float n1 = 7.5625f, d1 = 2.75f;
            if (t < 1 / d1) return n1 * t * t;
            if (t < 2 / d1) {
                float u = t - 1.5f / d1;
                return n1 * u * u + 0.75f;
            }
            if (t < 2.5f / d1) {
                float u = t - 2.25f / d1;
                return n1 * u * u + 0.9375f;
            }
            float u = t - 2.625f / d1;
            return n1 * u * u + 0.984375f;
        }
        case Ease::EaseOutElastic: {
            // The ends are returned exactly, since the formula gives about 1.0005 at t = 1.
            if (t == 0 || t == 1) return t;
            constexpr float c4 = (2 * 3.14159265f) / 3;
            return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * c4) + 1;
        }
    }
    return t;
}

void Tweener::PlayForward() {
    Play(true);
}
void Tweener::PlayReverse() {
    Play(false);
}

// Progress is kept, so a reversal in mid-run turns back from where it stands, after waiting out
// the delay again. To replay a finished run from the start, call Sample(0) first.
void Tweener::Play(bool forward, int) {
    forward_ = forward;
    playing_ = true;
    waited_ = 0;
}

void Tweener::Sample(float p) {
    progress_ = Clamp01(p);
    playing_ = false;
    Apply(Evaluate(ease, progress_));
}

void Tweener::OnEnable() {
    if (playOnEnable) {
        progress_ = 0;
        Play(true);
    }
}

void Tweener::Update() {
    if (!playing_) return;
    float dt = ignoreTimeScale ? Time::unscaledDeltaTime() : Time::deltaTime();
    // Time beyond the delay isn't carried over: with a delay of 0.1 and frames of 0.06, two frames
    // wait and the third moves by one full step.
    if (waited_ < delay) {
        waited_ += dt;
        return;
    }
    float step = duration > 0 ? dt / duration : 1.0f;
    progress_ = Clamp01(progress_ + (forward_ ? step : -step));
    Apply(Evaluate(ease, progress_));
    if ((forward_ && progress_ >= 1) || (!forward_ && progress_ <= 0)) playing_ = false;
}

void TweenScale::Apply(float e) {
    transform().SetLocalScale(from + (to - from) * e);
}

void TweenPosition::Apply(float e) {
    Vec3 p = from + (to - from) * e;
    if (auto* rt = gameObject().GetComponent<RectTransform>())
        rt->anchoredPosition = {p.x, p.y};
    else
        transform().SetLocalPosition(p);
}

void TweenAlpha::Apply(float e) {
    auto* g = gameObject().GetComponent<CanvasGroup>();
    if (!g) g = gameObject().AddComponent<CanvasGroup>();
    g->alpha = LerpF(from, to, e);
}

MoveTo& MoveTo::Start(GameObject& o, Vec3 target, float time, Ease ease) {
    auto* m = o.GetComponent<MoveTo>();
    if (!m) m = o.AddComponent<MoveTo>();
    m->start = o.transform().position();
    m->target = target;
    m->time = time;
    m->ease = ease;
    m->local = false;
    m->elapsed_ = 0;
    m->playing_ = true;
    return *m;
}

// Start fills in the world position and clears `local`, so both are set again after it.
MoveTo& MoveTo::StartLocal(GameObject& o, Vec3 target, float time, Ease ease) {
    MoveTo& m = Start(o, target, time, ease);
    m.start = o.transform().localPosition();
    m.local = true;
    return m;
}

void MoveTo::Update() {
    if (!playing_) return;
    elapsed_ += ignoreTimeScale ? Time::unscaledDeltaTime() : Time::deltaTime();
    float t = time > 0 ? Clamp01(elapsed_ / time) : 1.0f;
    const Vec3 at = Lerp(start, target, Evaluate(ease, t));
    if (local)
        transform().SetLocalPosition(at);
    else
        transform().SetPosition(at);
    if (t >= 1) playing_ = false;
}

}  // namespace eng
