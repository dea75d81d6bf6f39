#include "scene/ui/PauseBoard.h"

#include "engine/physics/Collider.h"
#include "game/ui/MyButtonScript.h"
#include "game/ui/PauseScreenScript.h"

namespace scene::ui {

// The board waits off to the side of the track until something brings it in;
// the run's own pause is the HUD's panel. Its buttons are solid boxes that a
// ray from the camera can meet, well away from the lanes.
void BuildPauseBoard(eng::World& w) {
    eng::GameObject& board = w.CreateObject("PauseBoard");
    auto* script = board.AddComponent<PauseScreenScript>();
    auto button = [&](const char* name, float y) -> MyButtonScript& {
        eng::GameObject& o = w.CreateObject(name, &board);
        o.transform().SetLocalPosition({0, y, 0});
        auto* box = o.AddComponent<eng::BoxCollider>();
        box->size = {6, 1.6f, 0.4f};
        box->SetEnabled(false);  // pressable only while the board is in
        script->buttons.emplace_back(box);
        return *o.AddComponent<MyButtonScript>();
    };
    button("ResumeBoardButton", 2).Bind<&PauseScreenScript::ResumeButtonClicked>(script);
    button("RestartBoardButton", 0).Bind<&PauseScreenScript::RestartButtonClicked>(script);
    button("MainMenuBoardButton", -2).Bind<&PauseScreenScript::MainMenuButtonClicked>(script);
}

}  // namespace scene::ui
