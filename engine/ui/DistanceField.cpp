#include "engine/ui/DistanceField.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace eng {

namespace {

constexpr float kFar = 1e20f;

// Squared distances along one line: d[q] = min over p of (q - p)² + f[p].
void Line(float* grid, int n, int stride, DistanceScratch& s) {
    float* f = s.f.data();
    float* d = s.d.data();
    float* z = s.z.data();
    int* v = s.v.data();
    for (int i = 0; i < n; ++i) f[i] = grid[i * stride];
    // The lower envelope of the parabolas rooted at each sample; z holds
    // where each takes over from the one before.
    auto cross = [f](int q, int p) {
        return ((f[q] + static_cast<float>(q * q)) - (f[p] + static_cast<float>(p * p))) /
               static_cast<float>(2 * (q - p));
    };
    int k = 0;
    v[0] = 0;
    z[0] = -kFar;
    z[1] = kFar;
    for (int q = 1; q < n; ++q) {
        float r = cross(q, v[k]);
        // Never past the first: r is at least about -kFar / 2.
        while (r <= z[k]) r = cross(q, v[--k]);
        ++k;
        v[k] = q;
        z[k] = r;
        z[k + 1] = kFar;
    }
    k = 0;
    for (int q = 0; q < n; ++q) {
        while (z[k + 1] < static_cast<float>(q)) ++k;
        const float dq = static_cast<float>(q - v[k]);
        d[q] = dq * dq + f[v[k]];
    }
    for (int i = 0; i < n; ++i) grid[i * stride] = d[i];
}

void Transform(float* grid, int w, int h, DistanceScratch& s) {
    for (int x = 0; x < w; ++x) Line(grid + x, h, w, s);
    for (int y = 0; y < h; ++y) Line(grid + static_cast<std::ptrdiff_t>(y) * w, w, 1, s);
}

}  // namespace

void DistanceField(const uint8_t* coverage, int width, int height, int pitch, int spread,
                   std::vector<uint8_t>& out, DistanceScratch& s) {
    const int w = width + 2 * spread, h = height + 2 * spread;
    const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
    s.outer.assign(n, kFar);
    s.inner.assign(n, 0);
    const size_t line = static_cast<size_t>(std::max(w, h)) + 1;
    s.f.resize(line);
    s.d.resize(line);
    s.z.resize(line + 1);
    s.v.resize(line);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const float a = static_cast<float>(coverage[y * pitch + x]) / 255.0f;
            const size_t i = static_cast<size_t>(y + spread) * static_cast<size_t>(w) +
                             static_cast<size_t>(x + spread);
            if (a >= 1) {
                s.outer[i] = 0;
                s.inner[i] = kFar;
            } else if (a > 0) {
                // Partly covered: the edge passes through this pixel, about
                // (0.5 - a) from its centre.
                const float e = 0.5f - a;
                s.outer[i] = e > 0 ? e * e : 0;
                s.inner[i] = e < 0 ? e * e : 0;
            }
        }
    Transform(s.outer.data(), w, h, s);
    Transform(s.inner.data(), w, h, s);
    // Signed distances (> 0 outside), averaged twice over 3 × 3 outside
    // and away from the edge: distances to pixel centres step along a curve,
    // and the average takes the steps out of an outline drawn a little way
    // out while leaving a straight edge's field as it is.
    float* dist = s.outer.data();
    for (size_t i = 0; i < n; ++i) dist[i] = std::sqrt(s.outer[i]) - std::sqrt(s.inner[i]);
    float* smooth = s.inner.data();
    for (int pass = 0; pass < 2; ++pass) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float sum = 0;
                int count = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int xx = x + dx, yy = y + dy;
                        if (xx < 0 || yy < 0 || xx >= w || yy >= h) continue;
                        sum += dist[yy * w + xx];
                        ++count;
                    }
                // Only outside, and never onto the glyph: the edge keeps its
                // place and a narrow gap between strokes stays open.
                const float raw = dist[y * w + x];
                const float t = std::clamp(raw * 2 - 1, 0.0f, 1.0f);
                const float v = raw + (sum / static_cast<float>(count) - raw) * t;
                smooth[y * w + x] = raw > 0 ? std::max(v, std::min(raw, 0.5f)) : raw;
            }
        std::swap(dist, smooth);
    }
    out.resize(n);
    const float scale = 128.0f / static_cast<float>(spread);
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<uint8_t>(std::clamp(std::lround(128 - dist[i] * scale), 0L, 255L));
}

}  // namespace eng
