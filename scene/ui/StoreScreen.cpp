/*
 * Builds the store screen template: a header with the coin balance, three upgrade rows, a
 * free-coins button, and three overlays that start hidden. StoreScreen puts a _StoreManagers
 * component on the root, sets its prices and durations, then hands it to Row and CoinOffers. These
 * store references to the widgets they make in its fields and bind their buttons to its methods,
 * so the component can change the screen later without searching for objects by name. The balance
 * list must be assigned in the header before CoinOffers appends to it.
 */
#include "scene/ui/StoreScreen.h"

#include <string>

#include "engine/ui/Widgets.h"
#include "game/ads/AdEmpty.h"
#include "game/core/ScreenState.h"
#include "game/progression/_StoreManagers.h"
#include "game/ui/UiBurst.h"
#include "scene/art/ArtIds.h"
#include "scene/ui/UiBuilder.h"

namespace scene::ui {
namespace {

using eng::GameObject;
using eng::Vec2;

constexpr eng::Color kNight{0.06f, 0.09f, 0.20f, 1};
// Also paints the dividers of the level bars, so they look like gaps through to the card; a new
// card colour has to serve both.
constexpr eng::Color kCard{0.13f, 0.20f, 0.40f, 1};
constexpr eng::Color kSoft{0.78f, 0.84f, 1.0f, 1};

eng::Image& Icon(eng::World& w, GameObject& parent, const char* name, Vec2 anchor, Vec2 offset,
                 float size, art::PictureId picture) {
    // White is a neutral tint: the sprite set next keeps its own colours.
    eng::Image& img = Paint(Rect(w, parent, name, anchor, offset, {size, size}), kWhite);
    img.sprite = art::Picture(picture);
    return img;
}

// The offset places the middle of the box, not its left edge, so the text starts at offset.x -
// size.x / 2. The row labels use 263 and 210, which gives 158, the same left edge as the level
// bar.
eng::Text& LeftLabel(eng::World& w, GameObject& parent, const char* name, const std::string& text,
                     Vec2 offset, Vec2 size, float font, eng::Color color) {
    GameObject& box = Rect(w, parent, name, {0, 0.5f}, offset, size);
    eng::Text& t = Label(w, box, "Text", text, font, color);
    t.alignment = eng::TextAnchor::MiddleLeft;
    return t;
}

// The coin balance in a dark pill: the coin, then the number.
eng::Text& Balance(eng::World& w, GameObject& parent, const char* name, Vec2 anchor, Vec2 offset) {
    GameObject& pill = Rect(w, parent, name, anchor, offset, {210, 58});
    Paint(pill, kShade, 29);
    Icon(w, pill, "CoinIcon", {0, 0.5f}, {32, 0}, 42, art::PictureId::icon_coin);
    GameObject& value = Rect(w, pill, "Value", {0.5f, 0.5f}, {16, 0}, {140, 54});
    eng::Text& t = Label(w, value, "Text", "0", 30, kGold);
    t.bold = true;
    return t;
}

// What differs between upgrade rows. The two member pointers say which _StoreManagers field
// receives the row's bar and price text, and the method key says which purchase its button calls,
// so one Row function serves all the rows.
struct RowLook {
    const char* name;
    const char* title;
    const char* about;
    art::PictureId icon;
    eng::Color color;
    eng::Ref<eng::Image> _StoreManagers::*bar;
    eng::Ref<eng::Text> _StoreManagers::*price;
    eng::MethodKey buy;
};

void Row(eng::World& w, GameObject& root, _StoreManagers& s, const RowLook& look, float y) {
    GameObject& card = Rect(w, root, look.name, {0.5f, 1}, {0, y}, {504, 172});
    Paint(card, kCard, 26);
    GameObject& halo = Rect(w, card, "Halo", {0, 0.5f}, {78, 0}, {124, 124});
    // The row's own colour at low opacity; a corner radius of 62, half the 124 side, makes the
    // square a disc.
    Paint(halo, {look.color.r, look.color.g, look.color.b, 0.22f}, 62);
    Icon(w, halo, "Icon", {0.5f, 0.5f}, {0, 0}, 100, look.icon);
    LeftLabel(w, card, "Name", look.title, {263, 46}, {210, 44}, 30, kWhite).bold = true;
    LeftLabel(w, card, "About", look.about, {263, 10}, {210, 30}, 19, kSoft);

    // Six steps: the filled bar under five dividers.
    // It ends short of the buy button, which starts at x = 364 of the card.
    constexpr float kTrackWidth = 192;
    GameObject& track =
        Rect(w, card, "Levels", {0, 0.5f}, {158 + kTrackWidth / 2, -36}, {kTrackWidth, 24});
    // Member access binds tighter than .*, so this reads as s.*(look.bar): the field of s that the
    // row's table entry selects.
    s.*look.bar = &Bar(w, track, "Bar", look.color);
    for (int k = 1; k < 6; ++k) {
        // Offsets run from the middle of the track: 192 * (1/6 - 0.5) = -64 for the first divider,
        // 0 for the third and 64 for the fifth, so each step is 32 wide.
        const float x = kTrackWidth * (static_cast<float>(k) / 6.0f - 0.5f);
        Paint(Rect(w, track, "Step", {0.5f, 0.5f}, {x, 0}, {3, 24}), kCard);
    }

    eng::Button& buy =
        MakeButton(w, card, "BuyButton", "", {1, 0.5f}, {-76, 0}, {128, 112}, kGreen, &s, look.buy);
    // The object name is built from the row's, for example BuyMagnet, so the three buy buttons can
    // be told apart. Renaming a row in the table renames its button too.
    buy.gameObject().name = std::string("Buy") + look.name;
    GameObject& caption = Rect(w, buy.gameObject(), "Caption", {0.5f, 1}, {0, -26}, {120, 34});
    Label(w, caption, "Text", "UPGRADE", 20, kWhite).bold = true;
    GameObject& cost = Rect(w, buy.gameObject(), "Cost", {0.5f, 0}, {0, 34}, {124, 44});
    Icon(w, cost, "CoinIcon", {0, 0.5f}, {20, 0}, 30, art::PictureId::icon_coin);
    GameObject& value = Rect(w, cost, "Value", {0.5f, 0.5f}, {14, 0}, {90, 44});
    // Only the starting text; the reference stored below lets the component replace it with a
    // price.
    eng::Text& t = Label(w, value, "Text", "MAX", 26, kWhite);
    t.bold = true;
    s.*look.price = &t;
}

// The coin offers over the store: the balance and the rewarded offer.
void CoinOffers(eng::World& w, GameObject& root, _StoreManagers& s) {
    GameObject& panel = Fill(w, root, "CoinOffers");
    // Hidden until wanted; s.storeImage, set at the end, is the component's handle on the whole
    // overlay.
    panel.SetActive(false);
    Paint(panel, kShade);
    GameObject& box = Rect(w, panel, "Box", {0.5f, 0.5f}, {0, 0}, {470, 560});
    Paint(box, kPanel, 30);
    GameObject& head = Rect(w, box, "Title", {0.5f, 1}, {0, -54}, {360, 70});
    Label(w, head, "Text", "GET COINS", 42, kGold).bold = true;
    MakeButton<&_StoreManagers::CrossStoreShowCallBack>(w, box, "CloseOffersButton", "X", {1, 1},
                                                        {-44, -44}, {64, 64}, kRed, &s);
    // Appended, not assigned: the header's balance is already in the list and both must stay there
    // to be kept up to date.
    s.lifeTimecoins.push_back(&Balance(w, box, "Balance", {0.5f, 1}, {0, -130}));

    GameObject& offer = Rect(w, box, "Offer", {0.5f, 0.5f}, {0, -40}, {410, 250});
    Paint(offer, kCard, 24);
    Icon(w, offer, "Coins", {0.5f, 1}, {-62, -62}, 84, art::PictureId::icon_coin);
    Icon(w, offer, "Coins2", {0.5f, 1}, {-24, -76}, 84, art::PictureId::icon_coin);
    GameObject& amount = Rect(w, offer, "Amount", {0.5f, 1}, {80, -68}, {170, 60});
    // Fixed text, with no reference kept on s. If the amount granted for the video changes, this
    // caption has to be changed by hand.
    Label(w, amount, "Text", "15000", 42, kGold).bold = true;
    GameObject& about = Rect(w, offer, "About", {0.5f, 0.5f}, {0, -8}, {380, 34});
    Label(w, about, "Text", "Watch a short video", 22, kSoft);
    MakeButton<&_StoreManagers::CoinsPack1CallBack>(w, offer, "CoinsPack1Button", "WATCH",
                                                    {0.5f, 0}, {0, 54}, {250, 80}, kGreen, &s)
        .gameObject()
        .AddComponent<AdvertOffer>();
    s.storeImage = panel;
}

}  // namespace

BaseMenu* StoreScreen(eng::World& w) {
    GameObject& root = ScreenTemplate(w, "Store");
    auto& s = *root.AddComponent<_StoreManagers>();
    s.state = ScreenState::STORE;

    // A ladder that roughly doubles, then eases: the first levels come within
    // a few runs, all eighteen in some evenings of play.
    s.firstpowerClick = 250;
    // One ladder of six prices, one for each step of a bar, with none set per row. Climbing it
    // once costs 12250 coins, so three full rows come to 36750.
    s.secondPowerClick = 500;
    s.thirdPowerClick = 1000;
    s.FourthPowerClick = 2000;
    s.fivethPowerClick = 3500;
    s.sixthPowerClick = 5000;
    // The first level of each lifts 7 s to 10 s, a gain a player feels.
    s._MagnetsTime = 2.0f;
    s._FlyingTime = 1.0f;
    s._DoubleCoinsDistance = 1.0f;

    // The background fills the window; the header spans its width and goes on
    // up behind a notch, in one piece (overlapping panels would show a seam).
    Paint(Fill(w, root, "Background"), kNight);
    GameObject& header = Rect(w, root, "Header", {0.5f, 1}, {0, -75}, {0, 150});
    auto* headerRect = header.GetComponent<eng::RectTransform>();
    // With the anchors at both top corners, the width of 0 given above means no more and no less
    // than the parent's width. The offset of -75 is half the height of 150, which keeps the top
    // edge on the root's top.
    headerRect->anchorMin = {0, 1};
    headerRect->anchorMax = {1, 1};
    Paint(header, kPanel);
    GameObject& bleed = Rect(w, header, "Bleed", {0.5f, 1}, {0, 0}, {0, 400});
    auto* bleedRect = bleed.GetComponent<eng::RectTransform>();
    bleedRect->anchorMin = {0, 1};
    bleedRect->anchorMax = {1, 1};
    // The pivot at its bottom edge makes the piece grow upwards from the header's top, 400 units
    // beyond it.
    bleedRect->pivot = {0.5f, 0};
    Paint(bleed, kPanel);
    GameObject& title = Rect(w, header, "Title", {0.5f, 0.5f}, {0, 32}, {300, 60});
    Label(w, title, "Text", "POWER-UPS", 40, kGold).bold = true;
    MakeButton<&_StoreManagers::CloseStoreCallBack>(w, header, "CloseStoreButton", "X", {0, 0.5f},
                                                    {54, 32}, {68, 68}, kRed, &s);
    s.lifeTimecoins = {&Balance(w, header, "Balance", {0.5f, 0.5f}, {-20, -36})};
    // The coin offers are adverts: both ways to them go where none can come.
    MakeButton<&_StoreManagers::StoreShowCallBack>(w, header, "GetCoinsButton", "+", {0.5f, 0.5f},
                                                   {118, -36}, {54, 54}, kGreen, &s)
        .gameObject()
        .AddComponent<AdvertOffer>();
    GameObject& hint = Rect(w, root, "Hint", {0.5f, 1}, {0, -180}, {500, 36});
    Label(w, hint, "Text", "Upgrade to make power-ups last longer", 22, kSoft);

    // The bar, price and method in an entry must belong to the same power-up. They have the same
    // types in every entry, so the compiler will not notice a swap, and a row would then show or
    // buy another's upgrade.
    const RowLook rows[] = {
        {"Magnet", "MAGNET", "+1 s a level", art::PictureId::icon_magnet, kRed,
         &_StoreManagers::MagnetBar, &_StoreManagers::magnetCoinText,
         eng::MethodKeyOf<&_StoreManagers::BuyMagnet>()},
        {"Jetpack", "JETPACK", "+2 s a level", art::PictureId::icon_jetpack, kBlue,
         &_StoreManagers::fireBar, &_StoreManagers::jetCoinText,
         eng::MethodKeyOf<&_StoreManagers::BuyFlyingJet>()},
        {"DoubleCoins", "2X COINS", "+2 s a level", art::PictureId::icon_doublecoins, kGold,
         &_StoreManagers::DoubleCoinsBar, &_StoreManagers::doubleCoinText,
         eng::MethodKeyOf<&_StoreManagers::BuyDoubleCoins>()},
    };
    // Row centres fall at -300, -492 and -684. Cards are 172 high, so a step of 192 leaves 20
    // between them; a fourth row would need room above the free-coins button.
    float y = -300;
    for (const RowLook& look : rows) {
        Row(w, root, s, look, y);
        y -= 192;
    }

    MakeButton<&_StoreManagers::StoreShowCallBack>(w, root, "FreeCoinsButton", "FREE COINS",
                                                   {0.5f, 0}, {0, 92}, {340, 92}, kOrange, &s)
        .gameObject()
        .AddComponent<AdvertOffer>();

    GameObject& broke = Rect(w, root, "NotEnoughCoin", {0.5f, 0.5f}, {0, 0}, {430, 96});
    // Starts hidden, like the burst below; the component gets a reference to each so that it can
    // switch them on.
    broke.SetActive(false);
    Paint(broke, kRed, 28);
    Label(w, broke, "Text", "NOT ENOUGH COINS", 34, kWhite).bold = true;
    s.notEnoughCoin = broke;

    // The purchase effect: a ring of sparks over everything for half a second.
    GameObject& burst = Rect(w, root, "DoneParticle", {0.5f, 0.5f}, {0, 0}, {10, 10});
    burst.SetActive(false);
    auto* sparks = burst.AddComponent<UiBurst>();
    for (int i = 0; i < 18; ++i) {
        GameObject& spark = Rect(w, burst, "Spark", {0.5f, 0.5f}, {0, 0}, {26, 26});
        // Every third spark is white, from the first on: 6 white and 12 gold. All start at the
        // centre, and UiBurst receives them through its list.
        Paint(spark, i % 3 == 0 ? kWhite : kGold, 13);
        sparks->sparks.push_back(spark);
    }
    s.doneParticle = burst;

    // Comes last for two reasons: the list of balances has been assigned by now, and the overlay
    // is added after the rows and buttons it has to cover.
    CoinOffers(w, root, s);
    return &s;
}

}  // namespace scene::ui
