#include "platform/sdl/Window.h"

#include <GLES3/gl3.h>
#include <SDL2/SDL.h>

#include <cstring>

namespace sdl {

namespace {
[[maybe_unused]] constexpr GLuint64 kFenceTimeout =
    250'000'000;  // ns: a lost context does not hang the game
}

Window::~Window() {
    Close();
}

bool Window::Open(const WindowOptions& o, std::string& error) {
    // Touches must not also arrive as mouse clicks (or the other way round):
    // the game reads both, and one swipe would count twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no video: ") + SDL_GetError();
        return false;
    }
    ownsVideo_ = true;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(o.title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width,
                               o.height, flags);
    if (!window_) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        Close();
        return false;
    }
    fullscreen_ = o.fullscreen;
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        error = std::string("no OpenGL ES 3.0 context: ") + SDL_GetError();
        Close();
        return false;
    }
    SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
    // Vsync where the driver offers it; adaptive first, then plain.
    if (o.vsync && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    if (!o.vsync) SDL_GL_SetSwapInterval(0);
    return true;
}

void Window::Close() {
    if (fence_) glDeleteSync(static_cast<GLsync>(fence_));
    fence_ = nullptr;
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    context_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    ownsVideo_ = false;
}

void Window::Present() {
    if (!window_) return;
    SDL_GL_SwapWindow(window_);
#ifndef __EMSCRIPTEN__
    // At most one frame in flight behind the one just presented: a driver
    // that does not block on swaps otherwise piles frames up in memory. (A
    // browser paces its frames itself, and WebGL cannot wait on a fence.)
    if (fence_) {
        glClientWaitSync(static_cast<GLsync>(fence_), GL_SYNC_FLUSH_COMMANDS_BIT, kFenceTimeout);
        glDeleteSync(static_cast<GLsync>(fence_));
    }
    fence_ = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
#endif
}

double Window::RefreshRate() const {
    SDL_DisplayMode mode{};
    const int display = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
    if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) != 0 || mode.refresh_rate <= 0)
        return 60;
    return mode.refresh_rate;
}

void Window::ToggleFullscreen() {
    if (!window_) return;
    fullscreen_ = !fullscreen_;
    SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void Window::Size(int& w, int& h) const {
    w = h = 0;
    if (window_) SDL_GetWindowSize(window_, &w, &h);
}

void Window::DrawableSize(int& w, int& h) const {
    w = h = 0;
    if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
}

bool Window::ReadPixels(std::vector<uint8_t>& rgba, int& w, int& h) const {
    DrawableSize(w, h);
    if (w <= 0 || h <= 0) return false;
    std::vector<uint8_t> flipped(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
    if (glGetError() != GL_NO_ERROR) return false;
    rgba.resize(flipped.size());
    const size_t row = static_cast<size_t>(w) * 4;
    for (int y = 0; y < h; ++y)
        std::memcpy(&rgba[static_cast<size_t>(y) * row],
                    &flipped[static_cast<size_t>(h - 1 - y) * row], row);
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;  // a picture, not a mask
    return true;
}

FrameClock::FrameClock() : last_(SDL_GetPerformanceCounter()) {}

float FrameClock::Clamp(float s) {
    if (!(s > 0)) return 0;  // also NaN
    return s > kMaxFrame ? kMaxFrame : s;
}

float FrameClock::Tick() {
    const uint64_t now = SDL_GetPerformanceCounter();
    const double s =
        static_cast<double>(now - last_) / static_cast<double>(SDL_GetPerformanceFrequency());
    last_ = now;
    return Clamp(static_cast<float>(s));
}

}  // namespace sdl

namespace sdl {

// A little under the display's period, so that frames a honoured vsync
// spaces out are never held back on top of it.
FramePacer::FramePacer(double hz) : gap_(0.95 / (hz >= 20 && hz <= 500 ? hz : 60.0)) {}

double FramePacer::WaitAfter(double now) {
    if (last_ < 0 || now - last_ >= gap_) {
        // On time or late: start the next frame at once, and never hurry
        // frames after a stall to make up for it.
        last_ = now;
        return 0;
    }
    const double wait = last_ + gap_ - now;
    last_ += gap_;
    return wait;
}

}  // namespace sdl
