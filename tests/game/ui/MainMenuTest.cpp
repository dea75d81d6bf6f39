/*
 * Drives the main menu as a player would and checks what it stores, shows and starts. The early
 * tests run in a LiveRun, where a call on the menu acts on the prefs, the sound sources or the
 * menu stack, and a scene reload shows what survives a restart. The last test builds a GameSession
 * itself, since it needs a save store that fails to open and later recovers. Settings that the
 * menu reads at its creation have to be in place before the first frames run.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/RenderData.h"
#include "engine/ui/Widgets.h"
#include "game/audio/SoundManager.h"
#include "game/core/GamePlayManager.h"
#include "game/ui/SaveNotice.h"
#include "platform/headless/TempFolder.h"
#include "tests/game/runner/LiveRun.h"

using live_run::LiveRun;
using live_run::State;
using live_run::States;

namespace {

// Looked up anew at each call: a reload replaces the menu object, so a reference kept across
// Relaunch would point at the old one.
MainMenuScreen& Menu() {
    return *MainMenuScreen::Instance();
}

// Whether all three sources are muted (true), all sound (false); fails otherwise.
bool Muted() {
    // These are EXPECTs because a function that returns a value cannot use ASSERT; the answer is
    // taken from the music source once the others have been compared with it.
    SoundManager& sm = *SoundManager::Instance();
    EXPECT_EQ(sm.BGM->mute, sm.oneshot->mute);
    EXPECT_EQ(sm.BGM->mute, sm.otherLoop->mute);
    return sm.BGM->mute;
}

// Stands in for a new start of the application: the scene is built again while the stored prefs
// stay.
void Relaunch(LiveRun& r) {
    r.w().LoadScene(r.w().activeSceneIndex());
    r.Reloaded();
}

TEST(MainMenu, SoundSwitchIsStoredAndAppliedAtTheNextStart) {
    LiveRun r;
    r.Frames(2);
    ASSERT_FALSE(Muted());
    Menu().Sound();
    // The switch is kept as the text "True" or "False", not as a number.
    EXPECT_EQ(r.prefs->GetString("issoundon"), "False");
    EXPECT_TRUE(Muted());
    EXPECT_EQ(Menu()._SoundImage->sprite, Menu()._SoundOffSprite);

    Relaunch(r);
    EXPECT_TRUE(Muted()) << "the stored switch mutes the new scene's sources";
    EXPECT_TRUE(SoundManager::Instance()->BGM->isPlaying()) << "the music runs, silent";
    EXPECT_FALSE(Menu()._soundOn);
    EXPECT_EQ(Menu()._SoundImage->sprite, Menu()._SoundOffSprite);

    Menu().Sound();  // one tap turns it back on
    EXPECT_EQ(r.prefs->GetString("issoundon"), "True");
    EXPECT_FALSE(Muted());
    EXPECT_EQ(Menu()._SoundImage->sprite, Menu()._SoundOnSprite);
    Relaunch(r);
    EXPECT_FALSE(Muted());
    EXPECT_TRUE(Menu()._soundOn);
}

TEST(MainMenu, PlayStartsOneRunAndOnlyFromTheMainMenu) {
    {
        LiveRun r;
        r.Frames(2);
        r.RecordSounds();
        Menu().PlayButtonClicked();
        // The second click comes before any frame has run and must be ignored: one HUD entry on
        // the stack and one click sound.
        Menu().PlayButtonClicked();
        EXPECT_EQ(r.stack(), (States{State::MainMenu, State::HUDController}));
        EXPECT_EQ(LiveRun::Count(r.Sounds(), "oneshot", "click", "oneshot"), 1);
        EXPECT_TRUE(GamePlayManager::Instance()->player->activeSelf());
        EXPECT_FALSE(Menu().mainitmes->activeSelf());
    }
    {
        LiveRun r;
        r.Frames(2);
        // The menu goes at the end of the frame in which the store covers it.
        MainMenuScreen& menu = Menu();
        MenuManager::Instance()->PushMenu(State::STORE);
        r.RecordSounds();
        // Pressed before the next frame, so the menu object still exists although the store is
        // already on top. It has to start no run and make no sound.
        menu.PlayButtonClicked();
        r.Frames(1);
        EXPECT_EQ(r.stack(), (States{State::MainMenu, State::STORE}));
        EXPECT_EQ(LiveRun::Count(r.Sounds(), "oneshot", "click", "oneshot"), 0);
        EXPECT_FALSE(GamePlayManager::Instance()->player->activeSelf());
    }
}

TEST(MainMenu, ShowsTheModelOfTheSelectedCharacter) {
    struct Case {
        int select;
        bool girl1, girl2;
        int colour;  // -1: the material keeps its texture
    };
    // Characters 0 to 2 share the first model and differ by texture, so 2 takes Colors[2]. From 3
    // on the second model is shown and the texture stays; -1 changes neither.
    for (Case c : {Case{-1, true, true, -1},
                   {0, true, false, 0},
                   {2, true, false, 2},
                   {3, false, true, -1},
                   {5, false, true, -1}}) {
        SCOPED_TRACE("character " + std::to_string(c.select));
        LiveRun r;
        // Both models shown in the scene, so that "unchanged" can be seen.
        auto& tmpl = *r.w().FindTemplate("MainMenu")->GetComponent<MainMenuScreen>();
        tmpl.mainMenuGirl1->SetActive(true);
        tmpl.mainMenuGirl2->SetActive(true);
        auto original = std::make_shared<eng::Texture>();
        tmpl.CurrentPlayerActive = std::make_shared<eng::Material>();
        tmpl.CurrentPlayerActive->mainTexture = original;
        tmpl.Colors.clear();
        // Separate textures, so that comparing pointers tells which one was chosen.
        for (int i = 0; i < 3; ++i) tmpl.Colors.push_back(std::make_shared<eng::Texture>());
        r.prefs->SetInt("playerSelect", c.select);
        // The menu is created from the template during these frames, which is why the template and
        // the stored choice are prepared above.
        r.Frames(2);

        MainMenuScreen& menu = Menu();
        // Makes sure that the checks look at the created menu and not at the template edited
        // above.
        ASSERT_NE(&menu, &tmpl);
        EXPECT_EQ(menu.mainMenuGirl1->activeSelf(), c.girl1);
        EXPECT_EQ(menu.mainMenuGirl2->activeSelf(), c.girl2);
        EXPECT_EQ(menu.CurrentPlayerActive->mainTexture,
                  c.colour < 0 ? original : tmpl.Colors[static_cast<size_t>(c.colour)]);
    }
}

}  // namespace

namespace {

// A save folder that cannot be written: the menu says why in a small box, and the box
// goes once the saves go through.
TEST(MainMenu, SaysWhyProgressIsNotSavedWhileItIsNot) {
    headless::TempFolder dir;
    // A plain file sits where the folder is expected, so nothing can be created beneath it, and
    // this does not depend on the user's permissions.
    const std::filesystem::path blocker = dir.path() / "blocker";
    { std::ofstream(blocker) << "a file where the save folder should be"; }
    eng::PrefStoreOptions options;
    options.worker = eng::PrefWorker::Pump;
    // Declared before the store, whose error callback holds a reference to it: locals are
    // destroyed in reverse order, so the list outlives the store. In the same way the session goes
    // before the store, clock and host it points to.
    std::vector<std::string> errors;
    options.onError = [&](const std::string& line) { errors.push_back(line); };
    auto store = eng::OpenSqlitePrefStore(blocker / eng::kPrefFileName, options);
    testing_support::LogCapture log;
    eng::ManualClock clock{eng::LocalDateTime{2026, 12, 23, 9, 0, 0}};
    eng::ScriptedHost host{"VIVO"};
    GameSession session(eng::Services{store.get(), &clock, &host}, 7);
    session.Frame(1.0f / 60);
    session.Frame(1.0f / 60);

    SaveNotice* notice = session.world().FindObjectOfType<SaveNotice>(true);
    ASSERT_NE(notice, nullptr);
    ASSERT_TRUE(notice->box && notice->text);
    EXPECT_TRUE(notice->box->activeInHierarchy());
    EXPECT_NE(notice->text->text.find("Progress is not being saved"), std::string::npos)
        << notice->text->text;
    EXPECT_NE(notice->text->text.find("taken by a file"), std::string::npos) << notice->text->text;
    // One report for the failure, not one per frame.
    EXPECT_EQ(errors.size(), 1u);

    std::filesystem::remove(blocker);
    // With the file gone the write has to succeed first; the notice then needs one more frame to
    // see it and hide.
    ASSERT_TRUE(store->Flush());
    session.Frame(1.0f / 60);
    EXPECT_FALSE(notice->box->activeSelf());
}

}  // namespace
