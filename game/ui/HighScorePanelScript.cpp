#include "game/ui/HighScorePanelScript.h"

#include <string>

#include "engine/render/RenderData.h"
#include "game/core/GamePlayManager.h"
#include "game/data/GameStats.h"

ENG_DEFINE_COMPONENT(HighScorePanelScript) {}

void HighScorePanelScript::OnEnable() {
    GameStats* stats = GameManager::Stats();
    if (eng::Text* t = bestScoreShow.get())
        t->text = std::to_string(stats ? stats->HighScore() : 0);

    // The game-over panel puts the overlay and every layer back when it takes over.
    if (GamePlayManager* gpm = GamePlayManager::Instance())
        if (eng::GameObject* canvas = gpm->mainCanvas.get())
            if (auto* c = canvas->GetComponent<eng::Canvas>())
                c->renderMode = eng::RenderMode::ScreenSpaceCamera;
    eng::Camera* cam = eng::Camera::main();
    if (cam) cam->cullingMask = 1 << kModelLayer;

    const int select = stats ? stats->PlayerSelect() : 0;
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
    for (auto& ref : bestScoreCharacters)
        if (eng::GameObject* model = ref.get()) {
            model->transform().SetPosition(view.TransformPoint(modelOffset));
            model->transform().SetRotation(view.rotation() * eng::Quat::Euler(0, 180, 0));
        }
}
