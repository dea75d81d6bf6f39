/*
 * Draws five 128 by 128 icons out of layered signed-distance shapes and hands their makers to the
 * art registry. Each icon function adds colour and shape pairs to a Canvas from back to front,
 * then ends with Done, which moves them into the texture's paint callback. The pixels are worked
 * out only when that callback runs: Paint samples each shape at the pixel centres, blends the
 * layer over those below it and turns the rows upside down at the end. A shape is a function from
 * a point to a distance, negative inside, so shapes combine with min and max.
 */
#include "scene/ui/StoreIcons.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/RenderData.h"
#include "scene/art/ArtIds.h"

namespace scene::ui {
namespace {

// The shapes below are given in pixels of a 128 picture, so another size here would crop the icons
// or leave them in a corner, not scale them.
constexpr int kSize = 128;

struct Rgba {
    float r, g, b, a;
};

// A picture painted in layers: each layer gives, for a pixel centre (x right,
// y down, 0..kSize), its signed distance to a shape; edges are smoothed over
// a pixel.
class Canvas {
  public:
    using Shape = std::function<float(float, float)>;
    explicit Canvas(const char* name) : name_(name) {}
    void Layer(Rgba c, Shape dist) { layers_.push_back({c, std::move(dist)}); }
    // The picture, painted when first drawn: most of them are in the store,
    // not on the screen the game opens on.
    std::shared_ptr<eng::Texture> Done() {
        auto t = std::make_shared<eng::Texture>();
        t->name = name_;
        t->width = t->height = kSize;
        // Moving the layers out leaves this canvas empty, so Done comes last and once. The
        // callback reads its layers without changing them, so running it again gives the same
        // picture.
        t->paint = [layers = std::move(layers_)](eng::Texture& out) { Paint(layers, out); };
        return t;
    }

  private:
    struct Painted {
        Rgba color;
        Shape dist;
    };
    static void Paint(const std::vector<Painted>& layers, eng::Texture& t) {
        std::vector<Rgba> px(static_cast<size_t>(kSize * kSize), Rgba{0, 0, 0, 0});
        for (const Painted& l : layers) {
            const Rgba c = l.color;
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x) {
                    const float d =
                        l.dist(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
                    // Full cover from half a pixel inside the edge, none from half a pixel
                    // outside: d = -0.5 gives 1, d = 0 gives 0.5, d = 0.5 gives 0, each times the
                    // layer's alpha.
                    const float cover = std::clamp(0.5f - d, 0.0f, 1.0f) * c.a;
                    if (cover <= 0) continue;
                    Rgba& p = px[static_cast<size_t>(y * kSize + x)];
                    // Source-over blending with colours not multiplied by alpha, hence the
                    // division by the new alpha. It can't be zero, as cover is above zero here.
                    // Half cover over an opaque pixel gives a = 0.5 + 1 * 0.5 = 1 and the mean of
                    // both colours.
                    const float keep = 1 - cover;
                    const float a = cover + p.a * keep;
                    p.r = (c.r * cover + p.r * p.a * keep) / a;
                    p.g = (c.g * cover + p.g * p.a * keep) / a;
                    p.b = (c.b * cover + p.b * p.a * keep) / a;
                    p.a = a;
                }
        }
        // Painted with y down; the picture's rows go from the bottom up.
        t.pixels.resize(px.size() * 4);
        // Output row 0 takes painted row 127 and output row 127 takes painted row 0; columns stay
        // as they are.
        for (size_t i = 0; i < px.size(); ++i) {
            const size_t row = i / kSize, col = i % kSize;
            const Rgba& p = px[(kSize - 1 - row) * kSize + col];
            t.pixels[i * 4 + 0] = static_cast<uint8_t>(std::lround(p.r * 255));
            t.pixels[i * 4 + 1] = static_cast<uint8_t>(std::lround(p.g * 255));
            t.pixels[i * 4 + 2] = static_cast<uint8_t>(std::lround(p.b * 255));
            t.pixels[i * 4 + 3] = static_cast<uint8_t>(std::lround(p.a * 255));
        }
    }

    std::string name_;
    std::vector<Painted> layers_;
};

auto Circle(float cx, float cy, float r) {
    return [=](float x, float y) { return std::hypot(x - cx, y - cy) - r; };
}
auto Ring(float cx, float cy, float r, float width) {
    // The distance to the circle line, less half the width: r = 10 and width = 4 cover what lies 8
    // to 12 from the centre.
    return [=](float x, float y) { return std::fabs(std::hypot(x - cx, y - cy) - r) - width / 2; };
}
// A rectangle with rounded corners, centre (cx, cy), half sizes hw, hh.
auto Box(float cx, float cy, float hw, float hh, float round = 0) {
    return [=](float x, float y) {
        // Measures from an inner box smaller by `round`, then takes `round` off again, so hw and
        // hh include the corners: Box(22, 56, 3, 16, 3) is 6 wide and 32 tall with fully round
        // ends.
        const float qx = std::fabs(x - cx) - hw + round, qy = std::fabs(y - cy) - hh + round;
        return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) +
               std::min(std::max(qx, qy), 0.0f) - round;
    };
}
// A triangle by its corners (any winding): the largest of the distances
// past its three edges, negative inside.
auto Triangle(float ax, float ay, float bx, float by, float cx, float cy) {
    auto edge = [](float px, float py, float qx, float qy, float x, float y) {
        const float ex = qx - px, ey = qy - py;
        // Signed distance from the line through p and q; p and q must differ, or the length
        // divided by is zero.
        return ((x - px) * ey - (y - py) * ex) / std::hypot(ex, ey);
    };
    const float mx = (ax + bx + cx) / 3, my = (ay + by + cy) / 3;
    // The centroid lies inside, so its side of the first edge tells the winding; s flips the sign
    // where needed to make the inside negative for all three edges.
    const float s = edge(ax, ay, bx, by, mx, my) > 0 ? -1.0f : 1.0f;
    return [=](float x, float y) {
        return std::max({s * edge(ax, ay, bx, by, x, y), s * edge(bx, by, cx, cy, x, y),
                         s * edge(cx, cy, ax, ay, x, y)});
    };
}

constexpr Rgba kGoldDark{0.80f, 0.52f, 0.05f, 1}, kGold{1.0f, 0.80f, 0.16f, 1},
    kGoldLight{1.0f, 0.93f, 0.55f, 1}, kWhite{1, 1, 1, 1}, kShadow{0, 0, 0, 0.25f};

void CoinLayers(Canvas& c, float cx, float cy, float r) {
    // The shadow's shift is fixed in pixels while the rest scales with r. A coin at 62 with r = 54
    // has its shadow end at 62 + 4 + 54 = 120, still within the picture.
    c.Layer(kShadow, Circle(cx + 3, cy + 4, r));
    c.Layer(kGoldDark, Circle(cx, cy, r));
    c.Layer(kGold, Circle(cx, cy, r * 0.84f));
    c.Layer(kGoldDark, Ring(cx, cy, r * 0.62f, r * 0.08f));
    c.Layer(kGoldLight, Box(cx, cy, r * 0.12f, r * 0.38f, r * 0.1f));
    c.Layer({1, 1, 1, 0.55f}, Circle(cx - r * 0.42f, cy - r * 0.42f, r * 0.12f));
}

std::shared_ptr<eng::Texture> Coin() {
    Canvas c("icon_coin");
    CoinLayers(c, 62, 62, 54);
    return c.Done();
}

std::shared_ptr<eng::Texture> DoubleCoins() {
    Canvas c("icon_doublecoins");
    CoinLayers(c, 46, 50, 38);
    // Painted second, so this coin and its shadow fall on the first one.
    CoinLayers(c, 80, 78, 38);
    return c.Done();
}

std::shared_ptr<eng::Texture> Magnet() {
    Canvas c("icon_magnet");
    const Rgba red{0.90f, 0.20f, 0.22f, 1}, dark{0.62f, 0.10f, 0.14f, 1},
        steel{0.86f, 0.88f, 0.92f, 1};
    // A U open at the top: a thick ring's lower half and two legs.
    auto u = [](float x, float y) {
        // The ring covers 19 to 49 px from (64, 64), and the legs, 30 wide about x = 30 and x =
        // 98, have the same thickness, so they join flush. Above y = 64 the added 1000 rules the
        // ring out, leaving the legs alone.
        const float ring = std::fabs(std::hypot(x - 64, y - 64) - 34) - 15;
        const float lower = y < 64 ? std::hypot(std::max(std::fabs(x - 64) - 49, 0.0f), 64 - y) : 0;
        const float legs = std::min(Box(30, 46, 15, 26)(x, y), Box(98, 46, 15, 26)(x, y));
        return std::min(std::max(ring, y < 64 ? lower + ring * 0 + 1e3f * (y < 64) : ring), legs);
    };
    c.Layer(kShadow, [&](float x, float y) { return u(x - 3, y - 4); });
    c.Layer(dark, u);
    c.Layer(red, [&](float x, float y) { return u(x, y) + 3; });
    c.Layer(steel, Box(30, 28, 15, 10, 2));
    c.Layer(steel, Box(98, 28, 15, 10, 2));
    c.Layer({1, 1, 1, 0.45f}, Box(22, 56, 3, 16, 3));
    return c.Done();
}

std::shared_ptr<eng::Texture> Jetpack() {
    Canvas c("icon_jetpack");
    const Rgba body{0.32f, 0.56f, 0.95f, 1}, dark{0.16f, 0.30f, 0.62f, 1},
        flame{1.0f, 0.55f, 0.12f, 1}, core{1.0f, 0.90f, 0.35f, 1};
    // Flames go first: they start at y = 88, and the housing, which reaches down to 90, and the
    // nozzles painted later hide their flat tops.
    for (float x : {42.0f, 86.0f}) {
        c.Layer(flame, Triangle(x - 13, 88, x + 13, 88, x, 124));
        c.Layer(core, Triangle(x - 7, 88, x + 7, 88, x, 110));
    }
    c.Layer(kShadow, Box(67, 56, 44, 38, 18));
    c.Layer(dark, Box(64, 52, 44, 38, 18));
    for (float x : {42.0f, 86.0f}) {
        c.Layer(body, Box(x, 50, 17, 36, 16));
        c.Layer({1, 1, 1, 0.4f}, Box(x - 8, 44, 3, 20, 3));
        c.Layer(dark, Box(x, 90, 11, 5, 2));
    }
    c.Layer(kGold, Box(64, 50, 6, 24, 3));
    return c.Done();
}

std::shared_ptr<eng::Texture> Unicorn() {
    Canvas c("icon_unicorn");
    const Rgba pink{1.0f, 0.45f, 0.78f, 1}, violet{0.62f, 0.42f, 1.0f, 1},
        cream{1.0f, 0.97f, 0.95f, 1}, eye{0.15f, 0.12f, 0.25f, 1};
    // Mane behind the head, head and muzzle, horn, ear, eye.
    c.Layer(violet, Circle(44, 56, 30));
    c.Layer(pink, Circle(50, 40, 24));
    c.Layer(pink, Circle(36, 78, 20));
    c.Layer(kShadow, Circle(70, 66, 34));
    c.Layer(cream, Circle(66, 62, 32));
    c.Layer(cream, Box(90, 86, 22, 18, 16));
    c.Layer({1.0f, 0.80f, 0.82f, 1}, Circle(104, 92, 5));
    // The ear and horn have their base corners inside the head circle; the ear shares its cream,
    // so no seam shows.
    c.Layer(cream, Triangle(52, 36, 66, 34, 54, 14));
    c.Layer(kGold, Triangle(68, 34, 82, 38, 90, 2));
    c.Layer(kGoldDark, Box(79, 22, 6, 1.5f));
    c.Layer(eye, Circle(72, 58, 6));
    c.Layer(kWhite, Circle(74, 56, 2));
    return c.Done();
}

}  // namespace

void RegisterStoreIcons() {
    art::Register(art::PictureId::icon_coin, Coin);
    art::Register(art::PictureId::icon_magnet, Magnet);
    art::Register(art::PictureId::icon_jetpack, Jetpack);
    art::Register(art::PictureId::icon_doublecoins, DoubleCoins);
    art::Register(art::PictureId::icon_unicorn, Unicorn);
}

}  // namespace scene::ui
