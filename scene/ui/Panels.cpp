#include "scene/ui/Panels.h"

#include "engine/render/RenderData.h"
#include "engine/ui/Widgets.h"
#include "game/core/ScreenState.h"
#include "game/ui/ExitMenuScript.h"
#include "game/ui/HighScorePanelScript.h"
#include "scene/art/Art.h"
#include "scene/art/ArtIds.h"
#include "scene/ui/UiBuilder.h"

namespace scene::ui {
namespace {

using eng::GameObject;
using State = ScreenState;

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
    // A tap anywhere goes on to the final view (a veil too faint to see
    // takes it).
    Paint(root, {0, 0, 0, 0.02f});
    root.AddComponent<eng::Button>()->Bind<&HighScorePanelScript::GoOn>(s);
    GameObject& banner = Rect(w, root, "Banner", {0.5f, 1}, {0, -250}, {500, 250});
    Paint(banner, kPanel, 30);
    GameObject& head = Rect(w, banner, "Title", {0.5f, 1}, {0, -55}, {480, 70});
    Label(w, head, "Text", "NEW HIGH SCORE!", 46, kGold).bold = true;
    GameObject& best = Rect(w, banner, "BestScore", {0.5f, 0}, {0, 75}, {460, 100});
    eng::Text& number = Label(w, best, "Text", "0", 84, kWhite);
    number.bold = true;
    s->bestScoreShow = &number;
    // Her stage: a stand under her feet, rays behind her and confetti in the
    // air. Flat (the track's bend is not theirs), on the panel's layer.
    GameObject& stage = w.CreateObject("Stage", &root);
    struct Piece {
        const char* name;
        art::MeshId mesh;
        eng::Vec3 at;
        float scale = 1;
        // The rays shine by themselves: lit only from the front they would be dull.
        float light = 1;
    };
    for (const Piece& p : {Piece{"Stand", art::MeshId::podium, {0, 0, 0}, 0.8f},
                           Piece{"Rays", art::MeshId::stage_rays, {0, 1.2f, 16}, 1, 1.5f},
                           Piece{"Confetti", art::MeshId::confetti, {0, 0, 0}}}) {
        GameObject& piece = w.CreateObject(p.name, &stage);
        piece.transform().SetLocalPosition(p.at);
        piece.transform().SetLocalScale({p.scale, p.scale, p.scale});
        auto* look = piece.AddComponent<eng::MeshRenderer>();
        look->mesh = art::MeshOf(p.mesh);
        look->sharedMaterial = std::make_shared<eng::Material>();
        look->sharedMaterial->name = p.name;
        look->sharedMaterial->SetVector("_QOffset", {});
        look->sharedMaterial->color = {p.light, p.light, p.light, 1};
    }
    OnLayer(stage, HighScorePanelScript::kModelLayer);
    s->stage = stage;
    // Her model stands on its own layer, the one the camera keeps for this panel.
    for (auto [name, kind] : {std::pair{"BestScoreGirl", art::ModelKind::girl},
                              std::pair{"BestScoreGirl2", art::ModelKind::girl2}}) {
        GameObject& model = w.CreateObject(name, &root);
        art::DressModel(w, model, kind);
        OnLayer(model, HighScorePanelScript::kModelLayer);
        // Her blob shadow would lie in the stand's top: the stand is her ground.
        if (eng::Transform* shadow = model.transform().Find("Shadow"))
            shadow->gameObject().SetActive(false);
        model.SetActive(false);
        s->bestScoreCharacters.push_back(model);
    }
    return s;
}

}  // namespace scene::ui
