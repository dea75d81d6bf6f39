#pragma once
#include <array>
#include <bitset>
#include <cstdint>
#include <string_view>

#include "engine/core/Math.h"

namespace eng {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position;       // pixels, origin bottom left
    Vec2 deltaPosition;  // since the previous frame
    float deltaTime = 0;
    int tapCount = 1;
    TouchPhase phase = TouchPhase::Began;
    // Made by a key or a d-pad (InputState::QueueSwipe): it swipes like a
    // finger but is no press on the screen, so it clicks no button.
    bool fromKeys = false;
};

enum class SwipeDirection : uint8_t { Up, Down, Left, Right };

enum class KeyCode : int {
    None = 0,
    Escape,
    LeftArrow,
    RightArrow,
    UpArrow,
    DownArrow,
    A,
    D,
    W,
    S,
    Space,
    Return,
    F12,
    Count
};

// Name as scripts spell it ("Escape", "LeftArrow", ...); None for unknown.
KeyCode KeyCodeFromName(std::string_view name);
const char* KeyCodeName(KeyCode k);

enum class ScreenOrientation {
    Portrait,
    PortraitUpsideDown,
    LandscapeLeft,
    LandscapeRight,
    AutoRotation
};

// Edges of the screen that a notch, rounded corners or the system's bars
// cover, in pixels (the backend fills them; tools may set them).
struct SafeArea {
    int top = 0, bottom = 0, left = 0, right = 0;
};

// Everything the game reads of the player's input in one frame. The backend or
// the script driver fills it before the frame and calls EndFrame after it.
struct InputState {
    static constexpr int kMaxTouches = 10;
    std::array<Touch, kMaxTouches> touches{};
    int touchCount = 0;
    std::array<bool, 3> mouseDown{}, mouseHeld{}, mouseUp{};
    Vec2 mousePosition;
    std::bitset<static_cast<size_t>(KeyCode::Count)> keysDown, keysHeld;
    int screenWidth = 540, screenHeight = 960;
    SafeArea safeArea;
    ScreenOrientation orientation = ScreenOrientation::Portrait;
    // The desktop's Escape, for one frame: a convenience outside the game's
    // rules (the phone's back key stays KeyCode::Escape alone).
    bool backRequested = false;
    // The player steers with a finger (a phone, a touch screen); false: with
    // a mouse and keys. The backend says which, after the device last used.
    bool touchScreen = true;

    void PressKey(KeyCode k);
    // Clears the one-frame edges (downs and ups) and ended touches.
    void EndFrame();

    // Keys and a d-pad swipe through the same route as a finger: each queued
    // swipe becomes a one-finger touch from the screen's centre, 15% of its
    // width long, over three frames (began, moved, ended).
    void QueueSwipe(SwipeDirection d);
    // Moves the queued swipes on by a frame; the backend calls it at the
    // start of every frame, before the frame's own events.
    void StepKeySwipes();
    bool keySwipesPending() const { return swipeStep_ > 0 || queuedSwipes_ > 0; }

  private:
    static constexpr int kKeyFinger = -2;  // apart from every finger id a backend hands out
    std::array<SwipeDirection, 8> swipeQueue_{};
    int queuedSwipes_ = 0;
    int swipeStep_ = 0;  // 0: none under way; 1: began; 2: moved
    SwipeDirection swipe_ = SwipeDirection::Up;
};

// Read-only view of the current world's input, for components.
struct Input {
    static int touchCount();
    static const Touch& GetTouch(int i);
    static bool GetMouseButtonDown(int b);
    static bool GetMouseButton(int b);
    static bool GetMouseButtonUp(int b);
    static Vec2 mousePosition();
    static bool GetKeyDown(KeyCode k);
    static bool GetKey(KeyCode k);
    static bool BackRequested();
    static bool touchScreen();
};

struct Screen {
    static int width();
    static int height();
    static ScreenOrientation orientation();
    static void SetOrientation(ScreenOrientation o);
};

}  // namespace eng
