// The game's font found on the machine through fontconfig (the web page
// brings its own and builds without this file).
#include <fontconfig/fontconfig.h>

#include <string>

#include "platform/sdl/Font.h"

namespace sdl {

namespace {
// Characters a font must have to draw the game: its dialogs' Chinese and
// the digits and letters of the counters.
const char* const kMustCover = "是否观看广告获取金币继续暂停最高分0123456789ABCxyz";
}  // namespace

FontFile FindGameFont(std::string& error) {
    FontFile found;
    if (!FcInit()) {
        error = "fontconfig could not start";
        return found;
    }
    FcCharSet* need = FcCharSetCreate();
    std::string text = kMustCover;
    for (size_t i = 0; i < text.size();) FcCharSetAddChar(need, NextCodepoint(text, i));
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddCharSet(pattern, FC_CHARSET, need);
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("zh-cn"));
    FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_BOLD);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcFontSet* set = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
    for (int i = 0; set && i < set->nfont && found.path.empty(); ++i) {
        FcPattern* font = set->fonts[i];
        FcCharSet* has = nullptr;
        FcChar8* file = nullptr;
        if (FcPatternGetCharSet(font, FC_CHARSET, 0, &has) != FcResultMatch ||
            FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch)
            continue;
        // Bitmap-only fonts cannot be drawn at every size.
        FcBool scalable = FcFalse;
        FcPatternGetBool(font, FC_SCALABLE, 0, &scalable);
        if (!scalable || FcCharSetSubtractCount(need, has) != 0) continue;
        int index = 0;
        FcPatternGetInteger(font, FC_INDEX, 0, &index);
        found.path = reinterpret_cast<const char*>(file);
        found.index = index;
    }
    if (set) FcFontSetDestroy(set);
    FcPatternDestroy(pattern);
    FcCharSetDestroy(need);
    FcFini();  // nothing else asks fontconfig
    if (found.path.empty())
        error =
            "no installed font covers the game's Chinese text; install a CJK font such as "
            "Debian's fonts-wqy-zenhei (the game runs without text until then)";
    return found;
}

}  // namespace sdl
