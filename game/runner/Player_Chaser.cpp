/*
 * Plays the chaser's clips by name. A jump or slide starts at once and books the return to running
 * 0.8 seconds later; a pick-up waits 0.1 seconds and books no return.
 */
#include "game/runner/Player_Chaser.h"

#include "engine/animation/Animation.h"

ENG_DEFINE_COMPONENT(Player_Chaser) {
    ENG_METHOD(Jump);
    ENG_METHOD(Slide);
    ENG_METHOD(PlayRunAnim);
    ENG_METHOD(PickUpCharacter);
    ENG_METHOD(pick);
}

void Player_Chaser::Awake() {
    // Found once and kept; without an animation the methods still book their follow-ups but play
    // nothing.
    anim = gameObject().GetComponentInChildren<eng::Animation>(true);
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
