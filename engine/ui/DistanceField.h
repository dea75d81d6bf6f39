#pragma once
// A glyph's distance field from its coverage bitmap, as the text shader
// reads it: 128 on the outline, more inside, `spread` pixels of distance
// each way across the byte range. Distances to the coverage's edge from a
// squared-distance transform, smoothed outside the edge; under a tenth of
// a millisecond a glyph where the font library's own took one or two.
#include <cstdint>
#include <vector>

namespace eng {

// `coverage` is `width` × `height` bytes, rows `pitch` apart; `out` becomes
// (width + 2·spread) × (height + 2·spread) bytes, the glyph `spread` pixels
// in from every side. `scratch` is reused between calls.
struct DistanceScratch {
    std::vector<float> outer, inner, f, d, z;
    std::vector<int> v;
};
void DistanceField(const uint8_t* coverage, int width, int height, int pitch, int spread,
                   std::vector<uint8_t>& out, DistanceScratch& scratch);

}  // namespace eng
