#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/World.h"
#include "engine/render/RenderData.h"
#include "tests/support/TestWorld.h"

namespace {

float Degrees(float tanHalf) {
    return 2 * std::atan(tanHalf) / eng::kDeg2Rad;
}

// A limit on the horizontal view narrows the vertical one only in windows
// wide enough to pass it; the ray through a window's edge follows the view drawn.
TEST(Camera, AWideWindowNarrowsTheVerticalViewToKeepTheHorizontalLimit) {
    testing_support::TestWorld tw;
    eng::GameObject& o = tw.world->CreateObject("Main Camera");
    auto* cam = o.AddComponent<eng::Camera>();
    cam->fieldOfView = 60;
    struct Case {
        float limit;
        int width, height;
        float vertical;  // the view drawn, in degrees
    };
    const float tan30 = std::tan(30 * eng::kDeg2Rad);
    const Case cases[] = {
        {0, 1280, 720, 60},  // no limit: the wide window keeps 60
        {75, 540, 960, 60},  // portrait: far inside the limit
        {75, 1080, 2400, 60},
        {75, 1000, 1000, 60},  // square: 60 across too
        {75, 1280, 720, Degrees(std::tan(37.5f * eng::kDeg2Rad) * 720 / 1280)},
        {75, 2400, 1080, Degrees(std::tan(37.5f * eng::kDeg2Rad) * 1080 / 2400)},
        {90, 1280, 720, Degrees(1.0f * 720 / 1280)},
        {Degrees(tan30 * 16 / 9), 1280, 720, 60},  // exactly at the limit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.limit) + " at " + std::to_string(c.width) + "x" +
                     std::to_string(c.height));
        cam->maxHorizontalFov = c.limit;
        const float aspect = static_cast<float>(c.width) / static_cast<float>(c.height);
        EXPECT_NEAR(cam->VerticalFov(aspect), c.vertical, 0.01f);
        EXPECT_FLOAT_EQ(cam->fieldOfView, 60);  // the camera's own setting stays
        const float tanY = std::tan(c.vertical * eng::kDeg2Rad * 0.5f);
        const eng::Vec3 top = cam->ScreenPointToRay({c.width * 0.5f, static_cast<float>(c.height)},
                                                    c.width, c.height);
        EXPECT_NEAR(top.y / top.z, tanY, 1e-4f);
        const eng::Vec3 side = cam->ScreenPointToRay({static_cast<float>(c.width), c.height * 0.5f},
                                                     c.width, c.height);
        EXPECT_NEAR(side.x / side.z, tanY * aspect, 1e-4f);
        if (c.limit > 0) {
            EXPECT_LE(Degrees(side.x / side.z), c.limit + 0.01f);
        }
    }
}

}  // namespace
