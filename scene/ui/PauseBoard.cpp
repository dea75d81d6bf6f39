#include "scene/ui/PauseBoard.h"

#include <cstring>
#include <memory>

#include "engine/physics/Collider.h"
#include "engine/render/RenderData.h"
#include "game/ui/MyButtonScript.h"
#include "game/ui/PauseScreenScript.h"
#include "scene/art/ArtIds.h"
#include "scene/art/MeshBuilder.h"
#include "scene/art/TrackArt.h"

namespace scene::ui {
namespace {

using eng::Color;
using eng::Vec3;

// The board's face looks down -z, at the camera. Its three buttons, top to
// bottom: centre height, colour (the HUD pause panel's), label.
struct BoardButton {
    const char* name;
    float y;
    Color color;
    const char* label;
};
constexpr float kButtonW = 3.5f, kButtonH = 1.12f;
constexpr BoardButton kButtons[] = {
    {"ResumeBoardButton", 0.72f, {0.3f, 0.78f, 0.36f, 1}, "RESUME"},
    {"RestartBoardButton", -0.66f, {1.0f, 0.55f, 0.16f, 1}, "RESTART"},
    {"MainMenuBoardButton", -2.04f, {0.24f, 0.55f, 0.96f, 1}, "HOME"},
};

// Raised letters, centred on (x, y), standing out of the face at z: each
// row's run of dots is one solid bar.
void Words(art::MeshBuilder& b, const char* text, float x, float y, float z, float dot) {
    const int n = static_cast<int>(std::strlen(text));
    const float width = static_cast<float>(n * 6 - 1) * dot;
    for (int i = 0; i < n; ++i) {
        const char* g = art::Glyph(text[i]);
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5;) {
                if (g[row * 5 + col] != '1') {
                    ++col;
                    continue;
                }
                int end = col;
                while (end < 5 && g[row * 5 + end] == '1') ++end;
                const float left = -width / 2 + static_cast<float>(i * 6 + col) * dot;
                const float run = static_cast<float>(end - col) * dot;
                const float dy = (3 - static_cast<float>(row)) * dot;
                b.Box({x + left + run / 2, y + dy, z}, {run, dot, 0.08f});
                col = end;
            }
    }
}

std::shared_ptr<eng::Mesh> BoardMesh() {
    art::MeshBuilder b;
    const float w = PauseScreenScript::kWidth, h = PauseScreenScript::kHeight;
    // A gold rim behind a deep blue face.
    b.Paint({1.0f, 0.78f, 0.22f, 1});
    b.Box({0, 0, 0.06f}, {w, h, 0.22f});
    b.Paint({0.13f, 0.19f, 0.4f, 1});
    b.Box({0, 0, -0.02f}, {w - 0.24f, h - 0.24f, 0.22f});
    b.Paint({1.0f, 0.82f, 0.25f, 1});
    Words(b, "PAUSED", 0, 2.06f, -0.17f, 0.1f);
    for (const BoardButton& bt : kButtons) {
        // A darker lip under each button gives it depth.
        b.Paint(Color{bt.color.r * 0.6f, bt.color.g * 0.6f, bt.color.b * 0.6f, 1});
        b.Box({0, bt.y - 0.06f, -0.16f}, {kButtonW, kButtonH, 0.1f});
        b.Paint(bt.color);
        b.Box({0, bt.y + 0.02f, -0.2f}, {kButtonW - 0.06f, kButtonH - 0.1f, 0.1f});
        b.Paint({1, 1, 1, 1});
        Words(b, bt.label, 0, bt.y + 0.02f, -0.27f, 0.075f);
    }
    return b.Build("pauseBoard");
}

}  // namespace

void RegisterPauseBoardArt() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    art::Register(art::MeshId::pauseBoard, BoardMesh);
}

// The board waits, hidden, until a pause brings it in; then it stands in
// front of the main camera. Its buttons are boxes that a ray from the camera
// meets, each over the button drawn on the board.
PauseScreenScript* BuildPauseBoard(eng::World& w) {
    RegisterPauseBoardArt();
    PauseScreenScript::make = &BuildPauseBoard;
    eng::GameObject& board = w.CreateObject("PauseBoard");
    auto* script = board.AddComponent<PauseScreenScript>();
    eng::GameObject& look = w.CreateObject("Look", &board);
    auto* r = look.AddComponent<eng::MeshRenderer>();
    r->mesh = art::MeshOf(art::MeshId::pauseBoard);
    static const auto material = [] {
        auto m = std::make_shared<eng::Material>();
        m->name = "pauseBoard";
        return m;
    }();
    r->sharedMaterial = material;
    look.SetActive(false);
    script->look = look;
    MyButtonScript* pressed[3] = {};
    for (size_t i = 0; i < 3; ++i) {
        const BoardButton& bt = kButtons[i];
        eng::GameObject& o = w.CreateObject(bt.name, &board);
        o.transform().SetLocalPosition({0, bt.y, -0.2f});
        auto* box = o.AddComponent<eng::BoxCollider>();
        box->size = {kButtonW, kButtonH, 0.3f};
        box->SetEnabled(false);  // pressable only while the board is in
        script->buttons.emplace_back(box);
        pressed[i] = o.AddComponent<MyButtonScript>();
    }
    pressed[0]->Bind<&PauseScreenScript::ResumeButtonClicked>(script);
    pressed[1]->Bind<&PauseScreenScript::RestartButtonClicked>(script);
    pressed[2]->Bind<&PauseScreenScript::MainMenuButtonClicked>(script);
    return script;
}

}  // namespace scene::ui
