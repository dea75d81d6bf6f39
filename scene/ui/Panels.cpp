#include "scene/ui/Panels.h"

#include "engine/ui/Widgets.h"
#include "game/ui/ExitMenuScript.h"
#include "game/ui/HighScorePanelScript.h"
#include "scene/art/Art.h"
#include "scene/ui/UiBuilder.h"

namespace scene::ui {
namespace {

using eng::GameObject;
using State = GameManager::GameState;

void OnLayer(GameObject& o, int layer) {
    o.layer = layer;
    for (int i = 0; i < o.transform().childCount(); ++i)
        OnLayer(o.transform().GetChild(i)->gameObject(), layer);
}

}  // namespace

BaseMenu* ExitScreen(eng::World& w) {
    GameObject& root = ScreenTemplate(w, "ExitPopUp");
    auto* s = root.AddComponent<ExitMenuScript>();
    s->state = State::ExitPopUp;
    s->isPopup = true;
    // The shade takes every tap meant for the menu beneath.
    Paint(Fill(w, root, "Shade"), kShade);
    GameObject& box = Rect(w, root, "Panel", {0.5f, 0.5f}, {0, 0}, {480, 400});
    Paint(box, kPanel, 30);
    GameObject& head = Rect(w, box, "Title", {0.5f, 1}, {0, -60}, {440, 70});
    Label(w, head, "Text", "QUIT?", 48, kGold).bold = true;
    GameObject& ask = Rect(w, box, "Question", {0.5f, 0.5f}, {0, 30}, {420, 110});
    Label(w, ask, "Text", "Leave the game now?\nYour coins are saved.", 30, kWhite);
    MakeButton<&ExitMenuScript::ExitNoCallBack>(w, box, "ExitNoButton", "NO", {0.5f, 0}, {-110, 75},
                                                {190, 84}, kGreen, s);
    MakeButton<&ExitMenuScript::ExitYesCallBack>(w, box, "ExitYesButton", "YES", {0.5f, 0},
                                                 {110, 75}, {190, 84}, kRed, s);
    return s;
}

BaseMenu* HighScoreScreen(eng::World& w) {
    GameObject& root = ScreenTemplate(w, "HighScorePanel");
    auto* s = root.AddComponent<HighScorePanelScript>();
    s->state = State::HighScorePanel;
    s->isPopup = true;
    GameObject& banner = Rect(w, root, "Banner", {0.5f, 1}, {0, -250}, {500, 250});
    Paint(banner, kPanel, 30);
    GameObject& head = Rect(w, banner, "Title", {0.5f, 1}, {0, -55}, {480, 70});
    Label(w, head, "Text", "NEW HIGH SCORE!", 46, kGold).bold = true;
    GameObject& best = Rect(w, banner, "BestScore", {0.5f, 0}, {0, 75}, {460, 100});
    eng::Text& number = Label(w, best, "Text", "0", 84, kWhite);
    number.bold = true;
    s->bestScoreShow = &number;
    // Her model stands on its own layer, the one the camera keeps for this panel.
    for (auto [name, kind] : {std::pair{"BestScoreGirl", art::ModelKind::girl},
                              std::pair{"BestScoreGirl2", art::ModelKind::girl2}}) {
        GameObject& model = w.CreateObject(name, &root);
        art::DressModel(w, model, kind);
        OnLayer(model, HighScorePanelScript::kModelLayer);
        model.SetActive(false);
        s->bestScoreCharacters.push_back(model);
    }
    return s;
}

}  // namespace scene::ui
