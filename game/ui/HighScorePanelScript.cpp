/*
 * Dresses the record panel each time it is enabled and restores the normal view when it is
 * disabled. OnEnable writes the best score, switches the main canvas and camera to the panel's own
 * view, picks the model for the selected character and sets it with the stage before the camera. A
 * tap is handed on to GameOverPannel, which decides whether to move on.
 */
#include "game/ui/HighScorePanelScript.h"

#include <cmath>
#include <string>

#include "engine/core/Input.h"
#include "engine/render/RenderData.h"
#include "game/core/GamePlayManager.h"
#include "game/data/GameStats.h"
#include "game/ui/GameOverPannel.h"

ENG_DEFINE_COMPONENT(HighScorePanelScript) {
    ENG_METHOD(GoOn);
}

void HighScorePanelScript::GoOn() {
    if (GameOverPannel* over = GameOverPannel::Instance()) over->SkipRecord();
}

namespace {
// The two settings change as a pair. The mask 1 << 5 = 32 keeps only layer 5, and -1 sets every
// bit, so all layers are drawn again.
void DrawThrough(bool panel) {
    if (GamePlayManager* gpm = GamePlayManager::Instance())
        if (eng::GameObject* canvas = gpm->mainCanvas.get())
            if (auto* c = canvas->GetComponent<eng::Canvas>())
                c->renderMode = panel ? eng::RenderMode::ScreenSpaceCamera
                                      : eng::RenderMode::ScreenSpaceOverlay;
    if (eng::Camera* cam = eng::Camera::main())
        cam->cullingMask = panel ? 1 << HighScorePanelScript::kModelLayer : -1;
}
}  // namespace

void HighScorePanelScript::OnDisable() {
    DrawThrough(false);
}

void HighScorePanelScript::OnEnable() {
    GameStats* stats = GameStats::Live();
    if (eng::Text* t = bestScoreShow.get())
        t->text = std::to_string(stats ? stats->HighScore() : 0);

    DrawThrough(true);
    eng::Camera* cam = eng::Camera::main();

    const int select = stats ? stats->PlayerSelect() : 0;
    // A selection outside 0 to 3 leaves both models as they were.
    const bool first = select >= 0 && select <= 2;
    const bool second = select == 3;
    if (first || second) {
        eng::SetActive(bestScoreCharacters.size() > 0 ? bestScoreCharacters[0] : eng::ObjectRef{},
                       first);
        eng::SetActive(bestScoreCharacters.size() > 1 ? bestScoreCharacters[1] : eng::ObjectRef{},
                       second);
    }
    if (!cam) return;
    const eng::Transform& view = cam->gameObject().transform();
    // Upright on the ground's plane, turned the way the camera looks.
    const eng::Vec3 ahead = view.rotation().Rotate({0, 0, 1});
    // atan2 gives radians and the division makes degrees: a view along +x gives 90. Pitch is
    // dropped, so a tilted camera does not tilt the stage.
    const eng::Quat facing = eng::Quat::Euler(0, std::atan2(ahead.x, ahead.z) / eng::kDeg2Rad, 0);
    // A wide window narrows the view: she stands further off, framed as in portrait.
    const int width = eng::Screen::width(), height = eng::Screen::height();
    const float aspect = width > 0 && height > 0 ? static_cast<float>(width) / height : 0;
    // 1 when the vertical angle equals fieldOfView, more when it is narrower. The whole offset is
    // scaled to keep its direction: at 1.5, 10.5 ahead becomes 15.75 and 3.2 below becomes 4.8.
    const float away = std::tan(cam->fieldOfView * eng::kDeg2Rad * 0.5f) /
                       std::tan(cam->VerticalFov(aspect) * eng::kDeg2Rad * 0.5f);
    const eng::Vec3 at = view.TransformPoint(modelOffset * away);
    if (eng::GameObject* s = stage.get()) {
        s->transform().SetPosition(at);
        s->transform().SetRotation(facing);
    }
    for (auto& ref : bestScoreCharacters)
        if (eng::GameObject* model = ref.get()) {
            model->transform().SetPosition(at);
            model->transform().SetRotation(facing * eng::Quat::Euler(0, 180, 0));
        }
}
