#pragma once
// The sky: one triangle over the whole screen, shaded from the fog's colour
// at the horizon to the camera's background towards the zenith.
#include <string>

#include "platform/sdl/FrameStats.h"
#include "platform/sdl/GlMath.h"

namespace eng {
class Camera;
}

namespace sdl {

class SkyPass {
  public:
    SkyPass() = default;
    ~SkyPass();
    SkyPass(const SkyPass&) = delete;
    SkyPass& operator=(const SkyPass&) = delete;

    bool Init(std::string& error);
    void Release();
    // `tanX`, `tanY`: half the view's width and height at unit distance;
    // `camera` may be null (a default zenith).
    void Draw(const CameraBasis& basis, float tanX, float tanY, const eng::Camera* camera,
              FrameStats& stats);

  private:
    unsigned program_ = 0, buffer_ = 0, vao_ = 0;
    int right_ = -1, up_ = -1, forward_ = -1, tan_ = -1, horizon_ = -1, zenith_ = -1;
};

}  // namespace sdl
