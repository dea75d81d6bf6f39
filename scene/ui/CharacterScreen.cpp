/*
 * Builds the character screen as a tree of objects under one template root and hands the pieces to
 * Character_Selection, the component its arrow, choose, buy and home buttons call. Whatever has to
 * change while browsing, such as the models, the name, the price and the notice, is stored there
 * as a reference, so this code keeps no state of its own. The models have to be dressed before
 * their shadow or renderer is looked up. The caller gets the menu component on the same root, not
 * the one behind the buttons.
 */
#include "scene/ui/CharacterScreen.h"

#include "engine/render/RenderData.h"
#include "game/core/ScreenState.h"
#include "game/progression/CharacterSelection.h"
#include "game/runner/SetShaderOffsets.h"
#include "scene/art/Art.h"
#include "scene/art/ArtIds.h"
#include "scene/ui/UiBuilder.h"

namespace scene::ui {

namespace {
// Two prices serve three names: the first one, LILY, gets no price from this screen.
constexpr int kCharacter1Cost = 2500;
constexpr int kCharacter2Cost = 6000;
// Where she stands: the menu camera looks down on it from 14 units away.
constexpr eng::Vec3 kStand{0, 8.2f, -13.5f};
}  // namespace

BaseMenu* CharacterScreen(eng::World& w) {
    using eng::GameObject;
    GameObject& root = ScreenTemplate(w, "CharacterSelection");
    auto* menu = root.AddComponent<CharacterSelection>();
    menu->state = ScreenState::CharacterSelection;
    auto* s = root.AddComponent<Character_Selection>();
    s->character1Cost = kCharacter1Cost;
    s->character2Cost = kCharacter2Cost;
    s->names = {"LILY", "MAYA", "ZOE"};

    // The browsed character on a stand close in front of the menu camera,
    // large between the name and the buttons.
    GameObject& stand = w.CreateObject("Stand", &root);
    stand.transform().SetLocalPosition(kStand);
    auto* standLook = stand.AddComponent<eng::MeshRenderer>();
    standLook->mesh = art::MeshOf(art::MeshId::podium);
    standLook->sharedMaterial = std::make_shared<eng::Material>();
    standLook->sharedMaterial->name = "podium";
    GameObject& girl = w.CreateObject("DisplayGirl", &root);
    girl.transform().SetLocalPosition(kStand);
    // Both models get the same spot and the same turn, 20 degrees short of a half turn, so
    // swapping one for the other doesn't shift the pose.
    girl.transform().SetLocalRotation(eng::Quat::Euler(0, 160, 0));
    art::DressModel(w, girl, art::ModelKind::girl);
    GameObject& girl2 = w.CreateObject("DisplayGirl2", &root);
    girl2.transform().SetLocalPosition(kStand);
    girl2.transform().SetLocalRotation(eng::Quat::Euler(0, 160, 0));
    art::DressModel(w, girl2, art::ModelKind::girl2);
    // The two models overlap exactly, so one has to be off; the first is on to match the "LILY"
    // the name label starts with.
    girl2.SetActive(false);
    // Their blob shadows lie on the ground far below the stand: not shown.
    for (GameObject* model : {&girl, &girl2})
        if (eng::Transform* shadow = model->transform().Find("Shadow"))
            shadow->gameObject().SetActive(false);
    // Two models serve three names, so a position here is not a position in names: index 2 is
    // valid there and past the end here.
    s->playerSelect = {girl, girl2};
    // The ground she stands on.
    GameObject& ground = w.CreateObject("Ground", &root);
    ground.transform().SetLocalPosition({0, 0, -30});
    auto* floor = ground.AddComponent<eng::MeshRenderer>();
    floor->mesh = art::MeshOf(art::MeshId::platform);
    floor->sharedMaterial = std::make_shared<eng::Material>();
    floor->sharedMaterial->name = "platform1";
    ground.AddComponent<SetShaderOffsets>();
    // This function adds no renderer to girl itself, so the lookup has to come after DressModel;
    // without one CurrentPlayerActive stays as it was. What is handed over is the first model's
    // material, not girl2's.
    if (auto* look = girl.GetComponent<eng::MeshRenderer>())
        s->CurrentPlayerActive = look->sharedMaterial;
    s->Colors = {art::Picture(art::PictureId::outfit0), art::Picture(art::PictureId::outfit1),
                 art::Picture(art::PictureId::outfit2)};

    GameObject& head = Rect(w, root, "Title", {0.5f, 1}, {0, -120}, {440, 70});
    Label(w, head, "Text", "CHARACTERS", 46, kGold).bold = true;
    GameObject& name = Rect(w, root, "Name", {0.5f, 1}, {0, -190}, {300, 60});
    Paint(name, kShade, 30);
    s->nameText = &Label(w, name, "Text", "LILY", 34, kWhite);
    s->nameText->bold = true;

    GameObject& balance = Rect(w, root, "Balance", {0, 1}, {108, -46}, {180, 54});
    Paint(balance, kShade, 27);
    Paint(Rect(w, balance, "Icon", {0, 0.5f}, {30, 0}, {38, 38}), kGold, 19);
    GameObject& value = Rect(w, balance, "Value", {0.5f, 0.5f}, {18, 0}, {120, 50});
    s->coinText = &Label(w, value, "Text", "0", 32, kWhite);
    s->coinText->bold = true;

    // The arrows keep beside her, in the middle column of a wide window.
    GameObject& beside = Rect(w, root, "Browse", {0.5f, 0.5f}, {0, 0}, {540, 0});
    // Moving the vertical anchors to 0 and 1 stretches the column over the root's full height,
    // while its width stays 540. An arrow centred 210 from the middle and 80 wide ends at 250,
    // inside the half width of 270.
    auto* besideRect = beside.GetComponent<eng::RectTransform>();
    besideRect->anchorMin = {0.5f, 0};
    besideRect->anchorMax = {0.5f, 1};
    MakeButton<&Character_Selection::Previous>(w, beside, "PreviousButton", "<", {0.5f, 0.5f},
                                               {-210, -40}, {80, 110}, kBlue, s);
    MakeButton<&Character_Selection::Next>(w, beside, "NextButton", ">", {0.5f, 0.5f}, {210, -40},
                                           {80, 110}, kBlue, s);
    s->selectBtn =
        MakeButton<&Character_Selection::Play>(w, root, "SelectButton", "CHOOSE", {0.5f, 0},
                                               {0, 220}, {300, 100}, kGreen, s)
            .gameObject();
    // Shares its place, size and Play handler with the choose button, so one of the two should
    // show at a time. It starts hidden and the choose button starts visible.
    eng::Button& buy = MakeButton<&Character_Selection::Play>(w, root, "BuyButton", "", {0.5f, 0},
                                                              {0, 220}, {300, 100}, kOrange, s);
    Paint(Rect(w, buy.gameObject(), "CoinIcon", {0, 0.5f}, {56, 0}, {44, 44}), kGold, 22);
    GameObject& price = Rect(w, buy.gameObject(), "Price", {0.5f, 0.5f}, {24, 0}, {200, 80});
    s->charcCoinText = &Label(w, price, "Text", "0", 44, kWhite);
    s->charcCoinText->bold = true;
    buy.gameObject().SetActive(false);
    s->coinBtn = buy.gameObject();
    MakeButton<&Character_Selection::HomeBtn>(w, root, "HomeButton", "HOME", {0.5f, 0}, {0, 100},
                                              {220, 76}, kBlue, s);
    // Sits just under the name: that box ends 220 below the top edge and this one starts at 232.
    GameObject& broke = Rect(w, root, "NotEnoughCoin", {0.5f, 1}, {0, -262}, {420, 60});
    Paint(broke, kRed, 20);
    Label(w, broke, "Text", "NOT ENOUGH COINS", 30, kWhite).bold = true;
    broke.SetActive(false);
    s->notEnoughCoin = broke;
    return menu;
}

}  // namespace scene::ui
