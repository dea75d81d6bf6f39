#pragma once
// What one frame cost the GPU, in total and per pass.
#include <cstdint>

namespace sdl {

struct FrameStats {
    int drawCalls = 0;
    int64_t triangles = 0;
    int objects = 0;  // mesh instances drawn
    int culled = 0;
    int placed = 0;           // renderers whose placement was worked out afresh (they moved)
    int uploads = 0;          // meshes and pictures sent to the GPU
    int64_t uploadBytes = 0;  // all data sent: meshes, pictures, instances, widgets
    // Renderers in view that the frame had no room for (none should be).
    int dropped = 0;
    // The draw calls by pass, for finding where they go.
    int skyDraws = 0, worldDraws = 0, sparkDraws = 0, uiDraws = 0;
    int64_t skyTriangles = 0, worldTriangles = 0, sparkTriangles = 0, uiTriangles = 0;
};

}  // namespace sdl
