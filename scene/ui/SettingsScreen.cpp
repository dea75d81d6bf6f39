#include "scene/ui/SettingsScreen.h"

#include "engine/ui/Widgets.h"
#include "game/core/ScreenState.h"
#include "game/ui/SettingsPanel.h"
#include "scene/ui/UiBuilder.h"

namespace scene::ui {
namespace {

using eng::GameObject;

// A level: its name and per cent on one line, the slider under them. The
// slider's rectangle is the thumb's target, taller than the track it draws.
eng::Slider& LevelRow(eng::World& w, GameObject& box, const char* name, const char* caption,
                      float y, eng::Color tone, eng::Ref<eng::Text>& value) {
    GameObject& head = Rect(w, box, name, {0.5f, 1}, {0, y}, {380, 44});
    GameObject& label = Rect(w, head, "Label", {0, 0.5f}, {100, 0}, {200, 44});
    eng::Text& l = Label(w, label, "Text", caption, 30, kWhite);
    l.bold = true;
    l.alignment = eng::TextAnchor::MiddleLeft;
    GameObject& number = Rect(w, head, "Value", {1, 0.5f}, {-60, 0}, {120, 44});
    eng::Text& n = Label(w, number, "Text", "100%", 30, tone);
    n.bold = true;
    n.alignment = eng::TextAnchor::MiddleRight;
    value = &n;

    GameObject& hit =
        Rect(w, box, (std::string(name) + "Slider").c_str(), {0.5f, 1}, {0, y - 70}, {400, 84});
    // Clear but hit-testable: the whole row takes the press.
    Paint(hit, {1, 1, 1, 0.02f});
    hit.AddComponent<eng::Button>();
    auto* slider = hit.AddComponent<eng::Slider>();
    GameObject& track = Rect(w, hit, "Track", {0.5f, 0.5f}, {0, 0}, {340, 18});
    Paint(track, {0, 0, 0, 0.45f}, 9);
    eng::Image& fill = Paint(Fill(w, track, "Fill"), tone, 9);
    fill.type = eng::ImageType::Filled;
    fill.fillMethod = eng::FillMethod::Horizontal;
    slider->fill = &fill;
    GameObject& knob = Rect(w, track, "Handle", {1, 0.5f}, {0, 0}, {52, 52});
    Paint(knob, kWhite, 26);
    slider->handle = knob.GetComponent<eng::RectTransform>();
    return *slider;
}

}  // namespace

BaseMenu* SettingsScreen(eng::World& w) {
    GameObject& root = ScreenTemplate(w, "SettingsPanel");
    auto* s = root.AddComponent<SettingsPanel>();
    s->state = ScreenState::SettingsPanel;
    s->isPopup = true;
    // The shade takes every tap meant for the screen beneath.
    Paint(Fill(w, root, "Shade"), kShade);
    GameObject& box = Rect(w, root, "Panel", {0.5f, 0.5f}, {0, 0}, {460, 560});
    // Nearly opaque: a pause panel beneath must not show through its rows.
    Paint(box, kPanel, 30).color.a = 0.98f;
    GameObject& head = Rect(w, box, "Title", {0.5f, 1}, {0, -56}, {420, 70});
    Label(w, head, "Text", "SETTINGS", 44, kGold).bold = true;

    s->musicSlider = &LevelRow(w, box, "Music", "MUSIC", -130, kBlue, s->musicValue);
    s->musicSlider->Bind<&SettingsPanel::MusicVolume>(s);
    s->effectsSlider = &LevelRow(w, box, "Effects", "EFFECTS", -270, kGreen, s->effectsValue);
    s->effectsSlider->Bind<&SettingsPanel::EffectsVolume>(s);

    // The sound switch is the main menu's; while it is off the levels wait.
    GameObject& note = Rect(w, box, "SoundOffNote", {0.5f, 0}, {0, 148}, {420, 40});
    Label(w, note, "Text", "SOUND IS OFF", 26, kRed).bold = true;
    note.SetActive(false);
    s->soundOffNote = note;

    MakeButton<&SettingsPanel::CloseCallBack>(w, box, "CloseSettingsButton", "DONE", {0.5f, 0},
                                              {0, 72}, {260, 88}, kOrange, s);
    return s;
}

}  // namespace scene::ui
