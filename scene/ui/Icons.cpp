/*
 * Paints the menu's small pictures pixel by pixel into RGBA textures. RegisterIcons hands
 * art::Register one drawing function per picture id, and those functions call Speaker, Cog or
 * Banner with the arguments for that picture. BuildScreens calls it before it makes the screens,
 * because the main menu and the HUD ask art::Picture for some of these ids while they are being
 * built.
 */
#include "scene/ui/Icons.h"

#include <cmath>

#include "engine/render/Resources.h"
#include "scene/art/ArtIds.h"
#include "scene/ui/TutorialHints.h"

namespace scene::ui {
namespace {

// A speaker with sound waves, or with a cross when off; white on clear.
std::shared_ptr<eng::Texture> Speaker(bool on) {
    auto t = std::make_shared<eng::Texture>();
    t->name = on ? "icon_sound_on" : "icon_sound_off";
    t->width = t->height = 64;
    t->pixels.assign(64 * 64 * 4, 0);
    auto put = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= 64 || y >= 64) return;
        uint8_t* p = &t->pixels[static_cast<size_t>((y * 64 + x) * 4)];
        p[0] = p[1] = p[2] = p[3] = 255;
    };
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // Rows are measured from 32, so the shapes mirror about that row, while fx still
            // counts from the left edge.
            float fx = static_cast<float>(x), fy = static_cast<float>(y) - 32;
            bool box = x >= 10 && x < 22 && std::fabs(fy) < 8;
            bool cone = x >= 22 && x < 36 && std::fabs(fy) < 8 + (fx - 22) * 1.1f;
            if (box || cone) put(x, y);
            float r = std::sqrt((fx - 30) * (fx - 30) + fy * fy);
            // The waves are two arcs about (30, 32); along row 32 they fill columns 44 to 46 and
            // 52 to 54. The fy test trims them to about 49 degrees either side of that row.
            if (on && x > 38 && ((r > 13 && r < 16.5f) || (r > 21 && r < 24.5f)) &&
                std::fabs(fy) < r * 0.75f)
                put(x, y);
            // Two diagonals crossing at (49, 32), cut to rows 24 to 40.
            if (!on && x > 40 && x < 58 &&
                (std::fabs((fx - 49) - fy) < 2.2f || std::fabs((fx - 49) + fy) < 2.2f) &&
                std::fabs(fy) < 9)
                put(x, y);
        }
    return t;
}

// A cog: a ring with eight teeth round a hole; white on clear.
std::shared_ptr<eng::Texture> Cog() {
    auto t = std::make_shared<eng::Texture>();
    t->name = "icon_settings";
    t->width = t->height = 64;
    t->pixels.assign(64 * 64 * 4, 0);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const float fx = static_cast<float>(x) - 31.5f, fy = static_cast<float>(y) - 31.5f;
            const float r = std::sqrt(fx * fx + fy * fy);
            // The angle runs from -pi to pi. std::remainder turns it into the signed distance to
            // the nearest multiple of 45 degrees, so the tooth lying across the seam at pi comes
            // out whole.
            const float a = std::atan2(fy, fx);
            // Teeth: the outer edge steps out where the angle falls on one.
            const bool tooth = std::fabs(std::remainder(a, 6.2831853f / 8)) < 0.22f;
            const float outer = tooth ? 29.0f : 22.0f;
            if (r > 9.5f && r < outer) {
                uint8_t* p = &t->pixels[static_cast<size_t>((y * 64 + x) * 4)];
                p[0] = p[1] = p[2] = p[3] = 255;
            }
        }
    return t;
}

// The title banner of the main menu; the VIVO build shows its own variant.
std::shared_ptr<eng::Texture> Banner(const char* name, uint8_t r, uint8_t g, uint8_t b) {
    auto t = std::make_shared<eng::Texture>();
    t->name = name;
    t->width = 256;
    t->height = 64;
    t->pixels.resize(256 * 64 * 4);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 256; ++x) {
            uint8_t* p = &t->pixels[static_cast<size_t>((y * 256 + x) * 4)];
            float shade = 0.7f + 0.3f * static_cast<float>(y) / 63.0f;
            bool stripe = ((x + y) / 12) % 2 == 0;
            // Both factors are at most 1, so the result stays within the channel value passed in
            // and fits the byte.
            p[0] = static_cast<uint8_t>(r * shade * (stripe ? 1.0f : 0.9f));
            p[1] = static_cast<uint8_t>(g * shade * (stripe ? 1.0f : 0.9f));
            p[2] = static_cast<uint8_t>(b * shade * (stripe ? 1.0f : 0.9f));
            p[3] = 235;
        }
    return t;
}

}  // namespace

void RegisterIcons() {
    // Later calls return at once; the flag guards the hint pictures below as well.
    static bool registered = false;
    if (registered) return;
    registered = true;
    art::Register(art::PictureId::title_banner, [] { return Banner("title_banner", 40, 90, 200); });
    art::Register(art::PictureId::vivoBanner, [] { return Banner("主界面VIVO", 60, 60, 200); });
    art::Register(art::PictureId::icon_sound_on, [] { return Speaker(true); });
    art::Register(art::PictureId::icon_sound_off, [] { return Speaker(false); });
    art::Register(art::PictureId::icon_settings, [] { return Cog(); });
    RegisterHintPictures();
}

}  // namespace scene::ui
