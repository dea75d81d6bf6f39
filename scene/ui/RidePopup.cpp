/*
 * Builds the popup that sells unicorn rides, on its own canvas, and wires it to one
 * DoubleTapPowerController. The builder gives the controller the texts and objects it works on,
 * and binds each button to one of its methods. The controller sits on the popup object, which
 * starts hidden, while the canvas round it stays active.
 */
#include "scene/ui/RidePopup.h"

#include <string>

#include "engine/ui/Widgets.h"
#include "game/core/RunTuning.h"
#include "game/powerups/DoubleTapPowerController.h"
#include "scene/art/ArtIds.h"
#include "scene/ui/UiBuilder.h"

namespace scene::ui {

using eng::GameObject;

void BuildRidePopup(eng::World& w) {
    GameObject& canvasObj = w.CreateObject("DoubleTapCanvas");
    // Below the bridge canvas, which uses 10, so the advert offers and the loading pill draw over
    // this popup.
    canvasObj.AddComponent<eng::Canvas>()->sortingOrder = 5;
    canvasObj.AddComponent<eng::RectTransform>();

    // The shade takes every tap beneath the popup.
    GameObject& popup = Fill(w, canvasObj, "DoubleTapPopUp");
    popup.SetActive(false);
    Paint(popup, kShade);
    auto* c = popup.AddComponent<DoubleTapPowerController>();
    // The printed price further down comes from this same constant; change the constant, not one
    // of its uses, or the button would show a different cost from the one set here.
    c->doubletapPowerCost = DoubleTapPowerController::kRidePrice;

    GameObject& box = Rect(w, popup, "MainPopUp", {0.5f, 0.5f}, {0, 10}, {470, 620});
    Paint(box, kPanel, 30);
    c->mainPopUp = box;
    GameObject& head = Rect(w, box, "Title", {0.5f, 1}, {0, -54}, {430, 70});
    Label(w, head, "Text", "UNICORN RIDE", 42, kGold).bold = true;

    GameObject& halo = Rect(w, box, "Halo", {0.5f, 1}, {0, -178}, {168, 168});
    // A radius of 84 is half the side, which makes the square a circle.
    Paint(halo, {1, 1, 1, 0.10f}, 84);
    Paint(Rect(w, halo, "Icon", {0.5f, 0.5f}, {0, 0}, {140, 140}), kWhite).sprite =
        art::Picture(art::PictureId::icon_unicorn);

    GameObject& about = Rect(w, box, "About", {0.5f, 1}, {0, -300}, {420, 70});
    const RunTuning* gm = RunTuning::Live();
    // With no live RunTuning the text reads 0 seconds. The number is read once, as the popup is
    // built, so a later change to the duration does not reach this text by itself; the controller
    // keeps a pointer to it.
    const int seconds = gm ? gm->unicronPowerDuration : 0;
    c->doublePowerText = &Label(
        w, about, "Text",
        "Double tap during a run\nto ride for " + std::to_string(seconds) + " seconds", 24, kWhite);

    GameObject& balance = Rect(w, box, "Balance", {0.5f, 1}, {0, -366}, {230, 56});
    Paint(balance, kShade, 28);
    Paint(Rect(w, balance, "CoinIcon", {0, 0.5f}, {32, 0}, {40, 40}), kWhite).sprite =
        art::Picture(art::PictureId::icon_coin);
    GameObject& value = Rect(w, balance, "Value", {0.5f, 0.5f}, {20, 0}, {160, 50});
    c->coinsText = &Label(w, value, "Text", "0", 32, kGold);
    c->coinsText->bold = true;

    // The buy button, and in its place the notice when the coins do not do.
    eng::Button& buy = MakeButton<&DoubleTapPowerController::DoubleTapBuyerCallBack>(
        w, box, "BuyRideButton", "", {0.5f, 0}, {0, 162}, {320, 88}, kGreen, c);
    // The button's own caption is empty because its face is shared: the word to the left of
    // centre, the coin and price to the right.
    GameObject& buyLabel = Rect(w, buy.gameObject(), "Label", {0.5f, 0.5f}, {-50, 0}, {140, 80});
    Label(w, buyLabel, "Text", "BUY", 40, kWhite).bold = true;
    GameObject& price = Rect(w, buy.gameObject(), "Price", {0.5f, 0.5f}, {70, 0}, {150, 80});
    Paint(Rect(w, price, "CoinIcon", {0, 0.5f}, {18, 0}, {36, 36}), kWhite).sprite =
        art::Picture(art::PictureId::icon_coin);
    GameObject& priceValue = Rect(w, price, "Value", {0.5f, 0.5f}, {18, 0}, {100, 80});
    Label(w, priceValue, "Text", std::to_string(DoubleTapPowerController::kRidePrice), 36, kWhite)
        .bold = true;
    c->coinBtn = buy.gameObject();
    // Centred on the same point as the buy button and 400 wide against 320, so it covers that
    // place fully. It is a button too: a tap on it calls CloseNotEnoughCoinDisable.
    eng::Button& broke = MakeButton<&DoubleTapPowerController::CloseNotEnoughCoinDisable>(
        w, box, "NotEnoughCoins", "NOT ENOUGH COINS", {0.5f, 0}, {0, 162}, {400, 88}, kRed, c);
    broke.gameObject().SetActive(false);
    c->notEnoghCoins = broke.gameObject();

    // STORE and CLOSE are each 190 wide and centred 105 either side of the middle, which leaves 20
    // between them.
    c->storeBtn =
        MakeButton<&DoubleTapPowerController::StoreBtnCallback>(
            w, box, "RideStoreButton", "STORE", {0.5f, 0}, {-105, 62}, {190, 76}, kBlue, c)
            .gameObject();
    MakeButton<&DoubleTapPowerController::closeDoubleTapPopUp>(
        w, box, "CloseButton", "CLOSE", {0.5f, 0}, {105, 62}, {190, 76}, kOrange, c);
}

}  // namespace scene::ui
