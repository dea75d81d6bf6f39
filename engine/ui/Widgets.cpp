#include "engine/ui/Widgets.h"

#include <algorithm>

#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace eng {

ENG_DEFINE_COMPONENT(Canvas) {}
ENG_DEFINE_COMPONENT(RectTransform) {}
ENG_DEFINE_COMPONENT(CanvasGroup) {}
ENG_DEFINE_COMPONENT(Text) {}
ENG_DEFINE_COMPONENT(Image) {}
ENG_DEFINE_COMPONENT(Button) {
    ENG_METHOD(Click);
}
ENG_DEFINE_COMPONENT(EventSystem) {}

float Canvas::ScaleFor(int screenW, int screenH) const {
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
    return std::min(static_cast<float>(screenW) / referenceResolution.x,
                    static_cast<float>(screenH) / referenceResolution.y);
}

Vec2 Canvas::OffsetFor(int screenW, int screenH) const {
    float s = ScaleFor(screenW, screenH);
    return {(static_cast<float>(screenW) - referenceResolution.x * s) / 2,
            (static_cast<float>(screenH) - referenceResolution.y * s) / 2};
}

Vec2 Canvas::ScreenToCanvas(Vec2 screen, int screenW, int screenH) const {
    float s = ScaleFor(screenW, screenH);
    Vec2 o = OffsetFor(screenW, screenH);
    return {(screen.x - o.x) / s, (screen.y - o.y) / s};
}

Canvas* RectTransform::canvas() const {
    for (const Transform* t = &transform(); t; t = t->parent())
        if (auto* c = t->gameObject().GetComponent<Canvas>()) return c;
    return nullptr;
}

namespace {
Rect ParentRect(const GameObject& o) {
    const Transform* p = o.transform().parent();
    if (!p) return {};
    GameObject& po = p->gameObject();
    if (auto* c = po.GetComponent<Canvas>())
        return {0, 0, c->referenceResolution.x, c->referenceResolution.y};
    if (auto* rt = po.GetComponent<RectTransform>()) return rt->CanvasRect();
    return ParentRect(po);  // a plain object passes its parent's frame through
}
}  // namespace

Rect RectTransform::CanvasRect() const {
    if (auto* c = gameObject().GetComponent<Canvas>())
        return {0, 0, c->referenceResolution.x, c->referenceResolution.y};
    Rect p = ParentRect(gameObject());
    Vec2 amin{p.x + anchorMin.x * p.width, p.y + anchorMin.y * p.height};
    Vec2 amax{p.x + anchorMax.x * p.width, p.y + anchorMax.y * p.height};
    Vec3 s = transform().localScale();
    Vec2 size{(amax.x - amin.x + sizeDelta.x) * s.x, (amax.y - amin.y + sizeDelta.y) * s.y};
    Vec2 pivotAt{amin.x + (amax.x - amin.x) * pivot.x + anchoredPosition.x,
                 amin.y + (amax.y - amin.y) * pivot.y + anchoredPosition.y};
    return {pivotAt.x - size.x * pivot.x, pivotAt.y - size.y * pivot.y, size.x, size.y};
}

const MethodInfo* Button::Binding::Resolve() const {
    Component* c = target.get();
    return c ? c->GetType().FindMethod(method.invoke) : nullptr;
}

std::string Button::Binding::Handler() const {
    Component* c = target.get();
    const MethodInfo* m = Resolve();
    if (c && m) return c->GetType().name + "." + m->name;
    return std::string(method.member);
}

void Button::Click() {
    if (!interactable) return;
    World* w = World::Current();
    // Copies: a handler may rebuild this button's bindings or destroy it.
    std::vector<Binding> bindings = onClick;
    auto fns = listeners_.fns;
    for (auto& b : bindings) {
        Component* c = b.target.get();
        if (!c || !w) {
            Log::Error("button " + name() + ": the target of " + std::string(b.method.member) +
                       " is missing");
            continue;
        }
        std::string error;
        if (!w->CallMethod(*c, b.method, b.arg, &error))
            Log::Error("button " + name() + ": " + error);
    }
    for (auto& fn : fns) fn();
}

namespace {
bool GroupsAllow(const GameObject& o, bool forClick) {
    for (const Transform* t = &o.transform(); t; t = t->parent())
        if (auto* g = t->gameObject().GetComponent<CanvasGroup>()) {
            if (g->alpha <= 0.01f) return false;
            if (forClick && !g->interactable) return false;
        }
    return true;
}

// The topmost shown image under the point: canvases by sorting order, and
// within one canvas later objects draw over earlier ones.
Image* ImageAt(World& w, Vec2 screen) {
    const int sw = w.input().screenWidth, sh = w.input().screenHeight;
    std::vector<Canvas*> canvases;
    w.FindObjectsOfType(canvases);
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    Image* top = nullptr;
    for (Canvas* c : canvases) {
        if (c->renderMode == RenderMode::WorldSpace) continue;
        Vec2 p = c->ScreenToCanvas(screen, sw, sh);
        std::vector<Image*> images;
        c->gameObject().GetComponentsInChildren(images, false);
        for (Image* img : images) {
            auto* rt = img->gameObject().GetComponent<RectTransform>();
            if (!img->enabled() || !rt || !rt->CanvasRect().Contains(p)) continue;
            if (img->color.a <= 0.01f || !GroupsAllow(img->gameObject(), false)) continue;
            top = img;
        }
    }
    return top;
}
}  // namespace

Button* EventSystem::ButtonAt(World& w, Vec2 screen) {
    Image* img = ImageAt(w, screen);
    if (!img) return nullptr;
    for (Transform* t = &img->transform(); t; t = t->parent()) {
        GameObject& o = t->gameObject();
        if (auto* b = o.GetComponent<Button>()) {
            if (b->enabled() && b->interactable && GroupsAllow(o, true)) return b;
            return nullptr;
        }
        if (o.GetComponent<Canvas>()) break;
    }
    return nullptr;
}

bool EventSystem::Shown(const GameObject& o) {
    if (!o.activeInHierarchy() || !GroupsAllow(o, false)) return false;
    auto* rt = o.GetComponent<RectTransform>();
    Canvas* c = rt ? rt->canvas() : nullptr;
    return c && c->renderMode != RenderMode::WorldSpace;
}

bool EventSystem::ScreenRectOf(World& w, const GameObject& o, Rect& out) {
    auto* rt = o.GetComponent<RectTransform>();
    Canvas* c = rt ? rt->canvas() : nullptr;
    if (!c || c->renderMode == RenderMode::WorldSpace) return false;
    const int sw = w.input().screenWidth, sh = w.input().screenHeight;
    const float s = c->ScaleFor(sw, sh);
    const Vec2 at = c->OffsetFor(sw, sh);
    const Rect r = rt->CanvasRect();
    out = {at.x + r.x * s, at.y + r.y * s, r.width * s, r.height * s};
    return true;
}

bool EventSystem::PointerOverUI(World& w, Vec2 screen) {
    return ImageAt(w, screen) != nullptr;
}

void EventSystem::Update() {
    World& w = world();
    const InputState& in = w.input();
    bool down = in.mouseDown[0], up = in.mouseUp[0];
    Vec2 at = in.mousePosition;
    if (!down && !up && in.touchCount > 0 && !in.touches[0].fromKeys) {
        const Touch& t = in.touches[0];
        down = t.phase == TouchPhase::Began;
        up = t.phase == TouchPhase::Ended;
        at = t.position;
    }
    if (down) {
        if (Button* old = pressed_.get()) old->SetPressed(false);
        Button* b = ButtonAt(w, at);
        pressed_ = b;
        if (b) b->SetPressed(true);
    }
    if (up) {
        Button* b = pressed_.get();
        pressed_ = nullptr;
        if (!b) return;
        b->SetPressed(false);
        if (ButtonAt(w, at) == b) b->Click();
    }
}

}  // namespace eng
