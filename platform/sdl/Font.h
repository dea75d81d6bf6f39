#pragma once
// Text glyphs as distance fields in one atlas, from a TTF font found at run
// time: the game's texts include Chinese, so the font must cover it.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/DistanceField.h"
#include "engine/ui/TextLayout.h"

namespace sdl {

struct Glyph {
    // Atlas rectangle in pixels; the glyph's box relative to the pen at the
    // base size (y up from the baseline).
    int ax = 0, ay = 0, aw = 0, ah = 0;
    float left = 0, top = 0, advance = 0;
    bool present = false;  // the font has it
};

struct FontFile {
    std::string path;
    int index = 0;
};

// A font of the machine that covers the game's texts (Latin, digits and the
// Chinese of its dialogs), found through fontconfig; empty with `error`
// when none is installed.
FontFile FindGameFont(std::string& error);

class Font {
  public:
    static constexpr int kBaseSize = 40;  // pixels of the distance fields
    static constexpr int kSpread = 6;     // pixels of distance on each side
    static constexpr int kAtlasSize = 1024;

    Font();
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    bool Load(const FontFile& file, std::string& error);
    bool loaded() const { return face_ != nullptr; }

    // The glyph of a code point, rendered into the atlas on first use.
    const Glyph& Get(uint32_t codepoint);
    float lineHeight() const { return lineHeight_; }
    float ascender() const { return ascender_; }

    // The atlas (one byte a pixel) and the rows changed since the last take.
    const std::vector<uint8_t>& atlas() const { return atlas_; }
    bool TakeDirtyRows(int& y0, int& y1);
    // The atlas was cleared to make room: every glyph is new again.
    uint64_t generation() const { return generation_; }

  private:
    bool Render(uint32_t codepoint, Glyph& g);
    void ClearAtlas();

    // Glyphs by code point in a fixed open-addressed table: made glyphs
    // never cost an allocation, and the table empties with the atlas.
    static constexpr size_t kSlots = 2048;
    struct Slot {
        uint32_t codepoint = 0;
        bool used = false;
        Glyph glyph;
    };
    Slot* Lookup(uint32_t codepoint);

    void* library_ = nullptr;  // FT_Library
    void* face_ = nullptr;     // FT_Face
    std::vector<Slot> slots_;
    size_t used_ = 0;
    std::vector<uint8_t> atlas_;
    std::vector<uint8_t> field_;
    eng::DistanceScratch scratch_;
    int penX_ = 1, penY_ = 1, shelf_ = 0;
    int dirty0_ = kAtlasSize, dirty1_ = -1;
    float lineHeight_ = kBaseSize * 1.2f, ascender_ = kBaseSize * 0.9f;
    uint64_t generation_ = 0;
    Glyph missing_;
};

using eng::NextCodepoint;

}  // namespace sdl
