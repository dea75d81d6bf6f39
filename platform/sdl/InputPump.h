#pragma once
// Turns SDL's events into the engine's per-frame input: touches as touches,
// the mouse as the primary pointer, Escape (or a phone's back key) as the
// back key. The arrow keys, W A S D and a gamepad's d-pad each make the same
// one-finger swipe a touch would (eng::InputState::QueueSwipe).
#include <array>
#include <cstdint>

#include "engine/core/Input.h"

union SDL_Event;

namespace sdl {

struct FrameEvents {
    bool quit = false;
    bool lostFocus = false;    // focus gone, window minimised or hidden, app in the background
    bool gainedFocus = false;  // and back
    bool toggleFullscreen = false;
    bool resized = false;
};

class InputPump {
  public:
    // Call before the frame's events: touches that did not move become
    // stationary, touch ends held back from the last frame arrive, and the
    // swipes made by keys move on.
    void BeginFrame(eng::InputState& in);
    // One event. Sizes: the window in points and the drawable in pixels;
    // positions reach the game in drawable pixels, origin bottom left.
    void Handle(const SDL_Event& e, eng::InputState& in, FrameEvents& out, int windowW, int windowH,
                int drawableW, int drawableH);

  private:
    struct Finger {
        int64_t sdlId = 0;
        int id = -1;  // fingerId in the engine's touches; -1: free
        bool endPending = false;
        bool beganThisFrame = false;
    };
    eng::Touch* Find(eng::InputState& in, int id);
    Finger* FingerFor(int64_t sdlId);
    std::array<Finger, eng::InputState::kMaxTouches> fingers_{};
    bool deviceKnown_ = false;
    int nextId_ = 0;
    // Taps close in time and place count up, as a phone reports double taps.
    uint32_t lastTapMs_ = 0;
    eng::Vec2 lastTapAt_;
    int lastTapCount_ = 0;
};

}  // namespace sdl
