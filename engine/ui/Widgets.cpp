/*
 * Places UI elements in canvas units, finds the image or button under a point, and turns pointer
 * input into clicks and slider values. A rectangle is worked out afresh on request, from the
 * canvas's window down through the parents, so a changed anchor or scale shows in the next lookup.
 * Hit testing reads those same rectangles for the images and canvases that put themselves on the
 * world's lists when enabled. EventSystem and Slider each read the input in their own Update and
 * both ask ButtonAt who owns a press. Bindings are copied before they are called, since a handler
 * may change them.
 */
#include "engine/ui/Widgets.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/SceneList.h"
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

// The smaller ratio wins, so that the whole reference area fits: 540 x 960 on a 1080 x 2400 screen
// gives min(2, 2.5) = 2. A reference size of zero or less gives 1 instead of a division by zero.
float Canvas::ScaleFor(int screenW, int screenH) const {
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
    return std::min(static_cast<float>(screenW) / referenceResolution.x,
                    static_cast<float>(screenH) / referenceResolution.y);
}

// Half of what the scaled reference area leaves over on each axis. On 1080 x 2400 at scale 2 that
// is (0, 240): canvas y = 0 lies 240 pixels above the bottom of the screen.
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

// The window's corner is screen pixel (0, 0) in canvas units, so it goes negative where the screen
// outgrows the reference: 1080 x 2400 at scale 2 gives y = -120 and height 1200.
UiArea Canvas::AreaFor(int screenW, int screenH, const SafeArea& inset) const {
    const float s = ScaleFor(screenW, screenH);
    const Vec2 o = OffsetFor(screenW, screenH);
    UiArea a;
    a.window = {-o.x / s, -o.y / s, static_cast<float>(screenW) / s,
                static_cast<float>(screenH) / s};
    a.safe = a.window;
    // Insets come in pixels, hence the division by the scale; a negative one counts as none.
    const float left = std::max(inset.left, 0) / s, right = std::max(inset.right, 0) / s;
    const float top = std::max(inset.top, 0) / s, bottom = std::max(inset.bottom, 0) / s;
    a.safe.x += left;
    a.safe.width = std::max(a.safe.width - left - right, 0.0f);
    // With the origin at the bottom left, the bottom inset moves y and shortens the height, while
    // the top inset only shortens it. Insets larger than the window leave a height of zero, not a
    // negative one.
    a.safe.y += bottom;
    a.safe.height = std::max(a.safe.height - top - bottom, 0.0f);
    return a;
}

void Canvas::OnEnable() {
    SceneList::Of<Canvas>(world()).Add(*this);
}
void Canvas::OnDisable() {
    SceneList::Of<Canvas>(world()).Remove(*this);
}
// ImageAt walks this list and not the scene, so an image that is not on it can neither be hit nor
// block what lies behind it.
void Image::OnEnable() {
    SceneList::Of<Image>(world()).Add(*this);
}
void Image::OnDisable() {
    SceneList::Of<Image>(world()).Remove(*this);
}

UiArea Canvas::Area() const {
    if (World* w = World::Current())
        return AreaFor(w->input().screenWidth, w->input().screenHeight, w->input().safeArea);
    // With no current world the screen is taken to be the reference size itself, with no insets.
    return AreaFor(static_cast<int>(referenceResolution.x), static_cast<int>(referenceResolution.y),
                   SafeArea{});
}

// Trims a copy of the parent's rectangle to the safe edges, then places the element in it by its
// anchors, size and pivot. The tests compare anchors with exactly 0 or 1 on both ends, so an
// element stretched from 0 to 1 matches none of them and keeps the full parent.
Rect PlaceRect(const RectTransform& rt, const Rect& parent, const UiArea& area) {
    constexpr float kNear = 0.5f;  // canvas units
    Rect p = parent;
    // A point anchor on an edge that is the window's own moves to the safe edge.
    const float top = p.y + p.height, right = p.x + p.width;
    const float safeTop = area.safe.y + area.safe.height, safeRight = area.safe.x + area.safe.width;
    // With a window from y = -120 to 1080 and a top inset of 50 units, the height drops from 1200
    // to 1150, and an element anchored to the top hangs from 1030.
    if (rt.anchorMin.y == 1 && rt.anchorMax.y == 1 &&
        std::fabs(top - (area.window.y + area.window.height)) < kNear && safeTop < top)
        p.height -= top - safeTop;
    if (rt.anchorMin.y == 0 && rt.anchorMax.y == 0 && std::fabs(p.y - area.window.y) < kNear &&
        area.safe.y > p.y) {
        // The height shrinks by as much as y rises, which keeps the opposite edge in place. It has
        // to come first, because it needs the old y.
        p.height -= area.safe.y - p.y;
        p.y = area.safe.y;
    }
    if (rt.anchorMin.x == 1 && rt.anchorMax.x == 1 &&
        std::fabs(right - (area.window.x + area.window.width)) < kNear && safeRight < right)
        p.width -= right - safeRight;
    if (rt.anchorMin.x == 0 && rt.anchorMax.x == 0 && std::fabs(p.x - area.window.x) < kNear &&
        area.safe.x > p.x) {
        p.width -= area.safe.x - p.x;
        p.x = area.safe.x;
    }
    const Vec2 amin{p.x + rt.anchorMin.x * p.width, p.y + rt.anchorMin.y * p.height};
    const Vec2 amax{p.x + rt.anchorMax.x * p.width, p.y + rt.anchorMax.y * p.height};
    // sizeDelta is added to the span between the anchors: it is the whole size for a point anchor,
    // while anchors 0 to 1 in a 540 wide parent with a sizeDelta of -40 give 500.
    const Vec2 size{amax.x - amin.x + rt.sizeDelta.x, amax.y - amin.y + rt.sizeDelta.y};
    const Vec2 pivotAt{amin.x + (amax.x - amin.x) * rt.pivot.x + rt.anchoredPosition.x,
                       amin.y + (amax.y - amin.y) * rt.pivot.y + rt.anchoredPosition.y};
    return {pivotAt.x - size.x * rt.pivot.x, pivotAt.y - size.y * rt.pivot.y, size.x, size.y};
}

Canvas* RectTransform::canvas() const {
    for (const Transform* t = &transform(); t; t = t->parent())
        if (auto* c = t->gameObject().GetComponent<Canvas>()) return c;
    return nullptr;
}

namespace {
// Calls back into CanvasRect for a parent with a rectangle, so the two climb together until they
// meet a canvas or the root.
Rect ParentRect(const GameObject& o, const UiArea& area) {
    const Transform* p = o.transform().parent();
    if (!p) return area.window;
    GameObject& po = p->gameObject();
    if (po.GetComponent<Canvas>()) return area.window;
    if (auto* rt = po.GetComponent<RectTransform>()) return rt->CanvasRect();
    return ParentRect(po, area);  // a plain object passes its parent's frame through
}
}  // namespace

Rect RectTransform::CanvasRect() const {
    Canvas* c = canvas();
    const UiArea area = c ? c->Area() : UiArea{};
    // A canvas object's own rectangle is the window, whatever its anchors say.
    if (gameObject().GetComponent<Canvas>()) return area.window;
    const Rect r = PlaceRect(*this, ParentRect(gameObject(), area), area);
    // The element's own scale acts about its pivot.
    const Vec3 s = transform().localScale();
    // The pivot point stays put while the sides move: x = 220, width 100, pivot 0.5 and scale 2
    // give x = 170, width 200.
    const Vec2 pivotAt{r.x + r.width * pivot.x, r.y + r.height * pivot.y};
    return {pivotAt.x - r.width * s.x * pivot.x, pivotAt.y - r.height * s.y * pivot.y,
            r.width * s.x, r.height * s.y};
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
    // Takes the vector itself, because a copy of the Listeners struct would come out empty.
    auto fns = listeners_.fns;
    for (auto& b : bindings) {
        Component* c = b.target.get();
        if (!c || !w) {
            Log::Error("button " + name() + ": the target of " + std::string(b.method.member) +
                       " is missing");
            // A missing target costs only its own call; the other bindings and the listeners still
            // run.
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

// The topmost shown image under the point: canvases by sorting order (equal
// orders in scene order), and within one canvas later objects draw over
// earlier ones. Canvases and images come from the world's lists of live ones;
// an image counts under every screen canvas above it, as drawn.
// The list a lookup fills is kept, so that a touch allocates nothing once it
// has room (lookups run on the game thread, one at a time).
std::vector<Canvas*>& SortedCanvases() {
    static std::vector<Canvas*> canvases;
    return canvases;
}

Image* ImageAt(World& w, Vec2 screen) {
    const int sw = w.input().screenWidth, sh = w.input().screenHeight;
    std::vector<Canvas*>& canvases = SortedCanvases();
    canvases.clear();
    for (Component* c : SceneList::Of<Canvas>(w).Ordered()) {
        auto* canvas = static_cast<Canvas*>(c);
        if (canvas->renderMode != RenderMode::WorldSpace) canvases.push_back(canvas);
    }
    // Stable, in place: equal orders keep the scene's order. A handful of
    // canvases, so an insertion sort.
    for (size_t i = 1; i < canvases.size(); ++i)
        for (size_t j = i; j > 0 && canvases[j]->sortingOrder < canvases[j - 1]->sortingOrder; --j)
            std::swap(canvases[j], canvases[j - 1]);
    // The last hit in draw order: the highest canvas rank, then the latest
    // image in scene order (the list's order).
    Image* top = nullptr;
    // One more than the rank of the best hit, so 0 means none yet. After a hit on rank 1 it is 2:
    // an image on rank 0 is skipped (1 < 2), while a later one on rank 1 is still tested and
    // replaces the hit.
    size_t topRank = 0;
    for (Component* m : SceneList::Of<Image>(w).Ordered()) {
        auto* img = static_cast<Image*>(m);
        if (img->color.a <= 0.01f) continue;
        RectTransform* rt = nullptr;
        bool looked = false;
        for (const Transform* t = &img->transform(); t; t = t->parent()) {
            const GameObject* o = &t->gameObject();
            size_t rank = 0;
            while (rank < canvases.size() && &canvases[rank]->gameObject() != o) ++rank;
            if (rank == canvases.size() || rank + 1 < topRank) continue;
            // The component lookup and the climb through the groups are done once per image, and
            // only when one of its canvases could still win.
            if (!looked) {
                looked = true;
                rt = img->gameObject().GetComponent<RectTransform>();
                if (rt && !GroupsAllow(img->gameObject(), false)) rt = nullptr;
            }
            if (!rt) break;
            if (!rt->CanvasRect().Contains(canvases[rank]->ScreenToCanvas(screen, sw, sh)))
                continue;
            top = img;
            topRank = rank + 1;
        }
    }
    return top;
}
}  // namespace

// Only the topmost image is asked, so a panel without a button shields the buttons beneath it. The
// first button found going up decides: if it is disabled the answer is null, and no button further
// up gets the press.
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
    // The reverse of ScreenToCanvas: scale first, then offset. `out` is left untouched when the
    // function returns false.
    out = {at.x + r.x * s, at.y + r.y * s, r.width * s, r.height * s};
    return true;
}

std::optional<float> EventSystem::GlyphPixels(World& w, const GameObject& o) {
    auto* text = o.GetComponent<Text>();
    const Transform* at = &o.transform();
    while (at && !at->gameObject().GetComponent<Canvas>()) at = at->parent();
    Canvas* c = at ? at->gameObject().GetComponent<Canvas>() : nullptr;
    if (!text || !c || c->renderMode == RenderMode::WorldSpace) return std::nullopt;
    // As the renderer draws it: the canvas's scale, then each element's own
    // below the canvas.
    float k = c->ScaleFor(w.input().screenWidth, w.input().screenHeight);
    // Stops below the canvas, whose scale is already in k. Only y counts, being the glyphs'
    // height: size 32 on a canvas scale of 2 in an element scaled 0.5 gives 32 pixels.
    for (const Transform* t = &o.transform(); t != at; t = t->parent())
        if (t->gameObject().GetComponent<RectTransform>()) k *= t->localScale().y;
    return text->fontSize * std::fabs(k);
}

bool EventSystem::PointerOverUI(World& w, Vec2 screen) {
    return ImageAt(w, screen) != nullptr;
}

void EventSystem::Update() {
    World& w = world();
    const InputState& in = w.input();
    bool down = in.mouseDown[0], up = in.mouseUp[0];
    Vec2 at = in.mousePosition;
    // The first touch is read only in a frame where the mouse button neither went down nor came
    // up.
    if (!down && !up && in.touchCount > 0 && !in.touches[0].fromKeys) {
        const Touch& t = in.touches[0];
        down = t.phase == TouchPhase::Began;
        up = t.phase == TouchPhase::Ended;
        at = t.position;
    }
    if (down) {
        // The last press may have ended without a release seen here, so its button is let go
        // before a new one is marked.
        if (Button* old = pressed_.get()) old->SetPressed(false);
        Button* b = ButtonAt(w, at);
        pressed_ = b;
        pressedAt_ = at;
        if (b) b->SetPressed(true);
    }
    if (up) {
        Button* b = pressed_.get();
        // Cleared before Click runs, so the press is already over when a handler is called.
        pressed_ = nullptr;
        if (!b) return;
        b->SetPressed(false);
        // A finger that travelled further swiped across the button: no click.
        const float slop =
            kClickSlop * static_cast<float>(std::min(in.screenWidth, in.screenHeight));
        // The limit follows the screen: 0.04 of 1080 is about 43 pixels.
        if ((at - pressedAt_).magnitude() > slop) return;
        // Looked up again at the release, so a button that has since been covered or made
        // non-interactable gets no click.
        if (ButtonAt(w, at) == b) b->Click();
    }
}

ENG_DEFINE_COMPONENT(Slider) {}

void Slider::Start() {
    Show();
}

void Slider::SetValueWithoutNotify(float v) {
    value = std::clamp(v, 0.0f, 1.0f);
    Show();
}

void Slider::SetValue(float v) {
    const float before = value;
    SetValueWithoutNotify(v);
    // Compared after clamping: dragging past the right end keeps giving 1, and the bindings are
    // not called again.
    if (value == before) return;
    World* w = World::Current();
    // A copy: a handler may rebuild the bindings.
    std::vector<Button::Binding> bindings = onValueChanged;
    for (auto& b : bindings) {
        Component* c = b.target.get();
        if (!c || !w) {
            Log::Error("slider " + name() + ": the target of " + std::string(b.method.member) +
                       " is missing");
            continue;
        }
        std::string error;
        // The slider's value goes in place of the binding's stored `arg`. It is read anew for each
        // call, so if a handler sets the slider, later bindings get the newer value.
        if (!w->CallMethod(*c, b.method, CallArg(value), &error))
            Log::Error("slider " + name() + ": " + error);
    }
}

void Slider::Show() {
    if (Image* f = fill.get()) f->fillAmount = value;
    // Both anchors move together, so the handle slides along the track and keeps its width.
    if (RectTransform* h = handle.get()) h->anchorMin.x = h->anchorMax.x = value;
}

void Slider::Update() {
    World& w = world();
    const InputState& in = w.input();
    bool down = in.mouseDown[0], held = in.mouseHeld[0], up = in.mouseUp[0];
    Vec2 at = in.mousePosition;
    if (!down && !held && !up && in.touchCount > 0 && !in.touches[0].fromKeys) {
        const Touch& t = in.touches[0];
        down = t.phase == TouchPhase::Began;
        up = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        held = !up;
        at = t.position;
    }
    if (down) {
        Button* b = gameObject().GetComponent<Button>();
        // Decided only at the press: a pointer that goes down elsewhere and then moves onto the
        // slider does not drag it. Without a Button on the same object it never drags.
        dragging_ = b && EventSystem::ButtonAt(w, at) == b;
    }
    if (!dragging_) return;
    // Measured along the handle's track (its parent), where the value shows.
    const GameObject* along = &gameObject();
    if (RectTransform* h = handle.get(); h && h->transform().parent())
        along = &h->transform().parent()->gameObject();
    Rect r;
    // A track from x = 200 with width 400 and the pointer at 300 gives 0.25; positions beyond its
    // ends are clamped by SetValue. The width test keeps out a division by zero.
    if (EventSystem::ScreenRectOf(w, *along, r) && r.width > 0) SetValue((at.x - r.x) / r.width);
    // Comes after the value is set, so the place of release still counts. The second test ends a
    // drag whose release was missed.
    if (up || (!held && !down)) dragging_ = false;
}

}  // namespace eng
