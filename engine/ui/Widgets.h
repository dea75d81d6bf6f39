#pragma once
// The user-interface model: canvases, rectangles with anchors, text, images,
// buttons and hit testing. Screens set it; a backend draws it.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Type.h"
#include "engine/render/RenderData.h"

namespace eng {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;  // origin bottom left
    bool Contains(Vec2 p) const {
        return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
    }
    Vec2 center() const { return {x + width / 2, y + height / 2}; }
};

struct SafeArea;
class RectTransform;

// Where a canvas lays its elements out, in canvas units: the whole window,
// and the part of it clear of the safe-area insets.
struct UiArea {
    Rect window, safe;
};

enum class RenderMode : int32_t { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

// The root of a UI tree. Its rectangles are laid out in reference units and
// scaled so that the whole reference area fits the screen, centred; the
// canvas itself reaches to every edge of the window (a tall phone gains
// height, a landscape window width), so panels that fill it cover the window.
class Canvas : public Component {
    ENG_COMPONENT(Canvas, Component)
  public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    int sortingOrder = 0;
    Vec2 referenceResolution{540, 960};

    // Canvas units to screen pixels: scale and offset for a screen size.
    float ScaleFor(int screenW, int screenH) const;
    Vec2 OffsetFor(int screenW, int screenH) const;
    Vec2 ScreenToCanvas(Vec2 screen, int screenW, int screenH) const;
    // The window and its safe part in canvas units.
    UiArea AreaFor(int screenW, int screenH, const SafeArea& inset) const;
    // The same for the current world's screen.
    UiArea Area() const;
    // Drawn while enabled: on the world's list of canvases (SceneList).
    void OnEnable() override;
    void OnDisable() override;
};

// An element's rectangle in its parent's (`parent`, canvas units), before
// its own scale. Anchored to an edge of a parent that reaches the window's
// edge, it keeps clear of the safe-area inset there; stretched from edge to
// edge it covers the window, inset and all.
Rect PlaceRect(const RectTransform& rt, const Rect& parent, const UiArea& area);

// Placement of a UI element inside its parent's rectangle.
class RectTransform : public Component {
    ENG_COMPONENT(RectTransform, Component)
  public:
    Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition;
    Vec2 sizeDelta{100, 100};

    // The rectangle in canvas units (the nearest Canvas above gives the frame;
    // the object's local scale scales it about its pivot).
    Rect CanvasRect() const;
    Canvas* canvas() const;
};

// Fades a whole UI subtree and can make it ignore taps.
class CanvasGroup : public Component {
    ENG_COMPONENT(CanvasGroup, Component)
  public:
    float alpha = 1;
    bool interactable = true;
};

enum class TextAnchor : int32_t {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class Text : public Component {
    ENG_COMPONENT(Text, Component)
  public:
    std::string text;  // UTF-8; "\n" breaks lines
    float fontSize = 32;
    Color color{1, 1, 1, 1};
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool bold = false;
    bool outline = true;
};

enum class ImageType : int32_t { Simple, Sliced, Filled };
enum class FillMethod : int32_t { Horizontal, Vertical, Radial360 };

// An image with a sprite (or a plain colour) and a fill amount for bars.
class Image : public Component {
    ENG_COMPONENT(Image, Component)
  public:
    std::shared_ptr<Texture> sprite;
    Color color{1, 1, 1, 1};
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    float fillAmount = 1;
    float cornerRadius = 0;  // canvas units; rounded panels and buttons
    // A touch target while enabled: on the world's list of images (SceneList).
    void OnEnable() override;
    void OnDisable() override;
};

// A click target: calls its bindings (kept in scene data and cloned with
// templates) and its listeners (added by code at run time).
class Button : public Component {
    ENG_COMPONENT(Button, Component)
  public:
    struct Binding {
        Ref<Component> target;
        MethodKey method;
        CallArg arg;
        // The target's registered operation; nothing when it is gone or never registered.
        const MethodInfo* Resolve() const;
        // "Type.Method", or the member as written when it does not resolve.
        std::string Handler() const;
    };
    bool interactable = true;
    std::vector<Binding> onClick;

    // Binds a click to an operation of `target`: Bind<&MainMenuScreen::PlayButtonClicked>(menu).
    template <auto M, class T>
    void Bind(T* target, CallArg arg = {}) {
        using C = typename detail::MemberTraits<decltype(M)>::Class;
        static_assert(std::is_base_of_v<C, T>, "the target has no such operation");
        onClick.push_back({Ref<Component>(target), MethodKeyOf<M>(), std::move(arg)});
    }

    void AddListener(std::function<void()> fn) { listeners_.fns.push_back(std::move(fn)); }
    void RemoveAllListeners() { listeners_.fns.clear(); }
    size_t listenerCount() const { return listeners_.fns.size(); }
    // Runs every binding, then every listener (when interactable).
    void Click();
    bool pressed() const { return pressed_; }
    void SetPressed(bool p) { pressed_ = p; }

  private:
    // Listeners added by code belong to one live button, not to its copies.
    struct Listeners {
        std::vector<std::function<void()>> fns;
        Listeners() = default;
        Listeners(const Listeners&) {}
        Listeners& operator=(const Listeners&) { return *this; }
    };
    Listeners listeners_;
    bool pressed_ = false;
};

// A horizontal slider over its own rectangle, value 0..1 from left to right.
// A press that begins on it (the button on the same object takes the press,
// so whatever is drawn over it takes it instead) moves the value to the
// pointer and follows it until released; each change calls the bindings
// with the new value as their float argument. `fill` shows the value as its
// fill amount and `handle` stands at it (its anchors' x) along its parent,
// the track, which is also what the pointer is measured against.
class Slider : public Component {
    ENG_COMPONENT(Slider, Component)
  public:
    float value = 1;
    Ref<Image> fill;
    Ref<RectTransform> handle;
    std::vector<Button::Binding> onValueChanged;

    template <auto M, class T>
    void Bind(T* target) {
        using C = typename detail::MemberTraits<decltype(M)>::Class;
        static_assert(std::is_base_of_v<C, T>, "the target has no such operation");
        onValueChanged.push_back({Ref<Component>(target), MethodKeyOf<M>(), {}});
    }
    // Sets the value (held to 0..1) and shows it; calls the bindings when it changed.
    void SetValue(float v);
    // The same without calling them: a screen showing a stored value.
    void SetValueWithoutNotify(float v);
    bool dragging() const { return dragging_; }

    void Start() override;
    void Update() override;

  private:
    void Show();
    bool dragging_ = false;
};

// Routes pointer and touch presses to buttons: a click is a press and a
// release on the same button.
class EventSystem : public Component {
    ENG_COMPONENT(EventSystem, Component)
  public:
    void Update() override;
    // The topmost shown, interactable button under a screen point, if any.
    static Button* ButtonAt(World& w, Vec2 screen);
    // Whether any shown UI element (with an Image) covers the point; used to
    // keep a tap on a panel from also counting as a game input.
    static bool PointerOverUI(World& w, Vec2 screen);
    // Shown: active, on a screen canvas, and under no see-through group.
    static bool Shown(const GameObject& o);
    // Where a UI element lies on the screen (pixels, origin bottom left);
    // false when it is on no screen canvas.
    static bool ScreenRectOf(World& w, const GameObject& o, Rect& out);
    // How tall the glyphs of the text on `o` are drawn, in screen pixels:
    // its font size through the scale of its canvas and of the elements it
    // sits in; none when it has no text or is on no screen canvas.
    static std::optional<float> GlyphPixels(World& w, const GameObject& o);

    // How far (a share of the screen's shorter side) a press may travel
    // and still click the button it began on.
    static constexpr float kClickSlop = 0.04f;

  private:
    Ref<Button> pressed_;
    Vec2 pressedAt_;
};

}  // namespace eng
