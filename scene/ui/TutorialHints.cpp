/*
 * Draws the swipe arrows in code and builds the tutorial's cards on the HUD around them. Shape
 * functions decide which pixels lie inside an arrow, one template turns that answer into a
 * texture, and the makers of those textures are registered under picture ids. The cards look
 * pictures up by id, so registration has to come first. Each card is built inactive and handed to
 * the TutorialManager on the same root, along with the text lines whose wording depends on how she
 * steers.
 */
#include "scene/ui/TutorialHints.h"

#include <cmath>
#include <memory>

#include "engine/render/Resources.h"
#include "game/ui/TutorialManager.h"
#include "scene/art/ArtIds.h"
#include "scene/ui/UiBuilder.h"

namespace scene::ui {
namespace {

using eng::GameObject;

// Side of the square pictures in texels; the shapes work in -1..1, so one texel is 2/128 of their
// range.
constexpr int kSize = 128;

// A white arrow with a dark rim on clear: `inside(x, y)` in -1..1, y up.
template <class Inside>
std::shared_ptr<eng::Texture> Arrow(const char* name, Inside inside) {
    auto t = std::make_shared<eng::Texture>();
    t->name = name;
    t->width = t->height = kSize;
    // Four bytes a pixel, all zero, so a pixel that neither test below paints stays fully
    // transparent.
    t->pixels.assign(kSize * kSize * 4, 0);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // Samples at pixel centres, which keeps the picture symmetric: x = 0 gives -0.996 and
            // x = 127 gives 0.996. Rows work the same way, so with y up the first row in the
            // buffer is the bottom of the arrow.
            const float fx = (static_cast<float>(x) + 0.5f) / kSize * 2 - 1;
            const float fy = (static_cast<float>(y) + 0.5f) / kSize * 2 - 1;
            uint8_t* p = &t->pixels[static_cast<size_t>((y * kSize + x) * 4)];
            // The plain shape is tested before the grown one, which contains it; the other way
            // round the rim colour would cover the white. A grow of 0.07 is about 4.5 texels.
            if (inside(fx, fy, 0.0f)) {
                p[0] = p[1] = p[2] = 255;
                p[3] = 255;
            } else if (inside(fx, fy, 0.07f)) {
                p[0] = 20;
                p[1] = 30;
                p[2] = 60;
                p[3] = 200;
            }
        }
    return t;
}

// An upward arrow: a head (a triangle) above a shaft; `grow` widens it for the rim.
bool Up(float x, float y, float grow) {
    // The half-width falls from 0.72 at y = 0.05 to 0 at the tip, y = 0.9. Growth widens it by 1.6
    // times `grow`, so that the rim still has width past the tip: near y = 0.97 it is -0.06 +
    // 0.11, about 0.05.
    const bool head =
        y > 0.05f - grow && y < 0.9f + grow && std::fabs(x) < (0.9f - y) * 0.85f + grow * 1.6f;
    // Reaches up to 0.1, past the head's base at 0.05, so no gap opens between the two.
    const bool shaft = y > -0.9f - grow && y <= 0.1f && std::fabs(x) < 0.22f + grow;
    return head || shaft;
}

// Pointing both ways along x: two heads and a bar between them.
bool Sides(float x, float y, float grow) {
    // Folding x onto its absolute value draws both heads with one test; the bar runs to 0.4, into
    // the heads that start at 0.35.
    const float ax = std::fabs(x);
    const bool head =
        ax > 0.35f - grow && ax < 0.95f + grow && std::fabs(y) < (0.95f - ax) * 0.9f + grow * 1.6f;
    const bool bar = ax <= 0.4f && std::fabs(y) < 0.16f + grow;
    return head || bar;
}

}  // namespace

void RegisterHintPictures() {
    // Later calls do nothing, so a caller may register the pictures early and TutorialHints may
    // still call this for each HUD it builds.
    static bool registered = false;
    if (registered) return;
    registered = true;
    art::Register(art::PictureId::hint_up, [] {
        return Arrow("hint_up", [](float x, float y, float g) { return Up(x, y, g); });
    });
    art::Register(art::PictureId::hint_down, [] {
        // Negating y turns the upward arrow over, rim included.
        return Arrow("hint_down", [](float x, float y, float g) { return Up(x, -y, g); });
    });
    art::Register(art::PictureId::hint_sides, [] {
        return Arrow("hint_sides", [](float x, float y, float g) { return Sides(x, y, g); });
    });
}

namespace {

// A card high on the screen, clear of the track she must watch: the arrow
// nudging the way to swipe, the move in gold and what it does under it.
GameObject& Hint(eng::World& w, GameObject& parent, const char* name, art::PictureId picture,
                 const char* move, const char* does, eng::Vec2 nudge,
                 eng::Text** moveLine = nullptr) {
    // Hangs from the middle of the parent's top edge: with the centre 290 below it and a height of
    // 136, the card covers 222 to 358 below the top.
    GameObject& card = Rect(w, parent, name, {0.5f, 1}, {0, -290}, {430, 136});
    Paint(card, kPanel, 34);
    // An inset of 6 with radius 28 inside a panel of radius 34 keeps the two corners concentric.
    GameObject& rim = Fill(w, card, "Rim", 6);
    Paint(rim, {1, 1, 1, 0.06f}, 28);
    GameObject& arrow = Rect(w, card, "Arrow", {0, 0.5f}, {78, 0}, {104, 104});
    Paint(arrow, kGold).sprite = art::Picture(picture);
    auto* bob = arrow.AddComponent<HintNudge>();
    bob->way = nudge;
    GameObject& top = Rect(w, card, "Move", {0, 0.5f}, {272, 22}, {290, 52});
    eng::Text& line = Label(w, top, "Text", move, 36, kGold);
    line.bold = true;
    // Hands the line out so that its words can be changed after the card is built.
    if (moveLine) *moveLine = &line;
    GameObject& under = Rect(w, card, "Does", {0, 0.5f}, {272, -30}, {290, 40});
    Label(w, under, "Text", does, 28, kWhite).bold = true;
    card.SetActive(false);
    return card;
}

// How to steer: two lines across the card, set by the tutorial in the words
// of her device.
GameObject& SteerCard(eng::World& w, GameObject& parent, eng::Text*& first, eng::Text*& second) {
    // Has the same place and size as the hint cards; without an arrow beside them, its lines can
    // be centred and 400 wide.
    GameObject& card = Rect(w, parent, "Steer", {0.5f, 1}, {0, -290}, {430, 136});
    Paint(card, kPanel, 34);
    GameObject& rim = Fill(w, card, "Rim", 6);
    Paint(rim, {1, 1, 1, 0.06f}, 28);
    GameObject& top = Rect(w, card, "Move", {0.5f, 0.5f}, {0, 22}, {400, 52});
    first = &Label(w, top, "Text", "", 36, kGold);
    first->bold = true;
    GameObject& under = Rect(w, card, "Does", {0.5f, 0.5f}, {0, -30}, {400, 40});
    second = &Label(w, under, "Text", "", 26, kWhite);
    second->bold = true;
    card.SetActive(false);
    return card;
}

}  // namespace

void TutorialHints(eng::World& w, GameObject& hud) {
    RegisterHintPictures();
    GameObject& root = Fill(w, hud, "Tutorial");
    auto* tm = root.AddComponent<TutorialManager>();
    root.AddComponent<TutorialCues>();
    eng::Text *jump = nullptr, *slide = nullptr, *lane = nullptr;
    // GetComponent runs on the card that Hint returns, so the manager gets the panel's Image,
    // whose object is the whole card, and not the arrow's.
    tm->upArrow =
        Hint(w, root, "UpArrow", art::PictureId::hint_up, "SWIPE UP", "TO JUMP", {0, 1}, &jump)
            .GetComponent<eng::Image>();
    tm->DownArrow = Hint(w, root, "DownArrow", art::PictureId::hint_down, "SWIPE DOWN", "TO ROLL",
                         {0, -1}, &slide)
                        .GetComponent<eng::Image>();
    tm->LeftRight = Hint(w, root, "LeftRight", art::PictureId::hint_sides, "SWIPE ACROSS",
                         "TO CHANGE LANE", {1, 0}, &lane);
    eng::Text *steer = nullptr, *more = nullptr;
    tm->Steer = SteerCard(w, root, steer, more);
    // Each entry pairs a line with its swipe and its drag wording. The pointers are filled in by
    // the card builders above, so these assignments must come after them.
    tm->jumpWords = {jump, "SWIPE UP", "DRAG UP"};
    tm->slideWords = {slide, "SWIPE DOWN", "DRAG DOWN"};
    tm->laneWords = {lane, "SWIPE ACROSS", "DRAG ACROSS"};
    tm->steerWords = {steer, "SWIPE TO STEER", "DRAG TO STEER"};
    tm->steerMore = {more, "LEFT, RIGHT, UP OR DOWN", "OR USE THE ARROW KEYS"};
}

}  // namespace scene::ui
