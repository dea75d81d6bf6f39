/*
 * Drives the UI, tween, animation and audio components through frames of a TestWorld and checks
 * the state they leave. The UI tests build rectangles with UiRect under UiWorld's canvas, write
 * mouse or touch state into the world's input and run a frame, after which a Clicks component
 * shows which bound calls arrived. Input positions are in screen pixels, twice the canvas units in
 * which rectangles are given. The tween and animation tests step time with Seconds instead, and
 * the audio test reads back the events its source recorded.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "engine/animation/Animation.h"
#include "engine/audio/Audio.h"
#include "engine/ui/Tween.h"
#include "engine/ui/Widgets.h"
#include "tests/support/AllocCounter.h"
#include "tests/support/TestWorld.h"

using eng::GameObject;
using eng::Vec2;
using testing_support::TestWorld;

namespace {

// Receives the calls that buttons and sliders are bound to: Hit counts them, Level keeps the
// values in the order they came. Being a component, it is copied along with its object, which the
// clone test needs.
struct Clicks : eng::Component {
    ENG_COMPONENT(Clicks, eng::Component)
  public:
    int n = 0;
    std::vector<float> values;
    void Hit() { ++n; }
    void Level(float v) { values.push_back(v); }
};
ENG_DEFINE_COMPONENT(Clicks) {
    ENG_METHOD(Hit);
    ENG_METHOD(Level);
}

// Makes a child of parent with a RectTransform. Anchors are fractions of the parent, pos and size
// are canvas units. The pivot is left at its default, the centre, so with both anchors at one
// point the rectangle is centred on that point plus pos.
GameObject& UiRect(eng::World& w, GameObject& parent, const char* name, Vec2 amin, Vec2 amax,
                   Vec2 pos, Vec2 size) {
    GameObject& o = w.CreateObject(name, &parent);
    auto* rt = o.AddComponent<eng::RectTransform>();
    rt->anchorMin = amin;
    rt->anchorMax = amax;
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return o;
}

// The initialiser of canvas may use world because the base class TestWorld is built before
// UiWorld's own members.
struct UiWorld : TestWorld {
    GameObject& canvas = world->CreateObject("Canvas");
    UiWorld() {
        canvas.AddComponent<eng::Canvas>();  // 540x960 reference
        world->CreateObject("Events").AddComponent<eng::EventSystem>();
        world->input().screenWidth = 1080;  // twice the reference: scale 2
        world->input().screenHeight = 1920;
    }
    // Presses in one frame and releases in the next at the same screen point, so the press has
    // been handled before the release arrives.
    void Click(Vec2 screen) {
        auto& in = world->input();
        in.mousePosition = screen;
        in.mouseDown[0] = true;
        Frames(1);
        in.mouseUp[0] = true;
        Frames(1);
    }
};

TEST(UiLayout, AnchorsPivotsAndScaleGiveTheRectangle) {
    UiWorld u;
    // Worked for the top left corner: anchor (0, 1) of 540x960 is (0, 960), pos moves the centre
    // to (60, 920), and half of 100x50 off that gives x 10, y 895. Where the anchors are apart,
    // size is added to the span between them: 540 - 20 = 520 wide, starting 10 in.
    struct Case {
        Vec2 amin, amax, pos, size;
        eng::Rect want;
    } cases[] = {
        {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {220, 455, 100, 50}},  // centred
        {{0, 1}, {0, 1}, {60, -40}, {100, 50}, {10, 895, 100, 50}},            // top left corner
        {{0, 0}, {1, 1}, {0, 0}, {-20, -20}, {10, 10, 520, 940}},              // stretched, inset
        {{0, 0}, {1, 0}, {0, 30}, {0, 60}, {0, 0, 540, 60}},                   // bottom strip
    };
    for (const Case& c : cases) {
        GameObject& o = UiRect(*u.world, u.canvas, "r", c.amin, c.amax, c.pos, c.size);
        eng::Rect r = o.GetComponent<eng::RectTransform>()->CanvasRect();
        EXPECT_NEAR(r.x, c.want.x, 1e-3);
        EXPECT_NEAR(r.y, c.want.y, 1e-3);
        EXPECT_NEAR(r.width, c.want.width, 1e-3);
        EXPECT_NEAR(r.height, c.want.height, 1e-3);
    }
    // A child lays out inside its parent, and a local scale grows it about its pivot.
    GameObject& parent = UiRect(*u.world, u.canvas, "p", {0, 0}, {0, 0}, {100, 100}, {200, 200});
    GameObject& child = UiRect(*u.world, parent, "c", {1, 1}, {1, 1}, {0, 0}, {20, 20});
    // The child's centre is the parent's far corner, x 200. Doubled about that centre its width
    // goes from 20 to 40, so its left side is at 200 - 20 = 180.
    child.transform().SetLocalScale({2, 2, 1});
    eng::Rect r = child.GetComponent<eng::RectTransform>()->CanvasRect();
    EXPECT_NEAR(r.x, 180, 1e-3);
    EXPECT_NEAR(r.width, 40, 1e-3);
}

// The button covers 440..640 by 910..1010 on the screen. The count carries on through the test, so
// a click that must not land is checked by the count staying where it was.
TEST(UiInput, AClickIsAPressAndAReleaseOnTheSameShownButton) {
    UiWorld u;
    auto* target = u.world->CreateObject("t").AddComponent<Clicks>();
    GameObject& b = UiRect(*u.world, u.canvas, "b", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50});
    b.AddComponent<eng::Image>();
    auto* button = b.AddComponent<eng::Button>();
    button->Bind<&Clicks::Hit>(target);
    int listened = 0;
    // The bound method and the listener are separate routes, and one click has to run both.
    button->AddListener([&] { ++listened; });

    u.Click({540, 960});  // screen centre at scale 2
    EXPECT_EQ(target->n, 1);
    EXPECT_EQ(listened, 1);
    u.Click({10, 10});
    EXPECT_EQ(target->n, 1) << "outside the rectangle";
    button->interactable = false;
    u.Click({540, 960});
    EXPECT_EQ(target->n, 1) << "not interactable";
    button->interactable = true;

    // Something drawn over the button takes the tap.
    GameObject& cover = UiRect(*u.world, u.canvas, "cover", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    // An Image without a Button is enough to take the tap; the cover is stretched over the whole
    // canvas.
    cover.AddComponent<eng::Image>();
    u.Click({540, 960});
    EXPECT_EQ(target->n, 1);
    cover.SetActive(false);
    u.Click({540, 960});
    EXPECT_EQ(target->n, 2);

    // A press that travels across the button is a swipe, not a click; one
    // that stays within a finger's slop still clicks.
    struct Travel {
        float dx;
        int clicks;
    };
    // dx is in canvas units: -36 ends 72 pixels left of the centre, still inside the button's 100
    // on that side. So it is the distance travelled, not leaving the button, that cancels the
    // click, with the limit somewhere between 20 and 30 units.
    for (Travel t : {Travel{30, 0}, Travel{-36, 0}, Travel{20, 1}}) {
        SCOPED_TRACE(t.dx);
        const int before = target->n;
        auto& in = u.world->input();
        in.mousePosition = {540, 960};
        in.mouseDown[0] = true;
        u.Frames(1);
        in.mousePosition = {540 + t.dx * 2, 960};  // still on the 200-pixel-wide button
        in.mouseUp[0] = true;
        u.Frames(1);
        EXPECT_EQ(target->n - before, t.clicks);
    }
}

// The button hit is the one drawn on top: canvases by sorting order, equal
// orders in hierarchy order, and within a canvas later (and child) objects
// over earlier ones; switching things off and on keeps that order, and moving
// them to another parent or another place among their siblings follows it.
TEST(UiInput, TheTopmostButtonInDrawOrderTakesTheTouch) {
    UiWorld u;  // "Canvas", order 0, made first
    eng::World& w = *u.world;
    auto button = [&](GameObject& parent, const char* name, Vec2 amin, Vec2 amax, Vec2 pos,
                      Vec2 size) -> eng::Button* {
        GameObject& o = UiRect(w, parent, name, amin, amax, pos, size);
        o.AddComponent<eng::Image>();
        return o.AddComponent<eng::Button>();
    };
    auto canvas = [&](const char* name, int order) -> GameObject& {
        GameObject& c = w.CreateObject(name);
        c.AddComponent<eng::Canvas>()->sortingOrder = order;
        return c;
    };
    const Vec2 mid{0.5f, 0.5f};
    // Stretched over its whole canvas, this button gets the points that nothing in front of it
    // takes.
    eng::Button* under = button(u.canvas, "under", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    GameObject& front = canvas("Front", 1);
    eng::Button* ahead = button(front, "ahead", mid, mid, {-200, 0}, {100, 100});
    GameObject& overlay = canvas("Overlay", 0);  // same order as "Canvas", later
    eng::Button* over = button(overlay, "over", mid, mid, {0, 0}, {100, 100});
    // Centred 30 units right of and above the middle, the badge covers 580..620 by 1000..1040 on
    // the screen. That lies inside its parent's 440..640 by 860..1060, so the probe at (600, 1020)
    // meets both and has to choose the child.
    eng::Button* badge = button(over->gameObject(), "badge", mid, mid, {30, 30}, {20, 20});
    GameObject& back = canvas("Back", -1);
    eng::Button* behind = button(back, "behind", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    u.Frames(1);

    struct Probe {
        const char* what;
        Vec2 at;
        eng::Button* want;
    };
    auto check = [&](std::initializer_list<Probe> probes) {
        for (const Probe& p : probes) {
            SCOPED_TRACE(p.what);
            EXPECT_EQ(eng::EventSystem::ButtonAt(w, p.at), p.want);
        }
    };
    check({{"overlay over the first canvas", {540, 960}, over},
           {"child over its parent", {600, 1020}, badge},
           {"higher sorting order", {140, 960}, ahead},
           {"lower sorting order stays behind", {1000, 100}, under}});

    // No frame runs between a change and the check after it, so ButtonAt has to answer for the
    // hierarchy as it stands at the call, not as it was in the last frame.
    under->gameObject().SetActive(false);
    check({{"what is left below", {1000, 100}, behind}});
    under->gameObject().SetActive(true);
    overlay.SetActive(false);
    check({{"the first canvas again", {540, 960}, under}});
    overlay.SetActive(true);
    check({{"switched back on, the overlay is on top again", {540, 960}, over},
           {"and the first canvas below it", {1000, 100}, under},
           {"and its child over it", {600, 1020}, badge}});

    // Moved to a canvas in front, a button takes the place of its new parent's
    // last child; moved to the end of its siblings, the earlier one is on top.
    behind->transform().SetParent(&front.transform(), false);
    // The moved button still stretches over its canvas, which is now the one with order 1. That is
    // why it takes (1000, 100) from the first canvas and (140, 960) from its sibling.
    check({{"moved in front of the first canvas", {1000, 100}, behind},
           {"over its new elder sibling", {140, 960}, behind}});
    ahead->transform().SetAsLastSibling();
    check({{"the elder moved last is on top again", {140, 960}, ahead},
           {"and the other still over the first canvas", {1000, 100}, behind}});

    // Repeats the four probe points while the hierarchy stays unchanged, so the count covers the
    // hit test and nothing else.
    testing_support::AllocationScope touches;
    for (Vec2 at : {Vec2{540, 960}, Vec2{600, 1020}, Vec2{140, 960}, Vec2{1000, 100}})
        eng::EventSystem::ButtonAt(w, at);
    EXPECT_EQ(touches.count(), 0u) << "a touch allocates nothing";
}

// A key's swipe moves like a finger but presses nothing: a finger's tap on
// the same spot clicks the button there.
TEST(UiInput, ASwipeMadeByKeysPressesNoButton) {
    UiWorld u;
    auto* target = u.world->CreateObject("t").AddComponent<Clicks>();
    GameObject& b = UiRect(*u.world, u.canvas, "b", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 300});
    b.AddComponent<eng::Image>();
    b.AddComponent<eng::Button>()->Bind<&Clicks::Hit>(target);
    auto& in = u.world->input();
    for (auto d : {eng::SwipeDirection::Left, eng::SwipeDirection::Up}) {
        in.QueueSwipe(d);
        // The queued swipe is stepped ahead of each frame, so every frame sees its next position.
        // The button is large and lies around the screen centre.
        for (int i = 0; i < 4; ++i) {
            in.StepKeySwipes();
            u.Frames(1);
        }
    }
    EXPECT_EQ(target->n, 0);
    eng::Touch finger;
    // The touch keeps its default phase for one frame and is marked Ended for the next: a press
    // and a release without travel.
    finger.position = {540, 960};
    in.touches[0] = finger;
    in.touchCount = 1;
    u.Frames(1);
    in.touches[0].phase = eng::TouchPhase::Ended;
    u.Frames(1);
    EXPECT_EQ(target->n, 1);
}

// A slider 400 units wide whose track is 300 (canvas 120..420, screen 240..840
// at scale 2): the value is measured along the track and held to 0..1.
TEST(UiInput, ASliderFollowsAPressThatBeganOnItUntilReleased) {
    UiWorld u;
    eng::World& w = *u.world;
    const Vec2 mid{0.5f, 0.5f};
    auto* target = w.CreateObject("t").AddComponent<Clicks>();
    GameObject& hit = UiRect(w, u.canvas, "slider", mid, mid, {0, 0}, {400, 80});
    hit.AddComponent<eng::Image>();
    hit.AddComponent<eng::Button>();
    auto* slider = hit.AddComponent<eng::Slider>();
    GameObject& track = UiRect(w, hit, "track", mid, mid, {0, 0}, {300, 10});
    GameObject& fill = UiRect(w, track, "fill", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    slider->fill = fill.AddComponent<eng::Image>();
    // Both anchors sit at one x on the track, so the slider can place the knob by moving the
    // anchors, and the steps below read anchorMin.x as the value.
    GameObject& knob = UiRect(w, track, "knob", {1, 0.5f}, {1, 0.5f}, {0, 0}, {40, 40});
    slider->handle = knob.GetComponent<eng::RectTransform>();
    slider->Bind<&Clicks::Level>(target);
    u.Frames(1);

    auto& in = w.input();
    auto mouse = [&](const char* what, float x, bool down, bool held, bool up) {
        in.mousePosition = {x, 960};
        in.mouseDown[0] = down;
        in.mouseHeld[0] = held;
        in.mouseUp[0] = up;
        u.Frames(1);
        return what;
    };
    struct Step {
        const char* what;
        float x;
        bool down, held, up;
        float value;
    };
    // The value is (x - 240) / 600: 390 gives 0.25, and 1000 gives 1.27, held to 1. The release at
    // 540 still counts. The slider itself covers 140..940, so a press at 100 starts no drag, even
    // when it later crosses the slider; 210 is on the slider but left of the track, so -0.05 is
    // held to 0.
    const Step steps[] = {
        {"a press on the track's first quarter", 390, true, true, false, 0.25f},
        {"held and moved on", 690, false, true, false, 0.75f},
        {"past the track's end", 1000, false, true, false, 1.0f},
        {"released back on the track", 540, false, false, true, 0.5f},
        {"moved after the release", 240, false, false, false, 0.5f},
        {"a press beside the slider", 100, true, true, false, 0.5f},
        {"dragged across it", 540, false, true, false, 0.5f},
        {"and let go on it", 540, false, false, true, 0.5f},
        {"a press on the slider's edge, left of the track", 210, true, true, false, 0.0f},
        {"let go", 210, false, false, true, 0.0f},
    };
    for (const Step& st : steps) {
        // The call runs the step's frame and hands back its name, so the frame is over before the
        // checks below.
        SCOPED_TRACE(mouse(st.what, st.x, st.down, st.held, st.up));
        EXPECT_FLOAT_EQ(slider->value, st.value);
        EXPECT_FLOAT_EQ(slider->fill->fillAmount, st.value) << "the fill shows it";
        EXPECT_FLOAT_EQ(slider->handle->anchorMin.x, st.value) << "the handle stands at it";
    }
    // Ten steps leave five values, because steps that end at the value already set tell nothing.
    EXPECT_EQ(target->values, (std::vector<float>{0.25f, 0.75f, 1.0f, 0.5f, 0.0f}))
        << "each change, and only a change, is told";

    // A finger does the same; something drawn over the slider takes the press.
    eng::Touch finger;
    finger.position = {390, 960};
    in.touches[0] = finger;
    in.touchCount = 1;
    u.Frames(1);
    in.touches[0].phase = eng::TouchPhase::Moved;
    // The finger began at 390, worth 0.25, and this move brings it to 540, worth 0.5.
    in.touches[0].position = {540, 960};
    u.Frames(1);
    EXPECT_FLOAT_EQ(slider->value, 0.5f);
    in.touches[0].phase = eng::TouchPhase::Ended;
    u.Frames(1);
    GameObject& cover = UiRect(w, u.canvas, "cover", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    cover.AddComponent<eng::Image>();
    // At 800 the value would become 0.93 if the press got through the cover.
    mouse("a press on the covered slider", 800, true, true, false);
    mouse("let go", 800, false, false, true);
    EXPECT_FLOAT_EQ(slider->value, 0.5f);

    target->values.clear();
    // This moves the fill but must add nothing to values, so the list below holds just the 1 from
    // SetValue.
    slider->SetValueWithoutNotify(0.3f);
    EXPECT_FLOAT_EQ(slider->fill->fillAmount, 0.3f);
    slider->SetValue(7);
    EXPECT_EQ(target->values, std::vector<float>{1.0f}) << "set from code: held to 1, told";
}

// The template's button is bound to the Clicks on the template's root. In the copy that binding
// has to point at the copy's own Clicks, so its count becomes 1 and the template's stays 0. The
// listener would fail the test if the copy's click ran it.
TEST(UiInput, ClonedButtonsCallTheirOwnCopyAndDropCodeListeners) {
    UiWorld u;
    GameObject& tmpl = u.world->CreateTemplate("Screen");
    auto* owner = tmpl.AddComponent<Clicks>();
    GameObject& b = u.world->CreateObject("b", &tmpl);
    auto* button = b.AddComponent<eng::Button>();
    button->Bind<&Clicks::Hit>(owner);
    button->AddListener([] { FAIL() << "listeners belong to one live button"; });

    GameObject& copy = u.world->Instantiate(tmpl);
    copy.transform().Find("b")->gameObject().GetComponent<eng::Button>()->Click();
    EXPECT_EQ(copy.GetComponent<Clicks>()->n, 1);
    EXPECT_EQ(owner->n, 0);
}

TEST(Tweens, RunForwardAndBackWithTheirOwnDelayAndEasing) {
    TestWorld tw;
    GameObject& o = tw.world->CreateObject("o");
    auto* t = o.AddComponent<eng::TweenScale>();
    t->from = {0, 0, 0};
    t->to = {1, 1, 1};
    t->duration = 0.5f;
    t->delay = 0.25f;
    t->ease = eng::Ease::Linear;
    t->PlayForward();
    tw.world->SetTimeScale(0);  // screens animate while the game is paused
    tw.Seconds(0.25f);
    EXPECT_FLOAT_EQ(o.transform().localScale().x, 1.0f) << "untouched during the delay";
    tw.Seconds(0.25f);
    // Half of the 0.5 s has passed since the delay ended. The margin of 0.04 in scale is worth
    // 0.02 s of the run.
    EXPECT_NEAR(o.transform().localScale().x, 0.5f, 0.04f);
    tw.Seconds(0.5f);
    EXPECT_FLOAT_EQ(o.transform().localScale().x, 1.0f);
    EXPECT_FALSE(t->isPlaying());
    t->PlayReverse();
    // One second covers the 0.25 s delay and the 0.5 s run together.
    tw.Seconds(1.0f);
    EXPECT_FLOAT_EQ(o.transform().localScale().x, 0.0f);
}

TEST(Tweens, EasingsStartAtZeroEndAtOneAndBackOvershoots) {
    // Counts on the easings being numbered without gaps from 0 up to EaseOutElastic; one placed
    // after it would not be reached by this loop.
    for (int e = 0; e <= static_cast<int>(eng::Ease::EaseOutElastic); ++e) {
        auto ease = static_cast<eng::Ease>(e);
        EXPECT_NEAR(eng::Evaluate(ease, 0), 0, 1e-5) << e;
        EXPECT_NEAR(eng::Evaluate(ease, 1), 1, 1e-5) << e;
    }
    // Code that uses these two easings must accept results outside 0..1.
    EXPECT_LT(eng::Evaluate(eng::Ease::EaseInBack, 0.3f), 0);
    EXPECT_GT(eng::Evaluate(eng::Ease::EaseOutBack, 0.7f), 1);
}

// Unlike TweenScale above, MoveTo obeys the time scale: a second at scale 0 moves nothing, and
// 0.85 s at scale 1 then covers its 0.8 s. It must finish on exactly 10 although its easing goes
// past the target on the way.
TEST(Tweens, MoveToReachesItsTargetOnScaledTime) {
    TestWorld tw;
    GameObject& o = tw.world->CreateObject("board");
    eng::MoveTo::Start(o, {0, 10, 0}, 0.8f, eng::Ease::EaseOutBack);
    tw.world->SetTimeScale(0);
    tw.Seconds(1);
    EXPECT_FLOAT_EQ(o.transform().position().y, 0);
    tw.world->SetTimeScale(1);
    tw.Seconds(0.85f);
    EXPECT_FLOAT_EQ(o.transform().position().y, 10);
}

TEST(AnimationPlayer, PlaysNamedClipsAndEndsThoseThatDoNotLoop) {
    TestWorld tw;
    auto* a = tw.world->CreateObject("model").AddComponent<eng::Animation>();
    // Each clip has a name, a length in seconds and a flag for looping. Jump therefore ends
    // between the checks at 0.3 s and 0.5 s, while Run goes round four times in its 2 s.
    a->clips = {{"Run", 0.5f, true}, {"Jump", 0.4f, false}};
    EXPECT_FALSE(a->Play("Fly")) << "no such clip";
    EXPECT_EQ(a->currentClip(), "");
    EXPECT_TRUE(a->Play("Jump"));
    tw.Seconds(0.3f);
    EXPECT_TRUE(a->IsPlaying("Jump"));
    tw.Seconds(0.2f);
    EXPECT_FALSE(a->isPlaying()) << "a clip that ends stops";
    a->Play("Run");
    tw.Seconds(2);
    EXPECT_TRUE(a->IsPlaying("Run"));
    a->Stop("Jump");
    EXPECT_TRUE(a->IsPlaying("Run")) << "stopping another clip changes nothing";
    a->Stop();
    EXPECT_EQ(a->currentClip(), "");
}

TEST(AudioSources, PlayCutsOneShotsLayerAndStopSilencesAll) {
    TestWorld tw;
    auto* s = tw.world->CreateObject("BGM").AddComponent<eng::AudioSource>();
    auto music = std::make_shared<eng::AudioClip>();
    music->name = "bgm";
    auto blip = std::make_shared<eng::AudioClip>();
    blip->name = "blip";
    eng::AudioSource::SetRecording(true);
    s->Play();
    EXPECT_FALSE(s->isPlaying()) << "nothing to play without a clip";
    s->clip = music;
    s->Play();
    s->PlayOneShot(blip);
    s->PlayOneShot(blip);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(s->clip, music) << "a one-shot keeps the source's clip";
    EXPECT_EQ(s->oneShots.size(), 2u);
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(s->oneShots.empty());
    auto events = eng::AudioSource::TakeEvents();
    // The Play without a clip is recorded too, as event 0. After it come the music, the two
    // one-shots and the stop, which makes five.
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[1].clip, "bgm");
    EXPECT_EQ(events[2].mode, "oneshot");
    EXPECT_EQ(events[4].mode, "stop");
    eng::AudioSource::SetRecording(false);
}

}  // namespace
