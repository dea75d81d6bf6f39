/*
 * Brings up an offscreen window with a GL context, draws the running game into it and hands back
 * the pixels for tests to compare. Open must succeed before Draw, and StartGame must come before
 * Run or Draw, since the driver makes the world they work on. ToPixels and DifferingShare then
 * turn a widget's canvas rectangle into picture rows and measure how much of it changed between
 * two pictures.
 */
#include "tests/platform/RenderHarness.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include <SDL2/SDL.h>

#include "platform/sdl/Png.h"

// Under the leak checker: the software GL driver and fontconfig keep a few
// allocations for the life of the process.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:swrast_dri\nleak:libLLVM\nleak:libEGL\nleak:libGLX\nleak:libgallium\n"
           "leak:libfontconfig\n";
}

namespace testing_support {

bool RenderHarness::Open(std::string& error, bool& glMissing, int width, int height) {
    // Offscreen whatever the machine has, so tests never open a real window.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // Both variables must be set before SDL starts video, which reads them to choose its driver.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    glMissing = false;
    // Video stays up between tests: the GL driver is loaded once per process
    // (and stays loaded, so leak reports can name it).
    static const bool video =
        SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 && SDL_GL_LoadLibrary(nullptr) == 0;
    (void)video;
    sdl::WindowOptions o;
    o.width = width;
    o.height = height;
    o.vsync = false;
    if (!window_.Open(o, error)) {
        // A window that fails to open is reported as missing GL, while a renderer that fails to
        // start leaves the flag false and counts as a real fault.
        glMissing = true;
        return false;
    }
    renderer_ = std::make_unique<sdl::Renderer>();
    if (!renderer_->Init(error)) return false;
    // A missing font does not fail Open; fontLoaded() tells whether text can be drawn.
    sdl::FontFile file = sdl::FindGameFont(error);
    if (!file.path.empty() && font_.Load(file, error)) renderer_->SetFont(&font_);
    return true;
}

// The order matters: the renderer gives up its GL objects while the window's context still exists.
// Open may have failed early, so the renderer can be null.
RenderHarness::~RenderHarness() {
    driver_.reset();
    if (renderer_) renderer_->Release();
    renderer_.reset();
    window_.Close();
}

bool RenderHarness::StartGame(std::string& error, const SimOptions& options) {
    driver_ = std::make_unique<SimDriver>(options, dumps_);
    return driver_->Start(error);
}

void RenderHarness::Run(const std::string& lines) {
    std::istringstream in(lines);
    std::string line;
    while (std::getline(in, line)) driver_->RunLine(line);
}

Picture RenderHarness::Draw(bool world, bool ui, bool text) {
    renderer_->SetLayers(world, ui, text);
    int w, h;
    window_.DrawableSize(w, h);
    renderer_->Render(*eng::World::Current(), w, h);
    // Layers are switched back on so that a partial picture does not affect later renders.
    renderer_->SetLayers(true, true);
    Picture p;
    window_.ReadPixels(p.rgba, p.width, p.height);
    return p;
}

std::string RenderHarness::Save(const Picture& p, const std::string& name) {
    // Beside the build's programs, whatever folder the tests run from.
    const std::filesystem::path folder =
        std::filesystem::path(LANES_SIM_PATH).parent_path() / "render-shots";
    std::filesystem::create_directories(folder);
    std::string path = (folder / (name + ".png")).string();
    std::string error;
    sdl::WritePng(path, p.width, p.height, p.rgba, error);
    return path;
}

PixelRect ToPixels(const eng::Canvas& canvas, const eng::Rect& r, int width, int height) {
    const float s = canvas.ScaleFor(width, height);
    const eng::Vec2 off = canvas.OffsetFor(width, height);
    auto clampX = [&](float v) { return std::clamp(static_cast<int>(v), 0, width); };
    auto clampY = [&](float v) { return std::clamp(static_cast<int>(v), 0, height); };
    const int x0 = clampX(off.x + r.x * s), x1 = clampX(off.x + (r.x + r.width) * s);
    const int yb = clampY(off.y + r.y * s), yt = clampY(off.y + (r.y + r.height) * s);
    // Rows count from the top, so the rectangle's top edge gives the smaller row: at scale 1 on a
    // 960 high picture, y 100 and height 50 become rows 810 to 860. Clamping leaves a rectangle
    // wholly off screen empty.
    return {x0, height - yt, x1, height - yb};
}

// The right and bottom edges are excluded and alpha is ignored. A pixel counts once however many
// channels differ, and a difference equal to the tolerance does not count. The rectangle must lie
// inside both pictures; an empty one gives 0.
double DifferingShare(const Picture& a, const Picture& b, PixelRect r, int tolerance) {
    long total = 0, differ = 0;
    for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x) {
            auto p = a.at(x, y), q = b.at(x, y);
            ++total;
            if (std::abs(p.r - q.r) > tolerance || std::abs(p.g - q.g) > tolerance ||
                std::abs(p.b - q.b) > tolerance)
                ++differ;
        }
    return total ? static_cast<double>(differ) / static_cast<double>(total) : 0;
}

}  // namespace testing_support
