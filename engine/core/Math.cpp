#include "engine/core/Math.h"

namespace eng {

Quat Quat::Euler(float xDeg, float yDeg, float zDeg) {
    auto axis = [](float deg, float ax, float ay, float az) {
        float h = deg * kDeg2Rad * 0.5f, s = std::sin(h);
        return Quat{ax * s, ay * s, az * s, std::cos(h)};
    };
    // Most turns are about one axis: a zero angle costs no trigonometry, and
    // the first turn needs no product (identity times a turn gives exactly the
    // turn with plain zeros, which is what is built).
    auto first = [](float deg, int a) {
        const float h = deg * kDeg2Rad * 0.5f, s = std::sin(h);
        return Quat{a == 0 ? s : 0.0f, a == 1 ? s : 0.0f, a == 2 ? s : 0.0f, std::cos(h)};
    };
    if (yDeg == 0 && xDeg == 0) return zDeg != 0 ? first(zDeg, 2) : identity();
    Quat q = yDeg != 0 ? axis(yDeg, 0, 1, 0) : first(xDeg, 0);
    if (yDeg != 0 && xDeg != 0) q = q * axis(xDeg, 1, 0, 0);
    if (zDeg != 0) q = q * axis(zDeg, 0, 0, 1);
    return q;
}

Vec3 Quat::EulerAngles() const {
    // Inverse of Euler() for the y-x-z order.
    float sinX = 2.0f * (w * x - y * z);
    sinX = Clamp(sinX, -1.0f, 1.0f);
    float ex = std::asin(sinX);
    float ey = std::atan2(2.0f * (w * y + x * z), 1.0f - 2.0f * (x * x + y * y));
    float ez = std::atan2(2.0f * (w * z + x * y), 1.0f - 2.0f * (x * x + z * z));
    auto deg = [](float r) {
        float d = r / kDeg2Rad;
        return d < 0 ? d + 360.0f : d;
    };
    return {deg(ex), deg(ey), deg(ez)};
}

}  // namespace eng
