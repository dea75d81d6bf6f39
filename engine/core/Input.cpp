/*
 * Keeps one frame's touches, mouse buttons and keys, and answers components' questions about them
 * from the current world. Queued key swipes become touches in the same array as a finger's, moved
 * on one phase per StepKeySwipes call. EndFrame then removes ended touches and clears the
 * one-frame edges, while held buttons and keys stay. With no current world the readers return
 * fixed defaults and SetOrientation does nothing.
 */
#include "engine/core/Input.h"

#include "engine/core/World.h"

namespace eng {
namespace {
// Indexed by KeyCode, so the order must follow the enum; the assert below checks only the count.
const char* const kKeyNames[] = {"None",      "Escape", "LeftArrow", "RightArrow", "UpArrow",
                                 "DownArrow", "A",      "D",         "W",          "S",
                                 "Space",     "Return", "F12"};
static_assert(sizeof(kKeyNames) / sizeof(kKeyNames[0]) == static_cast<size_t>(KeyCode::Count));

InputState* Current() {
    World* w = World::Current();
    return w ? &w->input() : nullptr;
}
const Touch kNoTouch{};
}  // namespace

// The search starts at 1, so "None" and unknown names both end in KeyCode::None; case matters.
KeyCode KeyCodeFromName(std::string_view name) {
    for (size_t i = 1; i < static_cast<size_t>(KeyCode::Count); ++i)
        if (name == kKeyNames[i]) return static_cast<KeyCode>(i);
    return KeyCode::None;
}

const char* KeyCodeName(KeyCode k) {
    auto i = static_cast<size_t>(k);
    return i < static_cast<size_t>(KeyCode::Count) ? kKeyNames[i] : "None";
}

void InputState::PressKey(KeyCode k) {
    if (k == KeyCode::None) return;
    keysDown.set(static_cast<size_t>(k));
}

void InputState::EndFrame() {
    keysDown.reset();
    backRequested = false;
    mouseDown = {};
    mouseUp = {};
    // Ended touches leave; the rest stay until the source moves them.
    int kept = 0;
    // Compacts in place and keeps the order. A touch's index may change here, so a finger is
    // followed across frames by its fingerId.
    for (int i = 0; i < touchCount; ++i)
        if (touches[i].phase != TouchPhase::Ended && touches[i].phase != TouchPhase::Canceled)
            touches[kept++] = touches[i];
    touchCount = kept;
}

void InputState::QueueSwipe(SwipeDirection d) {
    // A swipe that arrives while eight are waiting is dropped.
    if (queuedSwipes_ < static_cast<int>(swipeQueue_.size()))
        swipeQueue_[static_cast<size_t>(queuedSwipes_++)] = d;
}

void InputState::StepKeySwipes() {
    if (swipeStep_ == 0 && queuedSwipes_ == 0) return;
    // At width 540 len is 81: a Right swipe begins at x 270, moves to 310.5 and ends at 351, each
    // move with a delta of 40.5.
    const float len = 0.15f * static_cast<float>(screenWidth);
    auto offset = [&](float share) -> Vec2 {
        switch (swipe_) {
            case SwipeDirection::Up:
                return {0, len * share};
            case SwipeDirection::Down:
                return {0, -len * share};
            case SwipeDirection::Left:
                return {-len * share, 0};
            case SwipeDirection::Right:
                return {len * share, 0};
        }
        return {};
    };
    const Vec2 centre{static_cast<float>(screenWidth) / 2, static_cast<float>(screenHeight) / 2};
    Touch* t = nullptr;
    for (int i = 0; i < touchCount; ++i)
        if (touches[static_cast<size_t>(i)].fingerId == kKeyFinger)
            t = &touches[static_cast<size_t>(i)];
    if (swipeStep_ == 0) {
        if (touchCount >= kMaxTouches) return;  // wait for a free finger
        swipe_ = swipeQueue_[0];
        for (int i = 1; i < queuedSwipes_; ++i)
            swipeQueue_[static_cast<size_t>(i - 1)] = swipeQueue_[static_cast<size_t>(i)];
        --queuedSwipes_;
        Touch began;
        began.fingerId = kKeyFinger;
        began.position = centre;
        began.phase = TouchPhase::Began;
        began.fromKeys = true;
        touches[static_cast<size_t>(touchCount++)] = began;
        swipeStep_ = 1;
        return;
    }
    if (!t) {  // gone (a frame was cut short): start afresh next time
        swipeStep_ = 0;
        return;
    }
    const Vec2 to = centre + offset(swipeStep_ == 1 ? 0.5f : 1.0f);
    t->deltaPosition = to - t->position;
    t->position = to;
    t->phase = swipeStep_ == 1 ? TouchPhase::Moved : TouchPhase::Ended;
    // After Ended the step returns to 0, so the next queued swipe begins on a later call, once
    // EndFrame has removed this touch.
    swipeStep_ = swipeStep_ == 1 ? 2 : 0;
}

int Input::touchCount() {
    return Current() ? Current()->touchCount : 0;
}
const Touch& Input::GetTouch(int i) {
    InputState* s = Current();
    // A bad index gives a default Touch, whose phase is Began, so callers need to check touchCount
    // first. A good one gives a reference into the live array, whose slots EndFrame may refill.
    if (!s || i < 0 || i >= s->touchCount) return kNoTouch;
    return s->touches[static_cast<size_t>(i)];
}
bool Input::GetMouseButtonDown(int b) {
    return Current() && b >= 0 && b < 3 && Current()->mouseDown[b];
}
bool Input::GetMouseButton(int b) {
    return Current() && b >= 0 && b < 3 && Current()->mouseHeld[b];
}
bool Input::GetMouseButtonUp(int b) {
    return Current() && b >= 0 && b < 3 && Current()->mouseUp[b];
}
Vec2 Input::mousePosition() {
    return Current() ? Current()->mousePosition : Vec2{};
}
bool Input::GetKeyDown(KeyCode k) {
    return Current() && k != KeyCode::None && Current()->keysDown.test(static_cast<size_t>(k));
}
bool Input::BackRequested() {
    return Current() && Current()->backRequested;
}
bool Input::touchScreen() {
    // With no world the answer is true, the same as InputState's default.
    return !Current() || Current()->touchScreen;
}
bool Input::GetKey(KeyCode k) {
    // keysDown counts too because PressKey sets only that: a key pressed that way reads as held
    // for its one frame.
    return Current() && k != KeyCode::None &&
           (Current()->keysHeld.test(static_cast<size_t>(k)) ||
            Current()->keysDown.test(static_cast<size_t>(k)));
}

int Screen::width() {
    return Current() ? Current()->screenWidth : 0;
}
int Screen::height() {
    return Current() ? Current()->screenHeight : 0;
}
ScreenOrientation Screen::orientation() {
    return Current() ? Current()->orientation : ScreenOrientation::Portrait;
}
void Screen::SetOrientation(ScreenOrientation o) {
    if (Current()) Current()->orientation = o;
}

}  // namespace eng
