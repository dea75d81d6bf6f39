#pragma once
#include "engine/core/Object.h"
#include "game/core/BaseMenu.h"

namespace eng {
class Slider;
class Text;
}  // namespace eng

// The player's sound levels, over the main menu or a paused run: music and
// effects apart, kept in the store. The sound switch still silences both;
// while it is off the panel says so.
class SettingsPanel : public BaseMenu {
    ENG_COMPONENT(SettingsPanel, BaseMenu)
  public:
    eng::Ref<eng::Slider> musicSlider, effectsSlider;
    eng::Ref<eng::Text> musicValue, effectsValue;  // the levels in per cent
    eng::ObjectRef soundOffNote;

    // 0..1, from the sliders or a script.
    void MusicVolume(float v);
    void EffectsVolume(float v);
    void CloseCallBack();

    // Opens the panel over the screen shown now.
    static void Open();

    void Start() override;

  private:
    void ShowLevels();
};
