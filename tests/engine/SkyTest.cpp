/*
 * Checks the colour of the sky by direction and the cloud patches of the mesh built from the same
 * two colours. The first test samples the gradient from the horizon to straight up. The second
 * unpacks each cloud's grid of vertices, compares its border with the gradient in that direction,
 * and records the arc of bearings it covers. Those arcs are then compared pair by pair to show
 * that no two clouds overlap.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "engine/render/Sky.h"

using eng::Color;
using eng::SkyMesh;
using eng::Vec3;

namespace {

const Color kHorizon{0.75f, 0.85f, 1.0f, 1}, kZenith{0.27f, 0.52f, 0.98f, 1};

struct Vertex {
    Vec3 dir;
    float radius, density, white;
    Color color;
};

// Unpacks vertex i from the flat float array: position at 0 to 2, density at 6, white at 7 and
// colour at 8 to 10. The direction is the position divided by its length, so the position must not
// be the origin.
Vertex At(const SkyMesh& m, size_t i) {
    const float* v = &m.vertices[i * SkyMesh::kFloats];
    const Vec3 p{v[0], v[1], v[2]};
    const float r = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    return {{p.x / r, p.y / r, p.z / r}, r, v[6], v[7], {v[8], v[9], v[10], 1}};
}

float Degrees(float rad) {
    return rad * 180.0f / 3.14159265f;
}

TEST(Sky, TheDomeRisesFromTheHorizonsColourToTheZeniths) {
    struct Case {
        const char* what;
        Vec3 dir;
        Color want;
    } cases[] = {
        {"on the horizon", {0, 0, 1}, kHorizon},
        {"below it", {0, -0.5f, 0.866f}, kHorizon},
        {"overhead", {0, 1, 0}, kZenith},
    };
    for (const Case& c : cases) {
        const Color got = eng::SkyGradient(c.dir, kHorizon, kZenith);
        EXPECT_NEAR(got.r, c.want.r, 1e-5f) << c.what;
        EXPECT_NEAR(got.b, c.want.b, 1e-5f) << c.what;
    }
    // Deeper all the way up, fastest low down.
    float last = 2, lastStep = 1;
    // The start values let the first sample through: red is 0.75 at the horizon, below 2. From 10
    // degrees on, each drop in red may be no larger than the one before, which makes the change
    // fastest low down.
    for (int e = 0; e <= 90; e += 10) {
        const float a = static_cast<float>(e) * 3.14159265f / 180;
        const float r = eng::SkyGradient({0, std::sin(a), std::cos(a)}, kHorizon, kZenith).r;
        EXPECT_LT(r, last) << e << " degrees up";
        if (e > 0) {
            EXPECT_LE(last - r, lastStep + 1e-6f) << e << " degrees up";
            lastStep = last - r;
        }
        last = r;
    }
}

TEST(Sky, EveryCloudMeetsTheDomeWithoutASeamAndNoneCoversAnother) {
    const SkyMesh m = eng::BuildSky(kHorizon, kZenith);
    ASSERT_GE(m.clouds.size(), 6u);
    // Arcs of bearing, degrees: where each starts (0 to 360) and how long.
    std::vector<std::pair<float, float>> arcs;
    // Brings an angle into 0 to 360. The inner fmod keeps the sign, so -30 becomes 330 only once
    // 360 is added; the outer one takes 370 back to 10.
    auto wrap = [](float d) { return std::fmod(std::fmod(d, 360.0f) + 360.0f, 360.0f); };
    bool ahead = false;
    for (const SkyMesh::Cloud& c : m.clouds) {
        // Row first, then column: with 5 rows of 9 this is 2 * 9 + 4 = 22 past the cloud's first
        // vertex.
        const Vertex middle = At(m, c.first + c.rows / 2 * c.cols + c.cols / 2);
        // Bearing 0 is along +z and 90 along +x.
        const float centre = Degrees(std::atan2(middle.dir.x, middle.dir.z));
        float lo = 1e9f, hi = -1e9f, densest = 0;
        for (uint32_t r = 0; r < c.rows; ++r)
            for (uint32_t k = 0; k < c.cols; ++k) {
                const Vertex v = At(m, c.first + r * c.cols + k);
                EXPECT_LT(v.radius, SkyMesh::kDomeRadius);
                densest = std::max(densest, v.density);
                const bool edge = r == 0 || k == 0 || r + 1 == c.rows || k + 1 == c.cols;
                if (edge) {
                    // Where the cloud's grid ends it must look as the dome does.
                    EXPECT_EQ(v.density, 0) << "cloud at " << c.first;
                    const Color dome = eng::SkyGradient(v.dir, kHorizon, kZenith);
                    EXPECT_NEAR(v.color.r, dome.r, 1e-6f);
                    EXPECT_NEAR(v.color.g, dome.g, 1e-6f);
                    EXPECT_NEAR(v.color.b, dome.b, 1e-6f);
                }
                const float bearing = Degrees(std::atan2(v.dir.x, v.dir.z));
                // Offset from the cloud's centre, from -180 up to 180. For a bearing of -170 and a
                // centre of 170 it gives 20, not -340; otherwise a cloud lying across the back
                // would seem to span nearly the whole circle.
                const float off = wrap(bearing - centre + 180) - 180;
                lo = std::min(lo, off);
                hi = std::max(hi, off);
                const float up = Degrees(std::asin(v.dir.y));
                if (v.density > 0.8f && std::fabs(bearing) < 15 && up > 0 && up < 10) ahead = true;
            }
        EXPECT_GT(eng::CloudCover(densest), 0.99f) << "a cloud that never turns white";
        arcs.push_back({wrap(centre + lo), hi - lo});
    }
    for (size_t i = 0; i < arcs.size(); ++i)
        for (size_t j = i + 1; j < arcs.size(); ++j) {
            const auto [a, la] = arcs[i];
            const auto [b, lb] = arcs[j];
            // Going round from either start, the other arc must begin at or past this one's end.
            // An arc from 350 of length 20 clears one starting at 15 (25 on) but not one at 5 (15
            // on).
            EXPECT_TRUE(wrap(b - a) >= la && wrap(a - b) >= lb)
                << "clouds " << i << " and " << j << " overlap";
        }
    EXPECT_TRUE(ahead) << "no cloud low ahead, where the cameras look";
}

}  // namespace
