/*
 * Turns a fixed table of outfit colours into small palette textures and also draws the round,
 * soft-edged blob texture. A mesh picks a colour by pointing its texture coordinate at a cell
 * through CellUv, so the same mesh can change clothes by swapping the texture. That works only
 * while CellUv and MakeOutfitTexture lay the cells out alike, which is why both use kGrid.
 */
#include "scene/art/Palette.h"

#include <cmath>
#include <string>

namespace scene::art {

namespace {
constexpr int kGrid = 4, kCellPx = 4;

constexpr eng::Color Rgb(int r, int g, int b) {
    return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f,
            static_cast<float>(b) / 255.0f, 1};
}

// Skin, hair, top, stripe, bottoms, legs, shoes, soles, dark, cheek, ribbon,
// pack body, pack metal, flame, white, belt.
const Outfit kOutfits[] = {
    // 0: pink top, denim shorts, white sneakers.
    {Rgb(255, 214, 186), Rgb(122, 66, 38), Rgb(255, 92, 150), Rgb(255, 255, 255), Rgb(58, 102, 196),
     Rgb(255, 214, 186), Rgb(250, 250, 250), Rgb(255, 70, 90), Rgb(40, 30, 40), Rgb(255, 150, 150),
     Rgb(255, 220, 60), Rgb(70, 150, 255), Rgb(200, 205, 215), Rgb(255, 170, 40),
     Rgb(255, 255, 255), Rgb(40, 40, 60)},
    // 1: yellow hoodie, black leggings, red shoes.
    {Rgb(240, 196, 160), Rgb(30, 26, 34), Rgb(255, 204, 40), Rgb(40, 40, 48), Rgb(34, 34, 44),
     Rgb(34, 34, 44), Rgb(230, 40, 50), Rgb(255, 255, 255), Rgb(30, 24, 30), Rgb(240, 140, 130),
     Rgb(230, 40, 50), Rgb(255, 120, 40), Rgb(200, 205, 215), Rgb(255, 170, 40), Rgb(255, 255, 255),
     Rgb(230, 40, 50)},
    // 2: green jersey, purple skirt, orange hair.
    {Rgb(250, 210, 180), Rgb(240, 120, 40), Rgb(60, 200, 110), Rgb(255, 255, 255),
     Rgb(150, 70, 200), Rgb(255, 255, 255), Rgb(60, 60, 80), Rgb(255, 220, 60), Rgb(40, 30, 40),
     Rgb(255, 150, 150), Rgb(150, 70, 200), Rgb(60, 200, 110), Rgb(200, 205, 215),
     Rgb(255, 170, 40), Rgb(255, 255, 255), Rgb(40, 40, 60)},
    // 3: the second model: teal tracksuit, dark buns, orange trainers.
    {Rgb(196, 140, 105), Rgb(40, 28, 40), Rgb(30, 180, 190), Rgb(255, 255, 255), Rgb(30, 60, 110),
     Rgb(30, 60, 110), Rgb(255, 130, 30), Rgb(255, 255, 255), Rgb(30, 20, 26), Rgb(220, 120, 110),
     Rgb(255, 80, 160), Rgb(255, 80, 160), Rgb(200, 205, 215), Rgb(255, 170, 40),
     Rgb(255, 255, 255), Rgb(255, 255, 255)},
};
}  // namespace

// Returns the middle of the cell: cell 6 is column 2, row 1, which gives (0.625, 0.375). Aiming at
// the middle leaves two pixels on each side, so linear filtering at full size does not mix in a
// neighbour's colour.
eng::Vec2 CellUv(Cell c) {
    int i = static_cast<int>(c);
    return {(static_cast<float>(i % kGrid) + 0.5f) / kGrid,
            (static_cast<float>(i / kGrid) + 0.5f) / kGrid};
}

const Outfit& OutfitColors(int index) {
    // An unknown index falls back to the first outfit. The limit is the last row of kOutfits and
    // has to move with the table.
    if (index < 0 || index > 3) index = 0;
    return kOutfits[index];
}

std::shared_ptr<eng::Texture> MakeOutfitTexture(int index) {
    auto t = std::make_shared<eng::Texture>();
    t->name = "outfit" + std::to_string(index);
    t->width = t->height = kGrid * kCellPx;
    t->pixels.resize(static_cast<size_t>(t->width * t->height * 4));
    const Outfit& o = OutfitColors(index);
    for (int y = 0; y < t->height; ++y)
        for (int x = 0; x < t->width; ++x) {
            // Integer division maps a 4 by 4 pixel block to one entry: x=9, y=5 gives 1 * 4 + 2 =
            // 6, the cell CellUv finds there.
            const eng::Color& c = o[static_cast<size_t>((y / kCellPx) * kGrid + x / kCellPx)];
            uint8_t* p = &t->pixels[static_cast<size_t>((y * t->width + x) * 4)];
            // Adding a half rounds to nearest, so the byte given to Rgb comes back unchanged
            // despite float error.
            p[0] = static_cast<uint8_t>(c.r * 255.0f + 0.5f);
            p[1] = static_cast<uint8_t>(c.g * 255.0f + 0.5f);
            p[2] = static_cast<uint8_t>(c.b * 255.0f + 0.5f);
            p[3] = 255;
        }
    t->version = 1;
    return t;
}

std::shared_ptr<eng::Texture> MakeBlobTexture() {
    auto t = std::make_shared<eng::Texture>();
    t->name = "blob";
    t->width = t->height = 64;
    t->pixels.resize(64 * 64 * 4);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            float dx = (static_cast<float>(x) + 0.5f) / 32.0f - 1,
                  dy = (static_cast<float>(y) + 0.5f) / 32.0f - 1;
            float d = std::sqrt(dx * dx + dy * dy);
            // Fades smoothly from 1 at the centre to 0 at the rim; halfway out it is 0.5625. The
            // cut at d >= 1 matters because the squared term grows again beyond the rim and would
            // make the corners nearly opaque.
            float a = d >= 1 ? 0 : (1 - d * d) * (1 - d * d);
            uint8_t* p = &t->pixels[static_cast<size_t>((y * 64 + x) * 4)];
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<uint8_t>(a * 255.0f);
        }
    t->version = 1;
    return t;
}

}  // namespace scene::art
