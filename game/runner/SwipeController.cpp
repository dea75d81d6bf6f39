/*
 * Turns drags into the runner's four moves by two separate routes. SwipeController follows a
 * single touch and acts as soon as it has travelled far enough. SwipeControl notes where the mouse
 * button went down and judges the whole drag on release, while the HUD screen is up and the game
 * is playing. Both end in PlayerScript's swipe methods and make no move without a runner.
 */
#include "game/runner/SwipeController.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/core/RunState.h"
#include "game/core/ScreenState.h"
#include "game/runner/PlayerScript.h"

ENG_DEFINE_COMPONENT(SwipeController) {}
ENG_DEFINE_COMPONENT(SwipeControl) {}

void SwipeController::Update() {
    if (eng::Input::touchCount() != 1) return;
    const eng::Touch& touch = eng::Input::GetTouch(0);
    if (m_IsSwiping) {
        // Both axes are measured in screen widths.
        float w = static_cast<float>(eng::Screen::width());
        // On a screen 1000 pixels wide the drag must exceed 20 pixels; a width of 0 gives no
        // distance and so no swipe.
        eng::Vec2 d = (touch.position - m_StartingTouch) * (w > 0 ? 1.0f / w : 0.0f);
        if (d.magnitude() > kThreshold) {
            if (PlayerScript* runner = PlayerScript::instance()) {
                if (std::fabs(d.y) > std::fabs(d.x)) {
                    if (d.y < 0)
                        runner->DownSwiped();
                    else
                        runner->UpSwiped();
                } else {
                    if (d.x < 0)
                        runner->LeftSwiped();
                    else
                        runner->RightSwiped();
                }
            }
            // One move per touch: nothing more is measured until the next Began sets the flag
            // again.
            m_IsSwiping = false;
        }
    }
    // Handled after the distance test, so a drag that passes the threshold in the frame the finger
    // lifts still counts.
    if (touch.phase == eng::TouchPhase::Began) {
        m_StartingTouch = touch.position;
        m_IsSwiping = true;
    } else if (touch.phase == eng::TouchPhase::Ended) {
        m_IsSwiping = false;
    }
}

void SwipeControl::Update() {
    if (!ScreenIs(ScreenState::HUDController)) return;
    const bool playing = Game::gameState == Game::GameState::Playing;
    if (eng::Input::GetMouseButtonDown(0)) {
        if (!playing) return;
        touchStartingTime = eng::Time::time();
        touchStartingPos = eng::Input::mousePosition();
        return;
    }
    if (!eng::Input::GetMouseButtonUp(0) || !playing) return;
    touchEndingPos = eng::Input::mousePosition();
    touchEndingTime = eng::Time::time();
    eng::Vec2 v = touchEndingPos - touchStartingPos;
    // Past this check the length is at least 20, so the division below cannot be by zero.
    if (v.magnitude() < kMinLength) return;
    // Unsigned angle between the drag and the left direction.
    float a = std::acos(eng::Clamp(-v.x / v.magnitude(), -1.0f, 1.0f)) / eng::kDeg2Rad;
    SwipeDirection d;
    // Left is 0 degrees, straight up or down 90, right 180. A drag of (-20, -30) gives about 56
    // and makes no move; (-20, 30) has the same angle but goes Up.
    if (a < 45) {
        d = SwipeDirection::Left;
    } else if (touchEndingPos.y > touchStartingPos.y) {
        d = a < 135 ? SwipeDirection::Up : SwipeDirection::Right;
    } else if (a >= 67.5f && a < 135) {
        d = SwipeDirection::Down;
    } else if (a >= 135) {
        d = SwipeDirection::Right;
    } else {
        // The down-left sector between 45 and 67.5 degrees gives no move.
        char text[32];
        std::snprintf(text, sizeof text, "%g", a);
        eng::Log::Error(text);
        return;
    }
    Swiped(d);
}

void SwipeControl::Swiped(SwipeDirection d) {
    PlayerScript* runner = PlayerScript::instance();
    if (!runner) return;
    switch (d) {
        case SwipeDirection::Up:
            runner->UpSwiped();
            break;
        case SwipeDirection::Left:
            runner->LeftSwiped();
            break;
        case SwipeDirection::Right:
            runner->RightSwiped();
            break;
        case SwipeDirection::Down:
            runner->DownSwiped();
            break;
    }
}
