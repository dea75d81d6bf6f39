/*
 * Sends slider changes to SoundManager, then redraws the whole panel from the stored stats, so the
 * sliders and labels show what was kept rather than what was asked for.
 */
#include "game/ui/SettingsPanel.h"

#include <cmath>
#include <string>

#include "engine/ui/Widgets.h"
#include "game/audio/SoundManager.h"
#include "game/core/MenuManager.h"
#include "game/core/ScreenState.h"
#include "game/data/GameStats.h"

ENG_DEFINE_COMPONENT(SettingsPanel) {
    ENG_METHOD(MusicVolume);
    ENG_METHOD(EffectsVolume);
    ENG_METHOD(CloseCallBack);
}

void SettingsPanel::Open() {
    MenuManager* mm = MenuManager::Instance();
    // Pushing it again while it is on top would stack a second copy to close.
    if (!mm ||
        (!mm->navigationStack.empty() && mm->navigationStack.back() == ScreenState::SettingsPanel))
        return;
    mm->PushMenu(ScreenState::SettingsPanel);
}

void SettingsPanel::Start() {
    ShowLevels();
}

void SettingsPanel::MusicVolume(float v) {
    SoundManager::SetMusicLevel(v);
    ShowLevels();
}

void SettingsPanel::EffectsVolume(float v) {
    SoundManager::SetEffectsLevel(v);
    ShowLevels();
}

void SettingsPanel::CloseCallBack() {
    MenuManager* mm = MenuManager::Instance();
    // Pops only when this panel is on top, so a late call cannot close another screen.
    if (mm && !mm->navigationStack.empty() &&
        mm->navigationStack.back() == ScreenState::SettingsPanel)
        mm->PopMenu();
}

namespace {
std::string Percent(float v) {
    // Rounds to the nearest whole number: 0.456 gives "46%", where a plain cast would give 45.
    return std::to_string(static_cast<int>(std::lround(v * 100))) + "%";
}
}  // namespace

void SettingsPanel::ShowLevels() {
    GameStats* stats = GameStats::Live();
    const float music = stats ? stats->MusicVolume() : 1,
                effects = stats ? stats->EffectsVolume() : 1;
    // Setting the value without notifying keeps this redraw from calling the volume handlers,
    // which would call it again.
    if (eng::Slider* s = musicSlider.get()) s->SetValueWithoutNotify(music);
    if (eng::Slider* s = effectsSlider.get()) s->SetValueWithoutNotify(effects);
    if (eng::Text* t = musicValue.get()) t->text = Percent(music);
    if (eng::Text* t = effectsValue.get()) t->text = Percent(effects);
    eng::SetActive(soundOffNote, !SoundManager::StoredSoundOn());
}
