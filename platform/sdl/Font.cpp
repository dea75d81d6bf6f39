/*
 * Turns characters into distance-field glyphs packed in one atlas, on demand. Get looks a code
 * point up in an open-addressed table and, on a miss, has Render rasterise it with FreeType and
 * copy its field into the atlas. When the atlas or the table runs out of room, everything is
 * dropped and filling starts again. Load must succeed before Get returns real glyphs, and
 * TakeDirtyRows hands over the atlas rows changed since its last call.
 */
#include "platform/sdl/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>

namespace sdl {

Font::Font() : slots_(kSlots), atlas_(static_cast<size_t>(kAtlasSize) * kAtlasSize, 0) {}

Font::Slot* Font::Lookup(uint32_t cp) {
    // The mask acts as a modulus only if kSlots is a power of two. The probe ends because Get
    // keeps part of the table free; it stops at the matching slot or at the one to fill.
    size_t i = (cp * 2654435761u) & (kSlots - 1);
    while (slots_[i].used && slots_[i].codepoint != cp) i = (i + 1) & (kSlots - 1);
    return &slots_[i];
}

Font::~Font() {
    if (face_) FT_Done_Face(static_cast<FT_Face>(face_));
    if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

bool Font::Load(const FontFile& file, std::string& error) {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) {
        error = "FreeType could not start";
        return false;
    }
    // Stored before the face is opened, so the destructor frees the library even if that fails.
    library_ = lib;
    FT_Face face = nullptr;
    if (FT_New_Face(lib, file.path.c_str(), file.index, &face) != 0) {
        error = "cannot read the font " + file.path;
        return false;
    }
    face_ = face;
    FT_Set_Pixel_Sizes(face, 0, kBaseSize);
    if (face->size) {
        // FreeType metrics are in 64ths of a pixel: 1856 means 29 pixels.
        lineHeight_ = static_cast<float>(face->size->metrics.height) / 64.0f;
        ascender_ = static_cast<float>(face->size->metrics.ascender) / 64.0f;
    }
    // Counters change every frame: their digits are ready before the first;
    // other glyphs are made on first sight.
    for (const char* c = "0123456789 "; *c; ++c) Get(static_cast<unsigned char>(*c));
    return true;
}

void Font::ClearAtlas() {
    std::fill(atlas_.begin(), atlas_.end(), 0);
    std::fill(slots_.begin(), slots_.end(), Slot{});
    used_ = 0;
    penX_ = penY_ = 1;
    shelf_ = 0;
    dirty0_ = 0;
    // Every row was zeroed, so the whole atlas counts as changed. The new generation marks that
    // earlier atlas positions no longer hold.
    dirty1_ = kAtlasSize - 1;
    ++generation_;
}

bool Font::Render(uint32_t cp, Glyph& g) {
    FT_Face face = static_cast<FT_Face>(face_);
    FT_UInt index = FT_Get_Char_Index(face, cp);
    if (index == 0) return false;
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_HINTING) != 0) return false;
    // Set before the space check below, so that Get can tell a full atlas (false, present) from a
    // character the font lacks (false, not present).
    g.present = true;
    g.advance = static_cast<float>(face->glyph->advance.x) / 64.0f;
    if (face->glyph->outline.n_points == 0) return true;  // a space
    // Coverage first, then its distance field, made here: the font
    // library's own took a millisecond or two a glyph.
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) return true;
    const FT_Bitmap& bm = face->glyph->bitmap;
    if (bm.width == 0 || bm.rows == 0 || bm.pitch <= 0) return true;
    eng::DistanceField(bm.buffer, static_cast<int>(bm.width), static_cast<int>(bm.rows), bm.pitch,
                       kSpread, field_, scratch_);
    const int w = static_cast<int>(bm.width) + 2 * kSpread;
    const int h = static_cast<int>(bm.rows) + 2 * kSpread;
    // Glyphs fill shelves from left to right, one pixel apart; a new shelf starts below the
    // tallest glyph of the last.
    if (penX_ + w + 1 > kAtlasSize) {
        penX_ = 1;
        penY_ += shelf_ + 1;
        shelf_ = 0;
    }
    if (penY_ + h + 1 > kAtlasSize) return false;  // full: the caller makes room
    for (int y = 0; y < h; ++y)
        std::memcpy(&atlas_[static_cast<size_t>((penY_ + y) * kAtlasSize + penX_)],
                    &field_[static_cast<size_t>(y) * static_cast<size_t>(w)],
                    static_cast<size_t>(w));
    g.ax = penX_;
    g.ay = penY_;
    g.aw = w;
    g.ah = h;
    // The field is kSpread wider on each side than the bitmap, so its origin moves out by as much.
    g.left = static_cast<float>(face->glyph->bitmap_left - kSpread);
    g.top = static_cast<float>(face->glyph->bitmap_top + kSpread);
    dirty0_ = std::min(dirty0_, penY_);
    dirty1_ = std::max(dirty1_, penY_ + h);
    penX_ += w + 1;
    shelf_ = std::max(shelf_, h);
    return true;
}

const Glyph& Font::Get(uint32_t cp) {
    if (!face_) return missing_;
    Slot* slot = Lookup(cp);
    if (slot->used) return slot->glyph;
    Glyph g;
    const bool fits = used_ < kSlots * 3 / 4;
    if ((!fits || !Render(cp, g)) && (g.present || !fits)) {
        // The atlas is full: start it again; glyphs come back as they are drawn.
        ClearAtlas();
        g = Glyph{};
        Render(cp, g);
        // Clearing emptied the probe chain, so the old slot may no longer be the first free one,
        // and a later Lookup would miss a glyph stored there.
        slot = Lookup(cp);
    }
    slot->used = true;
    slot->codepoint = cp;
    slot->glyph = g;
    ++used_;
    // This refers into the table, so a later Get that clears the atlas overwrites it; a caller
    // that needs the glyph longer must copy it.
    return slot->glyph;
}

bool Font::TakeDirtyRows(int& y0, int& y1) {
    // An inverted range means nothing changed. The reset below restores that state, and the next
    // glyph's min and max then take its own rows.
    if (dirty1_ < dirty0_) return false;
    y0 = dirty0_;
    y1 = std::min(dirty1_, kAtlasSize - 1);
    dirty0_ = kAtlasSize;
    dirty1_ = -1;
    return true;
}

}  // namespace sdl
