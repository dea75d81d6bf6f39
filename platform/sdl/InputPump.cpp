/*
 * Turns SDL events into the engine's input state and into flags for the window and the app.
 * BeginFrame comes before a frame's events: it ages the touches left from the last frame, and run
 * after Handle it would turn a new touch stationary before it was seen to begin. Handle then
 * applies one event at a time. The slots in fingers_ tie SDL's finger ids to the pump's own, which
 * name the entries in the input state's touches; a slot with a negative id is free.
 */
#include "platform/sdl/InputPump.h"

#include <SDL2/SDL.h>

namespace sdl {

namespace {

// Goes by the key's symbol, so A, D, W and S follow the keyboard layout. Android's back button
// counts as Escape, and None tells Handle to leave the held keys alone.
eng::KeyCode KeyFor(SDL_Keycode k) {
    switch (k) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return eng::KeyCode::Escape;
        case SDLK_LEFT:
            return eng::KeyCode::LeftArrow;
        case SDLK_RIGHT:
            return eng::KeyCode::RightArrow;
        case SDLK_UP:
            return eng::KeyCode::UpArrow;
        case SDLK_DOWN:
            return eng::KeyCode::DownArrow;
        case SDLK_a:
            return eng::KeyCode::A;
        case SDLK_d:
            return eng::KeyCode::D;
        case SDLK_w:
            return eng::KeyCode::W;
        case SDLK_s:
            return eng::KeyCode::S;
        case SDLK_SPACE:
            return eng::KeyCode::Space;
        case SDLK_RETURN:
            return eng::KeyCode::Return;
        case SDLK_F12:
            return eng::KeyCode::F12;
        default:
            return eng::KeyCode::None;
    }
}

// `s` is written only when the result is true, so a caller must not read it otherwise. These keys
// also have codes in KeyFor, so one press gives both a key and a swipe.
bool SwipeForKey(SDL_Keycode k, eng::SwipeDirection& s) {
    switch (k) {
        case SDLK_UP:
        case SDLK_w:
            s = eng::SwipeDirection::Up;
            return true;
        case SDLK_DOWN:
        case SDLK_s:
            s = eng::SwipeDirection::Down;
            return true;
        case SDLK_LEFT:
        case SDLK_a:
            s = eng::SwipeDirection::Left;
            return true;
        case SDLK_RIGHT:
        case SDLK_d:
            s = eng::SwipeDirection::Right;
            return true;
        default:
            return false;
    }
}

bool SwipeForButton(uint8_t b, eng::SwipeDirection& s) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            s = eng::SwipeDirection::Up;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            s = eng::SwipeDirection::Down;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            s = eng::SwipeDirection::Left;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            s = eng::SwipeDirection::Right;
            return true;
        default:
            return false;
    }
}

// SDL numbers the middle button 2 and the right one 3, so the engine's order needs a mapping
// rather than a subtraction. Other buttons give -1, which Handle drops before it is used as an
// index.
int MouseButton(uint8_t b) {
    return b == SDL_BUTTON_LEFT ? 0 : b == SDL_BUTTON_RIGHT ? 1 : b == SDL_BUTTON_MIDDLE ? 2 : -1;
}

}  // namespace

// Only the first touchCount entries are in use; what lies beyond them isn't searched.
eng::Touch* InputPump::Find(eng::InputState& in, int id) {
    for (int i = 0; i < in.touchCount; ++i)
        if (in.touches[static_cast<size_t>(i)].fingerId == id)
            return &in.touches[static_cast<size_t>(i)];
    return nullptr;
}

// A freed slot keeps its old SDL id, so the test for a slot in use has to come with the
// comparison.
InputPump::Finger* InputPump::FingerFor(int64_t sdlId) {
    for (Finger& f : fingers_)
        if (f.id >= 0 && f.sdlId == sdlId) return &f;
    return nullptr;
}

void InputPump::BeginFrame(eng::InputState& in) {
    // Until the player uses one, a touch screen if the machine has one.
    if (!deviceKnown_) {
        // Asked once. From then on Handle changes the answer, as the player touches the screen,
        // clicks or uses a swipe key.
        deviceKnown_ = true;
        in.touchScreen = SDL_GetNumTouchDevices() > 0;
    }
    for (Finger& f : fingers_) {
        if (f.id < 0) continue;
        eng::Touch* t = Find(in, f.id);
        if (!t) {
            f.id = -1;  // the engine let it go
            continue;
        }
        // Handle adds up the motion of one frame here, so the sum starts again from zero.
        t->deltaPosition = {};
        // The second half of a tap that began and ended within one frame: the first frame showed
        // it as Began, this one shows it as Ended, and its slot becomes free.
        if (f.endPending) {
            t->phase = eng::TouchPhase::Ended;
            f.id = -1;
            f.endPending = false;
        } else if (t->phase == eng::TouchPhase::Began || t->phase == eng::TouchPhase::Moved) {
            t->phase = eng::TouchPhase::Stationary;
        }
        f.beganThisFrame = false;
    }
    in.StepKeySwipes();
}

// Only ever raises flags in `out`, so clearing them is up to the caller. Positions are stored in
// drawable pixels with y upwards, while SDL counts y downwards from the top.
void InputPump::Handle(const SDL_Event& e, eng::InputState& in, FrameEvents& out, int windowW,
                       int windowH, int drawableW, int drawableH) {
    // Drawable pixels per window unit: a window 800 wide with a drawable of 1600 gives 2. A window
    // without size gives 1 instead of a division by zero.
    const float sx = windowW > 0 ? static_cast<float>(drawableW) / static_cast<float>(windowW) : 1;
    const float sy = windowH > 0 ? static_cast<float>(drawableH) / static_cast<float>(windowH) : 1;
    switch (e.type) {
        case SDL_QUIT:
            out.quit = true;
            break;
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
            out.lostFocus = true;
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            out.gainedFocus = true;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                e.window.event == SDL_WINDOWEVENT_MINIMIZED ||
                e.window.event == SDL_WINDOWEVENT_HIDDEN)
                out.lostFocus = true;
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                e.window.event == SDL_WINDOWEVENT_RESTORED)
                out.gainedFocus = true;
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) out.quit = true;
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) out.resized = true;
            break;
        case SDL_KEYDOWN: {
            const SDL_Keycode k = e.key.keysym.sym;
            // Leaves before KeyFor, so Alt+Return is not also a press of Return. Repeats are
            // swallowed as well, or holding the keys would toggle again and again.
            if ((k == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT)) || k == SDLK_F11) {
                if (!e.key.repeat) out.toggleFullscreen = true;
                break;
            }
            const eng::KeyCode code = KeyFor(k);
            if (code != eng::KeyCode::None) {
                if (!e.key.repeat) in.PressKey(code);
                if (!e.key.repeat && code == eng::KeyCode::Escape) in.backRequested = true;
                // Set on repeats too, while the press, the back request and the swipe come only
                // from the first event.
                in.keysHeld.set(static_cast<size_t>(code));
            }
            eng::SwipeDirection s;
            if (!e.key.repeat && SwipeForKey(k, s)) {
                in.QueueSwipe(s);
                // A swipe key shows that the player is at a keyboard. A controller's swipe leaves
                // this as it was.
                in.touchScreen = false;
            }
            break;
        }
        case SDL_KEYUP: {
            const eng::KeyCode code = KeyFor(e.key.keysym.sym);
            if (code != eng::KeyCode::None) in.keysHeld.reset(static_cast<size_t>(code));
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN: {
            eng::SwipeDirection s;
            if (SwipeForButton(e.cbutton.button, s)) in.QueueSwipe(s);
            // No held bit is set in this branch, because the switch handles no controller
            // button-up event that could clear it.
            if (e.cbutton.button == SDL_CONTROLLER_BUTTON_BACK ||
                e.cbutton.button == SDL_CONTROLLER_BUTTON_B)
                in.PressKey(eng::KeyCode::Escape);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) break;  // a touch, seen as a touch
            const int b = MouseButton(e.button.button);
            if (b < 0) break;
            // In a window 600 high with sy = 2, a click at y = 100 is stored as (600 - 100) * 2 =
            // 1000.
            in.mousePosition = {static_cast<float>(e.button.x) * sx,
                                static_cast<float>(windowH - e.button.y) * sy};
            const size_t i = static_cast<size_t>(b);
            if (e.type == SDL_MOUSEBUTTONDOWN) {
                in.mouseDown[i] = true;
                in.mouseHeld[i] = true;
                in.touchScreen = false;
            } else {
                // The down flag is left alone, so a click and release between two frames can show
                // both while the button is no longer held.
                in.mouseUp[i] = true;
                in.mouseHeld[i] = false;
            }
            break;
        }
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            in.mousePosition = {static_cast<float>(e.motion.x) * sx,
                                static_cast<float>(windowH - e.motion.y) * sy};
            break;
        case SDL_FINGERDOWN: {
            // With no room the finger gets no slot, and FingerFor then finds nothing for its later
            // motion and release, which are ignored.
            if (in.touchCount >= eng::InputState::kMaxTouches) break;
            Finger* f = nullptr;
            for (Finger& c : fingers_)
                if (c.id < 0) {
                    f = &c;
                    break;
                }
            if (!f) break;
            in.touchScreen = true;
            f->sdlId = static_cast<int64_t>(e.tfinger.fingerId);
            // A fresh number for each touch, so a touch stays distinct from earlier ones even when
            // SDL uses a finger id again.
            f->id = nextId_++;
            f->endPending = false;
            f->beganThisFrame = true;
            eng::Touch t;
            t.fingerId = f->id;
            // SDL gives finger positions as fractions of the window, so they scale by the
            // drawable's size and not by sx and sy. A y of 0.25 in a drawable 800 high becomes
            // 600.
            t.position = {e.tfinger.x * static_cast<float>(drawableW),
                          (1 - e.tfinger.y) * static_cast<float>(drawableH)};
            t.phase = eng::TouchPhase::Began;
            const uint32_t now = SDL_GetTicks();
            // Measured from one finger down to the next: under 300 ms apart and within a tenth of
            // the width, which is 108 pixels of 1080. Each tap that qualifies counts on from the
            // last, so a third quick one gives 3.
            const bool again =
                lastTapCount_ > 0 && now - lastTapMs_ < 300 &&
                (t.position - lastTapAt_).magnitude() < 0.1f * static_cast<float>(drawableW);
            t.tapCount = again ? lastTapCount_ + 1 : 1;
            lastTapCount_ = t.tapCount;
            lastTapMs_ = now;
            lastTapAt_ = t.position;
            in.touches[static_cast<size_t>(in.touchCount++)] = t;
            break;
        }
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            Finger* f = FingerFor(static_cast<int64_t>(e.tfinger.fingerId));
            if (!f) break;
            eng::Touch* t = Find(in, f->id);
            if (!t) break;
            const eng::Vec2 p{e.tfinger.x * static_cast<float>(drawableW),
                              (1 - e.tfinger.y) * static_cast<float>(drawableH)};
            // Several events in one frame add up: from x = 10 to 14 and then 20, the delta is 10.
            t->deltaPosition = t->deltaPosition + (p - t->position);
            t->position = p;
            if (e.type == SDL_FINGERUP) {
                // A touch that began this frame is seen begun before it ends.
                if (f->beganThisFrame) {
                    // The slot stays taken and the phase stays Began, so that the next BeginFrame
                    // can find the touch and end it.
                    f->endPending = true;
                } else {
                    t->phase = eng::TouchPhase::Ended;
                    // Frees only the pump's slot. The touch itself stays in the input state,
                    // marked as ended.
                    f->id = -1;
                }
            } else if (t->phase != eng::TouchPhase::Began) {
                // A touch still in its first frame keeps Began while it moves; its position and
                // delta change all the same.
                t->phase = eng::TouchPhase::Moved;
            }
            break;
        }
        default:
            break;
    }
}

}  // namespace sdl
