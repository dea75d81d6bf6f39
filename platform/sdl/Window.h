#pragma once
// The game's window with an OpenGL ES 3.0 context: portrait by default,
// resizable, high-DPI aware, with a full-screen switch.
#include <cstdint>
#include <string>
#include <vector>

struct SDL_Window;

namespace sdl {

struct WindowOptions {
    int width = 540, height = 960;  // in screen points
    bool fullscreen = false;
    bool vsync = true;
    const char* title = "Endless Lanes";
};

class Window {
  public:
    Window() = default;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Starts SDL's video and opens the window; false with `error` when no
    // window or no GL ES 3.0 context can be had.
    bool Open(const WindowOptions& options, std::string& error);
    void Close();
    bool isOpen() const { return window_ != nullptr; }

    void Present();
    // The display's refresh rate in frames a second (60 when it tells none).
    double RefreshRate() const;
    void ToggleFullscreen();
    bool fullscreen() const { return fullscreen_; }

    // Sizes: the window in points, its drawable area in pixels.
    void Size(int& w, int& h) const;
    void DrawableSize(int& w, int& h) const;
    // The frame just drawn (before Present), top row first, RGBA.
    bool ReadPixels(std::vector<uint8_t>& rgba, int& w, int& h) const;
    SDL_Window* handle() const { return window_; }

  private:
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    void* fence_ = nullptr;  // the last presented frame's
    bool fullscreen_ = false;
    bool ownsVideo_ = false;
};

// Frame times as the engine should see them: measured, never negative and
// clamped so a stall (a dragged window, a breakpoint) is not a leap.
class FrameClock {
  public:
    static constexpr float kMaxFrame = 0.1f;
    FrameClock();
    // Seconds since the previous call (or since it was made), clamped.
    float Tick();
    static float Clamp(float seconds);

  private:
    uint64_t last_ = 0;
};

// Keeps frames to the display's rate when presenting does not wait for it
// (no vsync, or a driver that ignores it, as the offscreen one does): left
// alone such a loop draws as fast as it can and a software driver queues
// the frames until it stalls for seconds. A honoured vsync never waits here.
class FramePacer {
  public:
    explicit FramePacer(double refreshHz);
    // After a frame was presented at `now` (seconds on any steady clock):
    // how long to wait before the next frame begins.
    double WaitAfter(double now);
    double gap() const { return gap_; }

  private:
    double gap_;
    double last_ = -1;
};

}  // namespace sdl
