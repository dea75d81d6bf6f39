#pragma once
// The game on the offscreen video driver: a window with a GL context, the
// renderer, the game's font and the scenario driver, for render tests and
// the render benchmark.
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/SimDriver.h"
#include "engine/core/World.h"
#include "engine/ui/Widgets.h"
#include "platform/sdl/Font.h"
#include "platform/sdl/Renderer.h"
#include "platform/sdl/Window.h"

namespace testing_support {

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // top row first
    struct Px {
        int r, g, b;
    };
    // y counts from the top.
    Px at(int x, int y) const {
        const uint8_t* p =
            &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) *
                  4];
        return {p[0], p[1], p[2]};
    }
};

class RenderHarness {
  public:
    static constexpr int kWidth = 540, kHeight = 960;

    // Opens everything; false with `error` when no GL context can be had
    // (`glMissing` tells that case from a real fault).
    bool Open(std::string& error, bool& glMissing, int width = kWidth, int height = kHeight);
    ~RenderHarness();

    // Starts the game under the scenario driver and runs script lines.
    bool StartGame(std::string& error, const SimOptions& options = {});
    void Run(const std::string& lines);
    eng::World& world() { return *eng::World::Current(); }

    // The current state drawn, with or without widgets (and their text).
    Picture Draw(bool world = true, bool ui = true, bool text = true);
    const sdl::FrameStats& stats() const { return renderer_->stats(); }
    sdl::Renderer& renderer() { return *renderer_; }
    bool fontLoaded() const { return font_.loaded(); }
    sdl::Font& font() { return font_; }
    // Saves under the test's working folder (inside the build folder).
    std::string Save(const Picture& p, const std::string& name);

  private:
    sdl::Window window_;
    std::unique_ptr<sdl::Renderer> renderer_;
    sdl::Font font_;
    std::ostringstream dumps_;
    std::unique_ptr<SimDriver> driver_;
};

// The pixels of a canvas rectangle (canvas units, origin bottom left) on a
// picture of the screen size, as x0, y0 (top), x1, y1 in picture rows.
struct PixelRect {
    int x0, y0, x1, y1;
};
PixelRect ToPixels(const eng::Canvas& canvas, const eng::Rect& r, int width, int height);
// Share of pixels in `r` that differ by more than `tolerance` in any channel.
double DifferingShare(const Picture& a, const Picture& b, PixelRect r, int tolerance = 24);

}  // namespace testing_support
