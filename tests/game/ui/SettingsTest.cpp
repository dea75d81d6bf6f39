/*
 * Drives the music and effects volume settings through a live game run: opened from the main menu,
 * opened from the pause panel, under the sound switch, and loaded from stored preferences. A level
 * is set in the settings panel, heard through the world's AudioMix and kept in the prefs, so the
 * tests compare these places with each other. Menu calls are followed by a frame before the menu
 * stack or the panel is read. The panel is there only while it is open, so it is looked up anew
 * through the menu manager.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/audio/Audio.h"
#include "engine/core/World.h"
#include "engine/ui/Widgets.h"
#include "game/audio/SoundManager.h"
#include "game/ui/SettingsPanel.h"
#include "tests/game/runner/LiveRun.h"

using live_run::LiveRun;
using live_run::State;
using live_run::States;

namespace {

// Null while the panel is closed, since dynamic_cast passes a null pointer through. Don't keep the
// result across a close and a reopening.
SettingsPanel* Panel() {
    BaseMenu* m = MenuManager::Instance()->createdMenus[State::SettingsPanel].get();
    return dynamic_cast<SettingsPanel*>(m);
}

eng::AudioMix& Mix(LiveRun& r) {
    return eng::AudioMix::Of(r.w());
}

// A press on the slider's track at `at` (0..1 along it), released there.
void Slide(LiveRun& r, eng::Slider& s, float at) {
    eng::Rect track;
    // A failed ASSERT in a helper returns from the helper only, so the test goes on and fails at
    // its next check of the level.
    ASSERT_TRUE(
        eng::EventSystem::ScreenRectOf(r.w(), s.handle->transform().parent()->gameObject(), track));
    auto& in = r.w().input();
    // The handle's parent is the track. With a track at x 100 and 200 wide, `at` 0.25 presses at x
    // 150, halfway up its height.
    in.mousePosition = {track.x + track.width * at, track.y + track.height / 2};
    in.mouseDown[0] = in.mouseHeld[0] = true;
    r.Frames(1);
    in.mouseHeld[0] = false;
    in.mouseUp[0] = true;
    r.Frames(1);
}

TEST(Settings, TheSlidersSetTheLevelsHeardAndStoredAndTheNextLaunchKeepsThem) {
    LiveRun r;
    r.Frames(2);
    EXPECT_FLOAT_EQ(Mix(r).music, 1.0f) << "full until set";
    EXPECT_FALSE(r.prefs->HasKey("musicVolume")) << "and nothing stored for it";
    MainMenuScreen::Instance()->SettingsCallBack();
    r.Frames(1);
    EXPECT_EQ(r.stack(), (States{State::MainMenu, State::SettingsPanel}));
    ASSERT_NE(Panel(), nullptr);
    EXPECT_TRUE(MainMenuScreen::Instance()->gameObject().activeInHierarchy()) << "a pop-up";

    Slide(r, *Panel()->musicSlider, 0.25f);
    Slide(r, *Panel()->effectsSlider, 0.6f);
    EXPECT_NEAR(Mix(r).music, 0.25f, 1e-3f);
    EXPECT_NEAR(Mix(r).effects, 0.6f, 1e-3f);
    EXPECT_NEAR(r.prefs->GetFloat("musicVolume"), 0.25f, 1e-3f);
    EXPECT_NEAR(r.prefs->GetFloat("effectsVolume"), 0.6f, 1e-3f);
    EXPECT_EQ(Panel()->musicValue->text, "25%");
    EXPECT_EQ(Panel()->effectsValue->text, "60%");
    EXPECT_FLOAT_EQ(SoundManager::Instance()->BGM->volume, 0.4f)
        << "the game's own music volume is another thing";

    Panel()->CloseCallBack();
    r.Frames(1);
    EXPECT_EQ(r.stack(), States{State::MainMenu});

    // A new process on the same store hears the stored levels from its start,
    // and the panel opens on them.
    r.session.reset();
    // The store, clock and host belong to the LiveRun, not to the session, so they outlive the
    // reset and the new session reads the same prefs.
    r.session = std::make_unique<GameSession>(eng::Services{r.prefs.get(), &r.clock, &r.host}, 7);
    r.Frames(2);
    EXPECT_NEAR(Mix(r).music, 0.25f, 1e-3f);
    EXPECT_NEAR(Mix(r).effects, 0.6f, 1e-3f);
    MainMenuScreen::Instance()->SettingsCallBack();
    r.Frames(1);
    EXPECT_NEAR(Panel()->musicSlider->value, 0.25f, 1e-3f);
    EXPECT_EQ(Panel()->effectsValue->text, "60%");
}

TEST(Settings, FromThePausePanelTheRunStaysPausedAndDoneGoesBackToThePanel) {
    LiveRun r;
    r.Play();
    HudController* hud = HudController::Instance();
    hud->SettingsCallBack();
    r.Frames(1);
    EXPECT_EQ(r.stack(), (States{State::MainMenu, State::HUDController})) << "only while paused";

    hud->PauseCallBack();
    r.Frames(1);
    hud->SettingsCallBack();
    hud->SettingsCallBack();  // a second tap opens nothing more
    r.Frames(1);
    EXPECT_EQ(r.stack(), (States{State::MainMenu, State::HUDController, State::SettingsPanel}));
    EXPECT_EQ(eng::Time::timeScale(), 0.0f);
    // Set through the panel's own callback; the mouse path is covered by the slider test.
    Panel()->MusicVolume(0.5f);
    r.Frames(30);
    EXPECT_EQ(eng::Time::timeScale(), 0.0f) << "still paused";
    Panel()->CloseCallBack();
    r.Frames(1);
    EXPECT_EQ(r.stack(), (States{State::MainMenu, State::HUDController}));
    EXPECT_EQ(HudController::Instance(), hud) << "the HUD and its run go on";
    EXPECT_TRUE(hud->PausePanelUp());
    EXPECT_EQ(eng::Time::timeScale(), 0.0f);
    EXPECT_FLOAT_EQ(Mix(r).music, 0.5f);
}

TEST(Settings, TheSoundSwitchSilencesBothLevelsAndKeepsThem) {
    LiveRun r;
    r.Frames(2);
    MainMenuScreen::Instance()->SettingsCallBack();
    r.Frames(1);
    Panel()->MusicVolume(0.3f);
    Panel()->EffectsVolume(0.7f);
    Panel()->CloseCallBack();
    r.Frames(1);
    EXPECT_FALSE(Panel()) << "gone until opened again";

    MainMenuScreen::Instance()->Sound();
    SoundManager& sm = *SoundManager::Instance();
    for (eng::AudioSource* s : {sm.BGM.get(), sm.oneshot.get(), sm.otherLoop.get()})
        EXPECT_TRUE(s->mute) << s->name();
    EXPECT_FLOAT_EQ(Mix(r).music, 0.3f) << "the levels wait under the switch";
    MainMenuScreen::Instance()->SettingsCallBack();
    r.Frames(1);
    EXPECT_TRUE(Panel()->soundOffNote->activeSelf()) << "the panel says why nothing is heard";
    Panel()->CloseCallBack();
    // The second call turns the switch back on: the sources are unmuted and the levels set earlier
    // are heard again without being set anew.
    MainMenuScreen::Instance()->Sound();
    EXPECT_FALSE(sm.BGM->mute);
    EXPECT_FLOAT_EQ(Mix(r).effects, 0.7f);
    MainMenuScreen::Instance()->SettingsCallBack();
    r.Frames(1);
    EXPECT_FALSE(Panel()->soundOffNote->activeSelf());
}

// Stored values outside a level's range (a hand-edited store) are held to it.
TEST(Settings, AStoredLevelOutsideItsRangeIsHeldToIt) {
    LiveRun r;
    // One value lies above 0..1 and one below. The run has already started, so the scene is loaded
    // again to read them: 7 becomes 1 and -2 becomes 0.
    r.prefs->SetFloat("musicVolume", 7);
    r.prefs->SetFloat("effectsVolume", -2);
    r.w().LoadScene(r.w().activeSceneIndex());
    r.Reloaded();
    EXPECT_FLOAT_EQ(Mix(r).music, 1.0f);
    EXPECT_FLOAT_EQ(Mix(r).effects, 0.0f);
}

}  // namespace
