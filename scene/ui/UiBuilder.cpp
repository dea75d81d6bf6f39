/*
 * Turns short calls into scene objects with their layout and widget components. Rect and Fill are
 * the base: Rect gives a fixed size at one anchor point, Fill follows the parent's size. Paint
 * adds an image to an existing object, while Label, MakeButton and Bar create objects through
 * these and return the component a caller is likely to change or keep.
 */
#include "scene/ui/UiBuilder.h"

namespace scene::ui {

eng::GameObject& Rect(eng::World& w, eng::GameObject& parent, const char* name, eng::Vec2 anchor,
                      eng::Vec2 offset, eng::Vec2 size) {
    eng::GameObject& o = w.CreateObject(name, &parent);
    auto* rt = o.AddComponent<eng::RectTransform>();
    // With both anchors on one point, sizeDelta is the size itself, whatever the parent's size.
    rt->anchorMin = rt->anchorMax = anchor;
    rt->anchoredPosition = offset;
    rt->sizeDelta = size;
    return o;
}

eng::GameObject& ScreenTemplate(eng::World& w, const char* name) {
    eng::GameObject& t = w.CreateTemplate(name);
    auto* rt = t.AddComponent<eng::RectTransform>();
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->sizeDelta = {0, 0};
    return t;
}

eng::GameObject& Fill(eng::World& w, eng::GameObject& parent, const char* name, float inset) {
    eng::GameObject& o = w.CreateObject(name, &parent);
    auto* rt = o.AddComponent<eng::RectTransform>();
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    // With the anchors on opposite corners, sizeDelta is added to the parent's size: an inset of 3
    // in a 192 by 24 parent gives 186 by 18.
    rt->sizeDelta = {-2 * inset, -2 * inset};
    return o;
}

eng::Image& Paint(eng::GameObject& o, eng::Color color, float radius) {
    // Adds a new Image at each call, so call it once per object.
    auto* img = o.AddComponent<eng::Image>();
    img->color = color;
    img->cornerRadius = radius;
    return *img;
}

eng::Text& Label(eng::World& w, eng::GameObject& parent, const char* name, const std::string& text,
                 float size, eng::Color color) {
    eng::GameObject& o = Fill(w, parent, name);
    auto* t = o.AddComponent<eng::Text>();
    t->text = text;
    t->fontSize = size;
    t->color = color;
    return *t;
}

eng::Button& MakeButton(eng::World& w, eng::GameObject& parent, const char* name,
                        const std::string& label, eng::Vec2 anchor, eng::Vec2 offset,
                        eng::Vec2 size, eng::Color color) {
    eng::GameObject& o = Rect(w, parent, name, anchor, offset, size);
    Paint(o, color, size.y * 0.3f);
    auto* b = o.AddComponent<eng::Button>();
    // Corner and font follow the height: 80 gives a radius of 24 and a font of 33.6. An empty
    // label creates no text object.
    if (!label.empty()) Label(w, o, "Label", label, size.y * 0.42f, kWhite).bold = true;
    return *b;
}

eng::Button& MakeButton(eng::World& w, eng::GameObject& parent, const char* name,
                        const std::string& label, eng::Vec2 anchor, eng::Vec2 offset,
                        eng::Vec2 size, eng::Color color, eng::Component* target,
                        eng::MethodKey method) {
    eng::Button& b = MakeButton(w, parent, name, label, anchor, offset, size, color);
    // A null target leaves the button without a binding.
    if (target) b.onClick.push_back({eng::Ref<eng::Component>(target), method, {}});
    return b;
}

eng::Image& Bar(eng::World& w, eng::GameObject& parent, const char* name, eng::Color color) {
    eng::GameObject& track = Fill(w, parent, name);
    Paint(track, {0, 0, 0, 0.45f}, 8);
    eng::GameObject& fill = Fill(w, track, "Fill", 3);
    eng::Image& img = Paint(fill, color, 6);
    // Filled horizontally, the image can show part of its width without a change to its rectangle.
    img.type = eng::ImageType::Filled;
    img.fillMethod = eng::FillMethod::Horizontal;
    return img;
}

}  // namespace scene::ui
