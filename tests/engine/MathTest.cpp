/*
 * Checks that eng::SaturatingAdd and eng::SaturatingMul give the exact result where it fits an int
 * and stop at kMax or kMin where it does not, from a table of operand pairs.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/core/Math.h"

namespace {

constexpr int kMax = std::numeric_limits<int>::max();
constexpr int kMin = std::numeric_limits<int>::min();

TEST(SaturatingMath, SumsAndProductsStopAtTheEndsOfInt) {
    struct Case {
        int a, b, sum, product;
    };
    // The last two products pass the ends narrowly: -1073741825 * 2 is two below kMin, 1073741824
    // * 2 is one above kMax.
    const Case cases[] = {
        {2, 3, 5, 6},
        {-7, 4, -3, -28},
        {0, kMin, kMin, 0},
        {kMax, 0, kMax, 0},
        {kMax, 1, kMax, kMax},
        {2147480000, 15000, kMax, kMax},
        {kMax - 1, 1, kMax, kMax - 1},
        {kMax, kMax, kMax, kMax},
        {kMin, -1, kMin, kMax},
        {kMin, kMin, kMin, kMax},
        {kMax, kMin, -1, kMin},
        {kMin + 1, -1, kMin, kMax},
        {-1073741825, 2, -1073741823, kMin},
        {1073741824, 2, 1073741826, kMax},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " and " << c.b);
        EXPECT_EQ(eng::SaturatingAdd(c.a, c.b), c.sum);
        EXPECT_EQ(eng::SaturatingAdd(c.b, c.a), c.sum) << "either order";
        EXPECT_EQ(eng::SaturatingMul(c.a, c.b), c.product);
    }
    static_assert(eng::SaturatingAdd(kMax, 1) == kMax, "usable in constant expressions");
}

}  // namespace
