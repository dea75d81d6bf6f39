// What a finger, a pointer and a button press make of the input, a frame at a time.
#include "app/SimDriverImpl.h"
#include "app/SimDump.h"
#include "engine/ui/Widgets.h"

// One frame with a single touch in `phase` at `p`.
void SimDriver::Impl::TouchFrame(eng::TouchPhase phase, eng::Vec2 p, eng::Vec2 delta, int taps) {
    eng::InputState& in = session->world().input();
    in.touches[0] = eng::Touch{0, p, delta, 1.0f / static_cast<float>(options.fps), taps, phase};
    in.touchCount = 1;
    Frame();
}

void SimDriver::Impl::Swipe(std::string_view dir) {
    eng::Vec2 d;
    const float len = 0.15f * static_cast<float>(options.width);
    if (dir == "up")
        d = {0, len};
    else if (dir == "down")
        d = {0, -len};
    else if (dir == "left")
        d = {-len, 0};
    else if (dir == "right")
        d = {len, 0};
    else
        return Error("swipe takes up, down, left or right");
    eng::Vec2 start{static_cast<float>(options.width) / 2, static_cast<float>(options.height) / 2};
    TouchFrame(eng::TouchPhase::Began, start, {});
    TouchFrame(eng::TouchPhase::Moved, start + d * 0.5f, d * 0.5f);
    TouchFrame(eng::TouchPhase::Ended, start + d, d * 0.5f);
}

void SimDriver::Impl::Drag(eng::Vec2 a, eng::Vec2 b) {
    eng::InputState& in = session->world().input();
    in.mousePosition = a;
    in.mouseDown[0] = true;
    in.mouseHeld[0] = true;
    Frame();
    in.mousePosition = b;
    in.mouseHeld[0] = false;
    in.mouseUp[0] = true;
    Frame();
}

// A tap is a touch and a pointer click at the centre of the play area.
void SimDriver::Impl::Tap(int taps) {
    eng::InputState& in = session->world().input();
    eng::Vec2 c{static_cast<float>(options.width) / 2, static_cast<float>(options.height) / 2};
    in.mousePosition = c;
    in.mouseDown[0] = true;
    in.mouseHeld[0] = true;
    TouchFrame(eng::TouchPhase::Began, c, {}, taps);
    in.mouseHeld[0] = false;
    in.mouseUp[0] = true;
    TouchFrame(eng::TouchPhase::Ended, c, {}, taps);
}

// A tap at the centre of the shown button of that name, through the
// event system: whatever is drawn over it takes the tap.
void SimDriver::Impl::Press(std::string_view name) {
    if (name.empty()) return Error("press needs a button name");
    eng::World& w = session->world();
    eng::Button* pick = nullptr;
    bool pickReachable = false;
    eng::Rect at;
    w.ForEachObject([&](eng::GameObject& o) {
        if (pickReachable || o.name != name || !eng::EventSystem::Shown(o)) return;
        auto* b = o.GetComponent<eng::Button>();
        eng::Rect r;
        if (!b || !eng::EventSystem::ScreenRectOf(w, o, r)) return;
        const bool reachable = simdump::TappableAt(w, *b, r.center());
        if (!pick || reachable) {
            pick = b;
            pickReachable = reachable;
            at = r;
        }
    });
    if (!pick) return Error("no shown button named '" + std::string(name) + "'");
    Drag(at.center(), at.center());
}
