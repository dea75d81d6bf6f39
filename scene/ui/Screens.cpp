#include "scene/ui/Screens.h"

#include <string>

#include "engine/render/Resources.h"
#include "engine/ui/Tween.h"
#include "engine/ui/Widgets.h"
#include "game/ads/AdEmpty.h"
#include "game/core/GameMarkers.h"
#include "game/core/MenuManager.h"
#include "game/core/ScreenState.h"
#include "game/powerups/DoubleTapPowerController.h"
#include "game/progression/CharacterSelection.h"
#include "game/progression/DailyMissionPanelScript.h"
#include "game/progression/MissionsPanel.h"
#include "game/progression/RewardTimers.h"
#include "game/progression/_StoreManagers.h"
#include "game/runner/SetShaderOffsets.h"
#include "game/ui/GameOverLook.h"
#include "game/ui/GameOverPannel.h"
#include "game/ui/GamePlayGUI.h"
#include "game/ui/HudController.h"
#include "game/ui/MainMenuScreen.h"
#include "game/ui/NoticeStack.h"
#include "game/ui/SaveNotice.h"
#include "scene/art/Art.h"
#include "scene/art/ArtIds.h"
#include "scene/ui/CharacterScreen.h"
#include "scene/ui/DailyWord.h"
#include "scene/ui/HudBinding.h"
#include "scene/ui/Icons.h"
#include "scene/ui/MissionsScreen.h"
#include "scene/ui/Panels.h"
#include "scene/ui/SettingsScreen.h"
#include "scene/ui/StoreScreen.h"
#include "scene/ui/TutorialHints.h"
#include "scene/ui/UiBuilder.h"

namespace scene::ui {
namespace {

using eng::GameObject;
using eng::Vec2;
using State = ScreenState;

// Puts the screen's script on its root and sets how the menu system sees it: the state it stands
// for, and whether it is a pop-up that leaves the screen beneath alive. The reference returned is
// what the builders fill with their widgets.
template <class Screen>
Screen& Attach(GameObject& root, State state, bool popup) {
    auto* s = root.AddComponent<Screen>();
    s->state = state;
    s->isPopup = popup;
    return *s;
}

// Returns the object it was given, so a call can be wrapped around a builder expression. Children
// added afterwards go under an object that is already inactive, and they show once it is switched
// on.
GameObject& Hidden(GameObject& o) {
    o.SetActive(false);
    return o;
}

// A rounded dialog panel centred on the screen.
GameObject& Dialog(eng::World& w, GameObject& parent, const char* name, Vec2 size,
                   const char* title) {
    // Returns the panel, not the title, so callers can anchor their own widgets to its edges. The
    // title keeps 20 units free on either side: a panel 440 wide gets a title box of 400.
    GameObject& p = Rect(w, parent, name, {0.5f, 0.5f}, {0, 0}, size);
    Paint(p, kPanel, 28);
    GameObject& head = Rect(w, p, "Title", {0.5f, 1}, {0, -52}, {size.x - 40, 70});
    Label(w, head, "Text", title, 40, kGold).bold = true;
    return p;
}

// A pill with a round mark and a number, giving back the number's text for a script to write to.
// The radii are half the heights, 27 of 54 and 19 of 38, which rounds the ends fully. The offset
// places the pill's centre: at 108 from the left edge, its width of 180 runs from 18 to 198.
eng::Text& Counter(eng::World& w, GameObject& parent, const char* name, Vec2 anchor, Vec2 offset,
                   eng::Color icon) {
    GameObject& badge = Rect(w, parent, name, anchor, offset, {180, 54});
    Paint(badge, kShade, 27);
    Paint(Rect(w, badge, "Icon", {0, 0.5f}, {30, 0}, {38, 38}), icon, 19);
    GameObject& value = Rect(w, badge, "Value", {0.5f, 0.5f}, {18, 0}, {120, 50});
    eng::Text& t = Label(w, value, "Text", "0", 32, kWhite);
    t.bold = true;
    return t;
}

BaseMenu* MainMenu(eng::World& w) {
    GameObject& root = ScreenTemplate(w, "MainMenu");
    auto& s = Attach<MainMenuScreen>(root, State::MainMenu, false);

    // The chosen character stands on the track in front of the camera.
    GameObject& girl1 = w.CreateObject("MenuGirl1", &root);
    girl1.transform().SetLocalPosition({0, 0, 2});
    girl1.transform().SetLocalRotation(eng::Quat::Euler(0, 180, 0));
    art::DressModel(w, girl1, art::ModelKind::girl);
    GameObject& girl2 = w.CreateObject("MenuGirl2", &root);
    girl2.transform().SetLocalPosition({0, 0, 2});
    girl2.transform().SetLocalRotation(eng::Quat::Euler(0, 180, 0));
    art::DressModel(w, girl2, art::ModelKind::girl2);
    girl2.SetActive(false);
    s.mainMenuGirl1 = girl1;
    s.mainMenuGirl2 = girl2;
    s.CurrentPlayerActive = girl1.GetComponent<eng::MeshRenderer>()->sharedMaterial;
    s.Colors = {art::Picture(art::PictureId::outfit0), art::Picture(art::PictureId::outfit1),
                art::Picture(art::PictureId::outfit2)};
    // Ground under her feet: the track itself is laid only when a run starts.
    auto lookOf = [](art::MeshId mesh, const std::string& material) {
        auto m = art::MeshOf(mesh);
        auto mat = std::make_shared<eng::Material>();
        mat->name = material;
        return std::pair{m, mat};
    };
    for (int k = 0; k < 2; ++k) {
        GameObject& ground = w.CreateObject("MenuGround", &root);
        ground.transform().SetLocalPosition({0, 0, -30.0f + 150.0f * static_cast<float>(k)});
        for (const char* part : {"platform", "scenery"}) {
            GameObject& piece = w.CreateObject(part, &ground);
            auto* look = piece.AddComponent<eng::MeshRenderer>();
            const bool platform = std::string(part) == "platform";
            std::tie(look->mesh, look->sharedMaterial) =
                lookOf(platform ? art::MeshId::platform : art::SceneryId(k + 1),
                       (platform ? "platform" : "scenery") + std::to_string(k + 1));
            piece.AddComponent<SetShaderOffsets>();
        }
    }

    GameObject& items = Fill(w, root, "mainitmes");
    s.mainitmes = items;
    GameObject& banner = Rect(w, items, "Banner", {0.5f, 1}, {0, -170}, {500, 150});
    Paint(banner, kWhite, 24).sprite = art::Picture(art::PictureId::title_banner);
    banner.AddComponent<ChangeBG>();
    GameObject& title = Rect(w, items, "Title", {0.5f, 1}, {0, -170}, {520, 120});
    eng::Text& tt = Label(w, title, "Text", "ENDLESS\nLANES", 64, kGold);
    tt.bold = true;
    s.lifeTimecoins = {&Counter(w, items, "Coins", {0, 1}, {108, -46}, kGold),
                       &Counter(w, items, "Best", {1, 1}, {-108, -46}, kBlue)};
    // The record under the title: a label and the number the screen fills in.
    GameObject& best = Rect(w, items, "HighScore", {0.5f, 1}, {0, -285}, {260, 48});
    Paint(best, kShade, 24);
    GameObject& bestLabel = Rect(w, best, "Label", {0, 0.5f}, {70, 0}, {120, 40});
    Label(w, bestLabel, "Text", "BEST", 24, kGold).bold = true;
    GameObject& bestValue = Rect(w, best, "Value", {1, 0.5f}, {-75, 0}, {130, 40});
    eng::Text& bt = Label(w, bestValue, "Text", "0", 30, kWhite);
    bt.bold = true;
    s.highScoretext = &bt;

    eng::Button& sound = MakeButton<&MainMenuScreen::Sound>(w, items, "SoundButton", "", {1, 0},
                                                            {-62, 70}, {76, 76}, kBlue, &s);
    s._SoundImage = sound.gameObject().GetComponent<eng::Image>();
    s._SoundOnSprite = art::Picture(art::PictureId::icon_sound_on);
    s._SoundOffSprite = art::Picture(art::PictureId::icon_sound_off);
    s._SoundImage->sprite = s._SoundOnSprite;

    // Why progress is not being saved, while it is not: small, between the play button and
    // the row of buttons.
    GameObject& saveNotice = Rect(w, items, "SaveNotice", {0.5f, 0}, {0, 160}, {520, 64});
    auto* saving = saveNotice.AddComponent<SaveNotice>();
    GameObject& noticeBox = Hidden(Fill(w, saveNotice, "Box"));
    Paint(noticeBox, kShade, 14);
    saving->box = noticeBox;
    saving->text = &Label(w, noticeBox, "Text", "", 18, kWhite);

    MakeButton<&MainMenuScreen::PlayButtonClicked>(w, items, "PlayButton", "PLAY", {0.5f, 0},
                                                   {0, 250}, {320, 116}, kGreen, &s);
    MakeButton<&MainMenuScreen::MenuBtnCallBack>(w, items, "MenuButton", "MORE", {0, 0}, {62, 70},
                                                 {100, 76}, kBlue, &s);
    // Under the play button's corner, over the sound button.
    MakeButton<&MainMenuScreen::DoubleTapPowerCallBack>(w, items, "RideButton", "RIDES", {1, 0},
                                                        {-62, 150}, {100, 76},
                                                        {0.62f, 0.42f, 1.0f, 1}, &s);
    // Over MORE, as the rides stand over the sound button: the sound levels.
    eng::Button& levels = MakeButton<&MainMenuScreen::SettingsCallBack>(
        w, items, "SettingsButton", "", {0, 0}, {62, 150}, {76, 76}, kBlue, &s);
    Paint(Rect(w, levels.gameObject(), "Icon", {0.5f, 0.5f}, {0, 0}, {50, 50}), kWhite).sprite =
        art::Picture(art::PictureId::icon_settings);
    // The privacy policy, which only the OPPO store asks the game itself to offer.
    GameObject* bridge = w.Find("AdEmpty");
    if (auto* ads = bridge ? bridge->GetComponent<AdEmpty>() : nullptr) {
        eng::Button& privacy = MakeButton<&AdEmpty::YinSiZhengCe>(
            w, items, "PrivacyButton", "隐私政策", {0.5f, 1}, {0, -46}, {150, 76}, kShade, ads);
        privacy.gameObject().AddComponent<plat>();
    }

    // The fold-out row slides in from the left, between MORE and the sound
    // button on the narrowest screen (540 units: 116 to 436).
    const char* names[] = {"StoreButton", "CharacterButton", "MissionsButton", "DailyButton"};
    const char* labels[] = {"STORE", "GIRLS", "GOALS", "DAILY"};
    const eng::MethodKey methods[] = {
        eng::MethodKeyOf<&MainMenuScreen::StoreCallBack>(),
        eng::MethodKeyOf<&MainMenuScreen::CharacterSelectCallBack>(),
        eng::MethodKeyOf<&MainMenuScreen::MissionsBtnCallBack>(),
        eng::MethodKeyOf<&MainMenuScreen::DailyChallengeBtnCallBack>()};
    // Parked further out than a notch's inset reaches: the row's place keeps
    // clear of a notch on the left, and the parked buttons move with it.
    constexpr float kParked = -300;
    for (int i = 0; i < 4; ++i) {
        eng::Vec2 at{153.0f + 82.0f * static_cast<float>(i), 70};
        eng::Button& b = MakeButton(w, items, names[i], "", {0, 0}, {kParked, at.y}, {74, 76},
                                    kOrange, &s, methods[i]);
        Label(w, b.gameObject(), "Label", labels[i], 23, kWhite).bold = true;
        auto* slide = b.gameObject().AddComponent<eng::TweenPosition>();
        slide->from = {kParked, at.y, 0};
        slide->to = {at.x, at.y, 0};
        slide->duration = 0.35f;
        slide->delay = 0.05f * static_cast<float>(i);
        slide->ease = eng::Ease::EaseOutBack;
        s.btns.push_back(slide);
        if (i == 2 || i == 3) {
            auto* pulse = b.gameObject().AddComponent<eng::TweenScale>();
            pulse->from = eng::Vec3::one();
            pulse->to = {1.15f, 1.15f, 1};
            pulse->duration = 0.5f;
            pulse->ease = eng::Ease::EaseOutElastic;
            pulse->SetEnabled(false);
            if (i == 2) {
                s.missionBtn = b.gameObject();
                s.missionCompleteSplash =
                    Hidden(Rect(w, b.gameObject(), "Splash", {1, 1}, {-6, -6}, {22, 22}));
                Paint(*s.missionCompleteSplash, kRed, 11);
            } else {
                s.dailyChallengeBtn = b.gameObject();
            }
        }
    }

    GameObject& gdpr = Hidden(Fill(w, root, "GDPRPopup"));
    Paint(gdpr, kShade);
    auto* notice = gdpr.AddComponent<GDRPPopupCallbacks>();
    s.GDPRPopup = gdpr;
    GameObject& settings = Hidden(Dialog(w, root, "SettingsPopup", {440, 300}, "SETTINGS"));
    MakeButton<&MainMenuScreen::OnSettingsYesClicked>(w, settings, "Yes", "YES", {0.5f, 0},
                                                      {-100, 60}, {160, 70}, kGreen, &s);
    MakeButton<&MainMenuScreen::OnSettingsNoClicked>(w, settings, "No", "NO", {0.5f, 0}, {100, 60},
                                                     {160, 70}, kRed, &s);
    s.SettingsPopup = settings;
    GameObject& accept =
        MakeButton<&GDRPPopupCallbacks::AcceptedButtonClicked>(
            w, gdpr, "AccetptButton", "ACCEPT", {0.5f, 0.5f}, {0, -40}, {240, 80}, kGreen, notice)
            .gameObject();
    GameObject& ok =
        MakeButton<&GDRPPopupCallbacks::OnOkButtonClicked>(w, gdpr, "OkButton", "OK", {0.5f, 0.5f},
                                                           {0, -140}, {200, 80}, kBlue, notice)
            .gameObject();
    GameObject& afterAccept = Rect(w, gdpr, "AfterAccetpt", {0.5f, 0.5f}, {0, 60}, {420, 80});
    Label(w, afterAccept, "Text", "Thanks!", 30);
    GameObject& afterOk = Rect(w, gdpr, "AfterOk", {0.5f, 0.5f}, {0, 120}, {420, 80});
    Label(w, afterOk, "Text", "Enjoy the run", 30);
    notice->AccetptButton = s.AccetptButton = accept;
    notice->AfterAccetpt = s.AfterAccetpt = afterAccept;
    notice->OkButton = s.OkButton = ok;
    notice->AfterOk = s.AfterOk = afterOk;
    s.videoAdsPopUp = Hidden(Rect(w, root, "VideoAdsPopUp", {0.5f, 0.5f}, {0, 0}, {400, 100}));
    s.doulbeTapClick = Hidden(Rect(w, root, "DoubleTapHint", {0.5f, 0}, {0, 420}, {400, 60}));
    return &s;
}

BaseMenu* Hud(eng::World& w) {
    GameObject& root = ScreenTemplate(w, "HUD");
    auto& s = Attach<HudController>(root, State::HUDController, false);
    auto* binding = root.AddComponent<HudBinding>();
    TutorialHints(w, root);

    binding->coinText = &Counter(w, root, "Coins", {0, 1}, {108, -46}, kGold);
    // Between the coin pill (to 198) and the pause button (from 457): a long
    // score never reaches either.
    GameObject& score = Rect(w, root, "Score", {0.5f, 1}, {57, -50}, {240, 70});
    eng::Text& st = Label(w, score, "Text", "0", 54, kWhite);
    st.bold = true;
    binding->scoreText = &st;
    GameObject& marker = Rect(w, root, "HighScoreMarker", {0.5f, 1}, {57, -100}, {220, 34});
    Label(w, marker, "Text", "BEAT YOUR BEST!", 22, kGold);
    binding->highScoreText = marker;
    // The pause button and the ride counter, which the pause board puts out
    // of use (and would reach into) while it is in.
    GameObject& side = Fill(w, root, "SideControls");
    s.sideControls = side;
    MakeButton<&HudController::PauseCallBack>(w, side, "PauseButton", "II", {1, 1}, {-48, -48},
                                              {76, 76}, kBlue, &s);

    // Power-up bars down the left side, one pill under another.
    struct BarLook {
        PowerBar bar;
        const char* name;
        const char* label;
        eng::Color color;
    };
    const BarLook barLooks[] = {{PowerBar::Magnet, "MagnetBar", "MAGNET", kRed},
                                {PowerBar::DoubleCoins, "DoubleCoinsBar", "2X", kGold},
                                {PowerBar::Jetpack, "JetpackBar", "JET", kBlue}};
    s.fillBar.resize(kPowerBarSlots);
    s.powerUp.resize(kPowerBarSlots);
    float y = -170.0f;
    for (const BarLook& look : barLooks) {
        // A dark pill with the power's name and its bar, clear of the screen edge.
        GameObject& group = Hidden(Rect(w, root, look.name, {0, 1}, {142, y}, {256, 42}));
        Paint(group, kShade, 21);
        GameObject& lab = Rect(w, group, "Label", {0, 0.5f}, {50, 0}, {84, 36});
        Label(w, lab, "Text", look.label, 18, kWhite).bold = true;
        GameObject& holder = Rect(w, group, "Holder", {0.5f, 0.5f}, {46, 0}, {140, 22});
        const auto at = static_cast<size_t>(look.bar);
        s.fillBar[at] = &Bar(w, holder, "Bar", look.color);
        s.powerUp[at] = group;
        y -= 60.0f;
    }
    GameObject& ride = Hidden(Rect(w, root, "DoubleTapPower", {0, 1}, {142, -350}, {256, 42}));
    Paint(ride, kShade, 21);
    GameObject& rideLabel = Rect(w, ride, "Label", {0, 0.5f}, {50, 0}, {84, 36});
    Label(w, rideLabel, "Text", "RIDE", 18, kWhite).bold = true;
    GameObject& rideHolder = Rect(w, ride, "Holder", {0.5f, 0.5f}, {46, 0}, {140, 22});
    s.doubleTapPowerBar = &Bar(w, rideHolder, "Bar", {0.85f, 0.45f, 1, 1});
    s.doubleTapPower = ride;
    s.doubleTapSpriteAnim = Hidden(Rect(w, root, "RideOverlay", {0.5f, 0}, {0, 200}, {200, 200}));

    // A notice shown while another is up goes a row beneath it.
    auto* stack = root.AddComponent<NoticeStack>();
    stack->pitch = 90;
    auto notice = [&](const char* name, const char* text, eng::Color c) {
        // Under the power bars and the ride bar, never over them.
        GameObject& n = Hidden(Rect(w, root, name, {0.5f, 1}, {0, -440}, {420, 80}));
        Label(w, n, "Text", text, 52, c).bold = true;
        n.AddComponent<StackedNotice>()->stack = stack;
        return eng::ObjectRef(n);
    };
    s.text2x = notice("Text2x", "2X COINS!", kGold);
    s.magnetText = notice("MagnetText", "MAGNET!", kRed);
    s.dailyChallengePopUp = notice("LetterPopUp", "LETTER FOUND!", kGreen);
    s.doubleTapGamePlayIcon = Rect(w, root, "DoubleTapIcon", {1, 0}, {-70, 150}, {90, 90});
    // The rides owned: the ride's picture, then the count.
    GameObject& badge = Rect(w, side, "UnicornBadge", {1, 0}, {-74, 260}, {118, 76});
    Paint(badge, kShade, 38);
    Paint(Rect(w, badge, "RideIcon", {0, 0.5f}, {30, 0}, {48, 48}), kWhite).sprite =
        art::Picture(art::PictureId::icon_unicorn);
    GameObject& count = Rect(w, badge, "Count", {1, 0.5f}, {-32, 0}, {56, 56});
    s.unicronPurchaseNo = &Label(w, count, "Text", "0", 30, kWhite);
    s.unicronPurchaseNo->bold = true;
    // The counter opens the ride buyer popup.
    badge.AddComponent<eng::Button>()->Bind<&HudController::OpenDoubleTapPopUp>(&s);
    root.AddComponent<DoubleTapGesture>();
    auto* blink = badge.AddComponent<eng::TweenAlpha>();
    blink->from = 1;
    blink->to = 0.2f;
    blink->duration = 0.6f;
    s.numberofUnicornIcon = badge;

    // The count before a paused run goes on, over her.
    GameObject& resume = Hidden(Rect(w, root, "ResumeCount", {0.5f, 0.5f}, {0, -40}, {220, 170}));
    auto* countText = resume.AddComponent<eng::Text>();
    countText->text = "3";
    countText->fontSize = 130;
    countText->color = kWhite;
    countText->bold = true;
    s.resumeCount = countText;

    GameObject& pause = Hidden(Fill(w, root, "PausePanel"));
    Paint(pause, kShade);
    GameObject& board = Dialog(w, pause, "Board", {440, 520}, "PAUSED");
    MakeButton<&HudController::ResumeCallBack>(w, board, "ResumeButton", "RESUME", {0.5f, 1},
                                               {0, -170}, {280, 84}, kGreen, &s);
    MakeButton<&HudController::ReStart>(w, board, "RestartButton", "RESTART", {0.5f, 1}, {0, -270},
                                        {280, 84}, kOrange, &s);
    MakeButton<&HudController::HomeCallBack>(w, board, "HomeButton", "HOME", {0.5f, 1}, {0, -370},
                                             {280, 84}, kBlue, &s);
    // The sound levels, in the board's corner beside its title.
    eng::Button& levels = MakeButton<&HudController::SettingsCallBack>(
        w, board, "PauseSettingsButton", "", {1, 1}, {-52, -52}, {72, 72}, kBlue, &s);
    Paint(Rect(w, levels.gameObject(), "Icon", {0.5f, 0.5f}, {0, 0}, {48, 48}), kWhite).sprite =
        art::Picture(art::PictureId::icon_settings);
    // Today's word under the buttons; once it is complete, the time until the next one.
    GameObject& word = Rect(w, board, "WordPannel", {0.5f, 0}, {0, 56}, {380, 96});
    GameObject& wordHead = Rect(w, word, "Title", {0.5f, 1}, {0, -12}, {380, 26});
    Label(w, wordHead, "Text", "TODAY'S WORD", 20, kWhite);
    s.wordPannel = word;
    GameObject& timer = Hidden(Rect(w, board, "PauseTimer", {0.5f, 0}, {0, 56}, {380, 96}));
    GameObject& timerHead = Rect(w, timer, "Title", {0.5f, 1}, {0, -12}, {380, 26});
    Label(w, timerHead, "Text", "NEXT WORD IN", 20, kGreen).bold = true;
    GameObject& timerValue = Rect(w, timer, "Value", {0.5f, 0}, {0, 30}, {380, 44});
    eng::Text& timerText = Label(w, timerValue, "Text", "", 32, kWhite);
    timerText.bold = true;
    timer.AddComponent<_Timer>()->timerText = &timerText;
    s.pauseTimer = timer;
    LetterPanels(w, root, word);
    s.pausePanel = pause;
    return &s;
}

BaseMenu* GameOverScreen(eng::World& w) {
    GameObject& root = ScreenTemplate(w, "GameOverPanel");
    auto& s = Attach<GameOverPannel>(root, State::GameOver, true);
    root.AddComponent<GameOver>();
    root.AddComponent<RecordShade>()->shade = &Paint(Fill(w, root, "Shade"), kShade);

    GameObject& offer = Dialog(w, root, "SaveMePanel", {460, 560}, "CONTINUE?");
    s.saveMePanel = offer;
    offer.GetComponent<eng::Image>()->color.a =
        0.97f;  // the train it stops at stays out of its text
    GameObject& timer = Rect(w, offer, "Timer", {0.5f, 1}, {0, -140}, {120, 100});
    eng::Text& tt = Label(w, timer, "Text", "5", 80, kWhite);
    tt.bold = true;
    s.timerText = &tt;
    // The continue button sits at the centre of the screen.
    eng::Button& save = MakeButton<&GameOverPannel::SaveCallBack>(
        w, offer, "SaveMeButton", "", {0.5f, 0.5f}, {0, 0}, {300, 100}, kGreen, &s);
    GameObject& price = Rect(w, save.gameObject(), "Price", {0.5f, 0.5f}, {20, 0}, {200, 80});
    s.saveCoinText = &Label(w, price, "Text", "200", 44, kWhite);
    s.saveCoinText->bold = true;
    Paint(Rect(w, save.gameObject(), "CoinIcon", {0, 0.5f}, {50, 0}, {44, 44}), kGold, 22);
    s.saveMeBtn = save.gameObject();
    auto* look = save.gameObject().AddComponent<ContinuePriceLook>();
    look->button = save.gameObject().GetComponent<eng::Image>();
    look->price = s.saveCoinText;
    look->ready = kGreen;
    // The balance, labelled, with the coin mark the price carries.
    GameObject& total = Rect(w, offer, "Balance", {0.5f, 0.5f}, {0, -82}, {360, 44});
    GameObject& have = Rect(w, total, "Label", {0.5f, 0.5f}, {-70, 0}, {160, 40});
    eng::Text& haveText = Label(w, have, "Text", "YOU HAVE", 22, kWhite);
    haveText.alignment = eng::TextAnchor::MiddleRight;
    Paint(Rect(w, total, "CoinIcon", {0.5f, 0.5f}, {32, 0}, {30, 30}), kGold, 15);
    GameObject& balance = Rect(w, total, "Value", {0.5f, 0.5f}, {116, 0}, {120, 40});
    s.savemetotalCoinText = &Label(w, balance, "Text", "0", 28, kGold);
    s.savemetotalCoinText->bold = true;
    s.savemetotalCoinText->alignment = eng::TextAnchor::MiddleLeft;
    MakeButton<&GameOverPannel::DisPanel>(w, offer, "AdButton", "WATCH AD", {0.5f, 0}, {0, 80},
                                          {280, 80}, kBlue, &s)
        .gameObject()
        .AddComponent<AdvertOffer>();

    // Just under the offer: no continue, on to the result at once.
    MakeButton<&GameOverPannel::NoThanksCallBack>(w, offer, "NoThanksButton", "NO THANKS",
                                                  {0.5f, 0}, {0, -60}, {240, 76}, kInk, &s);
    // On a short, wide window the offer stands higher so that its way out
    // stays on the screen, and the continue still at the screen's centre.
    auto* fit = root.AddComponent<eng::ShortLayout>();
    fit->Add(*offer.GetComponent<eng::RectTransform>(), {0, 50}, {460, 560});
    fit->Add(*save.gameObject().GetComponent<eng::RectTransform>(), {0, -50}, {300, 100});
    fit->Add(*total.GetComponent<eng::RectTransform>(), {0, -132}, {360, 44});

    // The advert question stands over the offer behind a shade of its own, so
    // that the offer beneath does not show through it.
    GameObject& reward = Hidden(Fill(w, root, "RewardPanel"));
    Paint(reward, kShade);
    GameObject& ask = Dialog(w, reward, "Box", {440, 320}, "WATCH AN AD?");
    s.YesButton = &MakeButton(w, ask, "YesButton", "YES", {0.5f, 0}, {-100, 70}, {160, 76}, kGreen);
    s.NoButton = &MakeButton(w, ask, "NoButton", "NO", {0.5f, 0}, {100, 70}, {160, 76}, kRed);
    s.RewardPanel = reward;
    GameObject& broke = Hidden(Rect(w, root, "NotEnoughCoin", {0.5f, 0.5f}, {0, 330}, {420, 70}));
    Paint(broke, kRed, 20);
    Label(w, broke, "Text", "NOT ENOUGH COINS", 30, kWhite).bold = true;
    s.notEnoughCoin = broke;

    GameObject& final = Hidden(Dialog(w, root, "GameOverView", {460, 600}, "GAME OVER"));
    s.gameOverPanel = final;
    // Nearly opaque: the train it stops at must not show through its numbers.
    final.GetComponent<eng::Image>()->color.a = 0.97f;
    // The run's score and the best side by side, each captioned in a dark
    // well, and the run's coins under them.
    auto well = [&](const char* name, float x, const char* caption, eng::Color tone) -> eng::Text& {
        GameObject& cell = Rect(w, final, name, {0.5f, 1}, {x, -172}, {196, 128});
        Paint(cell, kWell, 22);
        GameObject& head = Rect(w, cell, "Caption", {0.5f, 1}, {0, -24}, {180, 32});
        Label(w, head, "Text", caption, 24, kCaption).bold = true;
        GameObject& value = Rect(w, cell, "Value", {0.5f, 0}, {0, 42}, {186, 64});
        eng::Text& t = Label(w, value, "Text", "0", 46, tone);
        t.bold = true;
        return t;
    };
    s.scoreText = &well("Score", -104, "SCORE", kWhite);
    eng::Text& bestText = well("Best", 104, "BEST", kGold);
    bestText.gameObject().AddComponent<BestScoreLabel>()->text = &bestText;
    GameObject& co = Rect(w, final, "Coins", {0.5f, 1}, {0, -282}, {220, 56});
    Paint(co, kWell, 28);
    Paint(Rect(w, co, "CoinIcon", {0.5f, 0.5f}, {-30, 0}, {36, 36}), kGold, 18);
    GameObject& coValue = Rect(w, co, "Value", {0.5f, 0.5f}, {54, 0}, {116, 50});
    s.coinText = &Label(w, coValue, "Text", "0", 34, kGold);
    s.coinText->bold = true;
    s.coinText->alignment = eng::TextAnchor::MiddleLeft;
    GameObject& doubled = Rect(w, final, "Doubled", {0.5f, 1}, {0, -336}, {380, 40});
    s.coinsNumber = {&Label(w, doubled, "A", "", 26, kGold),
                     &Label(w, doubled, "B", "", 26, kGold)};
    MakeButton<&GameOverPannel::ReStart>(w, final, "RestartButton", "RESTART", {0.5f, 0}, {0, 170},
                                         {300, 90}, kGreen, &s);
    MakeButton<&GameOverPannel::HomeCallBack>(w, final, "HomeButton", "HOME", {0.5f, 0}, {0, 65},
                                              {300, 80}, kBlue, &s);
    s.Coin2XBtn = Hidden(
        MakeButton<&GameOverPannel::RewardedBtnClick2xCoin>(
            w, final, "Coin2XButton", "2X COINS", {0.5f, 0}, {0, 270}, {260, 70}, kOrange, &s)
            .gameObject());
    s.Coin2XBtn->AddComponent<AdvertOffer>();
    s.videoAdsPopUp = Hidden(Rect(w, root, "VideoAdsPopUp", {0.5f, 0.5f}, {0, 0}, {300, 80}));
    s.rateUsPop = Hidden(Rect(w, root, "RateUs", {0.5f, 0.5f}, {0, 0}, {300, 80}));
    return &s;
}

// Returns the menu on the template of that name, or builds it if there is none. The builder comes
// in as a callable so that nothing is created when the template is found. The name must be the one
// the builder gives to ScreenTemplate; with a different name the lookup misses and the screen is
// built again on the next call.
template <class Make>
BaseMenu* Once(eng::World& w, const char* name, Make make) {
    if (GameObject* t = w.FindTemplate(name)) return t->GetComponent<BaseMenu>();
    return make();
}

}  // namespace

// Makes the canvas for the screens and the event system beside it. There is no check for an
// existing pair, so a second call in the same world would create both again. The canvas sets no
// sorting order, while the ride popup and the bridge's canvas set 5 and 10 to lie above it.
eng::GameObject& BuildCanvas(eng::World& w) {
    GameObject& canvas = w.CreateObject("Canvas");
    canvas.tag = "Canvas";
    canvas.AddComponent<eng::Canvas>();
    canvas.AddComponent<eng::RectTransform>();
    w.CreateObject("EventSystem").AddComponent<eng::EventSystem>();
    return canvas;
}

void BuildScreens(eng::World& w, MenuManager& mm) {
    RegisterIcons();
    // A pop-up keeps the screen beneath it: the game-over panel and the
    // high-score panel must leave the HUD (and its run) alive.
    mm.menus = {
        Once(w, "MainMenu", [&] { return MainMenu(w); }),
        Once(w, "Store", [&] { return StoreScreen(w); }),
        Once(w, "HUD", [&] { return Hud(w); }),
        Once(w, "CharacterSelection", [&] { return CharacterScreen(w); }),
        Once(w, "GameOverPanel", [&] { return GameOverScreen(w); }),
        Once(w, "HighScorePanel", [&] { return HighScoreScreen(w); }),
        Once(w, "MissionsPanel", [&] { return MissionsScreen(w); }),
        Once(w, "DailyChallengePanel", [&] { return DailyScreen(w); }),
        Once(w, "ExitPopUp", [&] { return ExitScreen(w); }),
        Once(w, "SettingsPanel", [&] { return SettingsScreen(w); }),
    };
}

namespace {

// One of the bridge's two offers: a shade that takes every tap beneath it, a
// panel, the question and its two buttons (the bridge binds them).
void AdvertDialog(eng::World& w, GameObject& panel, const char* name, const char* title,
                  const char* question, eng::Color titleColor) {
    // The box, title, text and buttons are all direct children of the shade, placed from the
    // screen's centre. No reference is handed out, so the bridge has to reach them through the
    // object tree: keep the object names and the nesting as they are.
    GameObject& d = Hidden(Fill(w, panel, name));
    Paint(d, kShade);
    Paint(Rect(w, d, "Box", {0.5f, 0.5f}, {0, 10}, {460, 420}), kPanel, 30);
    GameObject& head = Rect(w, d, "Title", {0.5f, 0.5f}, {0, 170}, {420, 60});
    Label(w, head, "Text", title, 40, titleColor).bold = true;
    GameObject& textObj = Rect(w, d, "Text_Dialog", {0.5f, 0.5f}, {0, 40}, {420, 170});
    // The text component goes on the named object itself, not on a child as the Label calls do, so
    // whoever finds Text_Dialog can read or replace the question there.
    auto* text = textObj.AddComponent<eng::Text>();
    text->text = question;
    text->fontSize = 36;
    text->color = kWhite;
    MakeButton(w, d, "Button_No", "不用了", {0.5f, 0.5f}, {-105, -120}, {190, 84}, kRed);
    MakeButton(w, d, "Button_Yes", "看广告", {0.5f, 0.5f}, {105, -120}, {190, 84}, kGreen);
}

}  // namespace

void BuildBridgeCanvas(eng::World& w, eng::GameObject& bridge) {
    GameObject& canvasObj = w.CreateObject("CustomCanvas", &bridge);
    canvasObj.tag = "CustomCanvas";
    canvasObj.AddComponent<eng::Canvas>()->sortingOrder = 10;
    canvasObj.AddComponent<eng::RectTransform>();
    // A pill low on the screen, under her and the track she runs on: the
    // run it comes with is already live, and nothing of it is dimmed or covered.
    GameObject& loading =
        Hidden(Rect(w, canvasObj, "LoadingPanel", {0.5f, 0}, {0, 110}, {280, 64}));
    GameObject& pill = Fill(w, loading, "Pill");
    Paint(pill, kPanel, 32);
    GameObject& text = Rect(w, pill, "Text", {0.5f, 0.5f}, {0, 0}, {260, 56});
    Label(w, text, "Text", "LOADING...", 32, kWhite).bold = true;
    // The offers wait for an answer, so they sit over the passing loading panel.
    GameObject& panel = Fill(w, canvasObj, "Panel");
    AdvertDialog(w, panel, "RewardDialog", "免费奖励", "是否观看广告\n获取奖励", kGold);
    AdvertDialog(w, panel, "LoopDialog", "休息一下", "观看一段精彩广告\n放松一下吧", kBlue);
    if (auto* ads = bridge.GetComponent<AdEmpty>()) ads->LoadingPanel = loading;
}

}  // namespace scene::ui
