#pragma once
// Small helpers for authoring screens: rectangles, panels, labels, buttons.
#include <string>

#include "engine/core/World.h"
#include "engine/ui/Widgets.h"

namespace scene::ui {

inline constexpr eng::Color kWhite{1, 1, 1, 1};
inline constexpr eng::Color kInk{0.13f, 0.16f, 0.25f, 1};
inline constexpr eng::Color kPanel{0.12f, 0.18f, 0.36f, 0.92f};
inline constexpr eng::Color kGold{1.0f, 0.78f, 0.18f, 1};
inline constexpr eng::Color kGreen{0.30f, 0.78f, 0.35f, 1};
inline constexpr eng::Color kOrange{1.0f, 0.55f, 0.15f, 1};
inline constexpr eng::Color kBlue{0.22f, 0.55f, 0.95f, 1};
inline constexpr eng::Color kRed{0.92f, 0.30f, 0.28f, 1};
inline constexpr eng::Color kShade{0, 0, 0, 0.55f};
// A dark well in a panel that keeps a number readable, and its caption.
inline constexpr eng::Color kWell{0.04f, 0.07f, 0.17f, 0.8f};
inline constexpr eng::Color kCaption{0.72f, 0.8f, 1.0f, 1};

// A rectangle anchored at `anchor` (0..1 of the parent) with its centre
// `offset` away from that point.
eng::GameObject& Rect(eng::World& w, eng::GameObject& parent, const char* name, eng::Vec2 anchor,
                      eng::Vec2 offset, eng::Vec2 size);
// A screen's template root, filling the canvas it is shown on.
eng::GameObject& ScreenTemplate(eng::World& w, const char* name);
// A rectangle filling its parent (less `inset` on every side).
eng::GameObject& Fill(eng::World& w, eng::GameObject& parent, const char* name, float inset = 0);
eng::Image& Paint(eng::GameObject& o, eng::Color color, float radius = 0);
eng::Text& Label(eng::World& w, eng::GameObject& parent, const char* name, const std::string& text,
                 float size, eng::Color color = kWhite);
// A button with a label and no binding.
eng::Button& MakeButton(eng::World& w, eng::GameObject& parent, const char* name,
                        const std::string& label, eng::Vec2 anchor, eng::Vec2 offset,
                        eng::Vec2 size, eng::Color color);
// The same whose click calls `method` on `target`.
eng::Button& MakeButton(eng::World& w, eng::GameObject& parent, const char* name,
                        const std::string& label, eng::Vec2 anchor, eng::Vec2 offset,
                        eng::Vec2 size, eng::Color color, eng::Component* target,
                        eng::MethodKey method);
// The same with the operation checked against the target's class:
// MakeButton<&HudController::PauseCallBack>(..., &hud).
template <auto M, class T>
eng::Button& MakeButton(eng::World& w, eng::GameObject& parent, const char* name,
                        const std::string& label, eng::Vec2 anchor, eng::Vec2 offset,
                        eng::Vec2 size, eng::Color color, T* target) {
    eng::Button& b = MakeButton(w, parent, name, label, anchor, offset, size, color);
    b.Bind<M>(target);
    return b;
}
// A horizontal fill bar: a track with a filled image on top (returned).
eng::Image& Bar(eng::World& w, eng::GameObject& parent, const char* name, eng::Color color);

}  // namespace scene::ui
