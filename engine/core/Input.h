#pragma once
#include <array>
#include <bitset>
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
};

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
    ScreenOrientation orientation = ScreenOrientation::Portrait;

    void PressKey(KeyCode k);
    // Clears the one-frame edges (downs and ups) and ended touches.
    void EndFrame();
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
};

struct Screen {
    static int width();
    static int height();
    static ScreenOrientation orientation();
    static void SetOrientation(ScreenOrientation o);
};

}  // namespace eng
