// Every picture the art registers, drawn through the renderer on a widget
// of its own size, looks as its painter made it: not a white square, not
// nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/render/Resources.h"
#include "engine/ui/Widgets.h"
#include "scene/art/ArtIds.h"
#include "tests/platform/RenderHarness.h"

namespace testing_support {
namespace {

// Every picture by name: each declared id, and whatever else is registered.
std::vector<std::string> EveryPicture() {
    std::vector<std::string> names;
    for (size_t i = 0; i < scene::art::kPictureCount; ++i)
        names.emplace_back(scene::art::Name(static_cast<scene::art::PictureId>(i)));
    std::set<std::string> declared(names.begin(), names.end());
    eng::Resources::ForEachTexture([&](std::string_view name) {
        if (!declared.count(std::string(name))) names.emplace_back(name);
    });
    return names;
}

// A canvas over everything, in window pixels: a black backdrop and one
// widget at (kX, kY) from the bottom left, as large as its picture, so each
// texel lands on one pixel whatever the filter.
struct Stand {
    static constexpr int kX = 40, kY = 60;
    eng::Image* picture = nullptr;
    explicit Stand(eng::World& w) {
        eng::GameObject& root = w.CreateObject("PictureStand");
        auto* canvas = root.AddComponent<eng::Canvas>();
        canvas->sortingOrder = 1000;
        canvas->referenceResolution = {RenderHarness::kWidth, RenderHarness::kHeight};
        root.AddComponent<eng::RectTransform>();
        eng::GameObject& back = w.CreateObject("Backdrop", &root);
        auto* br = back.AddComponent<eng::RectTransform>();
        br->anchorMin = {0, 0};
        br->anchorMax = {1, 1};
        br->sizeDelta = {0, 0};
        back.AddComponent<eng::Image>()->color = {0, 0, 0, 1};
        eng::GameObject& shown = w.CreateObject("Picture", &root);
        auto* pr = shown.AddComponent<eng::RectTransform>();
        pr->anchorMin = pr->anchorMax = pr->pivot = {0, 0};
        pr->anchoredPosition = {kX, kY};
        picture = shown.AddComponent<eng::Image>();
    }
    void Show(const std::shared_ptr<eng::Texture>& t) {
        picture->sprite = t;
        picture->gameObject().GetComponent<eng::RectTransform>()->sizeDelta = {
            static_cast<float>(t->width), static_cast<float>(t->height)};
    }
};

// Pixels of `drawn` that are not the picture's texel over black (its rows
// go from the bottom up), beyond a rounding's worth in any channel.
long WrongPixels(const Picture& drawn, const eng::Texture& t) {
    long wrong = 0;
    for (int y = 0; y < t.height; ++y)
        for (int x = 0; x < t.width; ++x) {
            const uint8_t* p = &t.pixels[static_cast<size_t>((y * t.width + x) * 4)];
            const auto over = [&](int c) { return (p[c] * p[3] + 127) / 255; };
            const Picture::Px q = drawn.at(Stand::kX + x, drawn.height - 1 - (Stand::kY + y));
            if (std::abs(q.r - over(0)) > 3 || std::abs(q.g - over(1)) > 3 ||
                std::abs(q.b - over(2)) > 3)
                ++wrong;
        }
    return wrong;
}

TEST(Pictures, EveryRegisteredPictureIsDrawnAsItsPainterMadeIt) {
    RenderHarness h;
    std::string error;
    bool glMissing = false;
    if (!h.Open(error, glMissing)) {
        if (glMissing) GTEST_SKIP() << "no GL ES 3.0 context on this machine: " << error;
        FAIL() << error;
    }
    ASSERT_TRUE(h.StartGame(error)) << error;
    h.Run("frames 2");
    Stand stand(h.world());
    const std::vector<std::string> names = EveryPicture();
    ASSERT_GE(names.size(), scene::art::kPictureCount);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(eng::Resources::HasTexture(name)) << "no picture is registered by this name";
        std::shared_ptr<eng::Texture> t = eng::Resources::LoadTexture(name);
        ASSERT_TRUE(t && t->width > 0 && t->height > 0);
        ASSERT_LE(Stand::kX + t->width, RenderHarness::kWidth);
        ASSERT_LE(Stand::kY + t->height, RenderHarness::kHeight);
        stand.Show(t);
        // Drawn first: a picture painted when first drawn is painted by the
        // renderer, and only then read here.
        const Picture drawn = h.Draw();
        t->Paint();
        ASSERT_EQ(t->pixels.size(), static_cast<size_t>(t->width * t->height * 4));
        std::set<uint32_t> colours;
        for (size_t i = 0; i < t->pixels.size() && colours.size() < 2; i += 4)
            colours.insert(static_cast<uint32_t>(t->pixels[i] | t->pixels[i + 1] << 8 |
                                                 t->pixels[i + 2] << 16 | t->pixels[i + 3] << 24));
        EXPECT_GE(colours.size(), 2u) << "the painter made a flat picture";
        const long wrong = WrongPixels(drawn, *t);
        if (wrong == 0) continue;
        ADD_FAILURE() << wrong << " of " << t->width * t->height
                      << " pixels are not the painter's (" << t->width << "x" << t->height
                      << "), drawn at " << Stand::kX << "," << Stand::kY
                      << " from the bottom left: "
                      << h.Save(drawn, "picture_" + std::to_string(&name - names.data()));
    }
}

}  // namespace
}  // namespace testing_support
