/*
 * Keeps the chaser on the path his parent took a moment ago and plays his animations on request.
 * Awake stores his resting offset; then each LateUpdate in which time passes records the parent's
 * x and y in a ring and offsets him to an earlier entry. Jump and Slide return to running through
 * a delayed call.
 */
#include "game/runner/Player_Chaser.h"

#include <algorithm>

#include "engine/animation/Animation.h"
#include "engine/core/World.h"

ENG_DEFINE_COMPONENT(Player_Chaser) {
    ENG_METHOD(Jump);
    ENG_METHOD(Slide);
    ENG_METHOD(PlayRunAnim);
    ENG_METHOD(PickUpCharacter);
    ENG_METHOD(pick);
}

void Player_Chaser::Awake() {
    anim = gameObject().GetComponentInChildren<eng::Animation>(true);
    // Read before LateUpdate first moves him, since that overwrites the local position.
    home_ = transform().localPosition();
}

void Player_Chaser::LateUpdate() {
    const eng::Transform* her = transform().parent();
    const float dt = eng::Time::deltaTime();
    if (!her || dt <= 0) return;
    const eng::Vec3 p = her->position();
    clock_ += dt;
    newest_ = (newest_ + 1) % trail_.size();
    trail_[newest_] = {clock_, {p.x, p.y}};
    count_ = std::min(count_ + 1, trail_.size());
    // Her place `lag` ago, between the two steps around that moment.
    const float then = clock_ - lag;
    eng::Vec2 at = trail_[newest_].at;
    for (size_t k = 1; k < count_; ++k) {
        // Adding the size first keeps the unsigned index from wrapping: slot 2 with k = 5 gives (2
        // + 128 - 5) % 128 = 125.
        const Step& older = trail_[(newest_ + trail_.size() - k) % trail_.size()];
        const Step& newer = trail_[(newest_ + trail_.size() - k + 1) % trail_.size()];
        at = older.at;
        if (older.t <= then) {
            const float span = newer.t - older.t;
            // Steps at 1.00 and 1.02 with `then` at 1.015 give 0.75.
            const float f = span > 0 ? (then - older.t) / span : 0;
            at = older.at + (newer.at - older.at) * f;
            break;
        }
    }
    transform().SetLocalPosition({home_.x + at.x - p.x, home_.y + at.y - p.y, home_.z});
}

void Player_Chaser::Jump() {
    if (auto* a = anim.get()) a->Play("Jump_d1");
    Invoke<&Player_Chaser::PlayRunAnim>(0.8f);
}

void Player_Chaser::Slide() {
    if (auto* a = anim.get()) a->Play("Roll");
    Invoke<&Player_Chaser::PlayRunAnim>(0.8f);
}

void Player_Chaser::PlayRunAnim() {
    if (auto* a = anim.get()) a->Play("Run_d2");
}

void Player_Chaser::PickUpCharacter() {
    Invoke<&Player_Chaser::pick>(0.1f);
}

void Player_Chaser::pick() {
    if (auto* a = anim.get()) a->Play("Pick");
}
