/*
 * Drives a world frame by frame and checks what its components go through: the order of lifecycle
 * calls and ticks, deferred destruction, references, cloning, delayed calls, routines, scene loads
 * and messages from the game and from host threads. Probe components write their calls as text
 * into one shared list, which tests clear once the set-up is done and then compare whole. Time
 * moves only when a test asks for frames or seconds, so due times can be worked out by hand. The
 * last test checks that steady frames make no heap allocations.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Routine.h"
#include "engine/core/World.h"
#include "tests/support/AllocCounter.h"
#include "tests/support/TestWorld.h"

using eng::GameObject;
using testing_support::TestWorld;

namespace {

// Shared by the components of this file, and cleared before each test by the fixture's SetUp. It
// is written without a lock, so lifecycle handlers that append to it have to run on the test's own
// thread.
std::vector<std::string> g_events;

// Records every lifecycle call as "<name>:<handler>".
class Probe : public eng::Component {
    ENG_COMPONENT(Probe, eng::Component)
  public:
    // MakeProbe sets this only after AddComponent has returned. Tests that compare Awake lines
    // therefore create the probe inside a BuildScope, which holds Awake back until the label is in
    // place.
    std::string label = "probe";
    int calls = 0;
    int repeats = 0;
    eng::ObjectRef target;
    eng::Ref<Probe> peer;

    void Awake() override { g_events.push_back(label + ":Awake"); }
    void OnEnable() override { g_events.push_back(label + ":OnEnable"); }
    void Start() override { g_events.push_back(label + ":Start"); }
    void Update() override { g_events.push_back(label + ":Update"); }
    void LateUpdate() override { g_events.push_back(label + ":LateUpdate"); }
    void OnDisable() override { g_events.push_back(label + ":OnDisable"); }
    void OnDestroy() override { g_events.push_back(label + ":OnDestroy"); }
    void OnApplicationFocus(bool on) override {
        g_events.push_back(label + (on ? ":Focus" : ":Blur"));
    }

    void Ping() { ++calls; }
    // Cancels itself from inside its third run, so the world has to cope with an entry being
    // removed while that entry is being called.
    void Repeat() {
        ++repeats;
        if (repeats == 3) CancelInvoke<&Probe::Repeat>();
    }
    // Adds its argument instead of counting runs, so after several messages calls holds the sum of
    // their payloads: "5" and "2" leave 7.
    void Take(int v) { calls += v; }
    // Left out of the registration below on purpose. It compiles as a member pointer, which lets
    // tests see what happens when an operation is named that the component never registered.
    void Unregistered() { ++calls; }
};

// The registration decides who may call what: Ping and Repeat can be called by the game by name,
// while Take is also open to messages that arrive through the host's inbox.
ENG_DEFINE_COMPONENT(Probe) {
    ENG_METHOD(Ping);
    ENG_METHOD(Repeat);
    ENG_HOST_METHOD(Take);
}

// Notes when each of its repeating calls ran: game time and the frame's span.
class Stamp : public eng::Component {
    ENG_COMPONENT(Stamp, eng::Component)
  public:
    struct Hit {
        double time, frameDelta;
        int64_t frame;
    };
    std::vector<Hit> hits;
    // Runs inside a frame whose time has already been advanced, so the recorded frame covers the
    // span from time - frameDelta to time, in scaled seconds.
    void Mark() {
        const eng::TimeState& t = world().time();
        hits.push_back({t.time, t.deltaTime, t.frameCount});
    }
};
ENG_DEFINE_COMPONENT(Stamp) {
    ENG_METHOD(Mark);
}

// Runs before probes.
class Early : public eng::Component {
    ENG_COMPONENT(Early, eng::Component)
  public:
    void Start() override { g_events.push_back("early:Start"); }
    void Update() override { g_events.push_back("early:Update"); }
};
ENG_DEFINE_COMPONENT(Early) {
    // Lower orders run first. Probe sets none, so a negative value puts this component ahead of it
    // even when it was created later.
    t.Order(-10);
}

// A component with no ticks at all: must cost nothing per frame.
class Quiet : public eng::Component {
    ENG_COMPONENT(Quiet, eng::Component)
};
ENG_DEFINE_COMPONENT(Quiet) {}

class Walker : public eng::Component {
    ENG_COMPONENT(Walker, eng::Component)
  public:
    int steps = 0;
    bool finished = false;
    eng::Routine Walk(double every) {
        for (int i = 0; i < 3; ++i) {
            co_await eng::WaitForSeconds(every);
            ++steps;
        }
        finished = true;
    }
    // The step is counted before the wait, so the count is already 1 when StartCoroutine returns
    // and grows by one with each frame after that.
    eng::Routine EveryFrame() {
        for (;;) {
            ++steps;
            co_await eng::NextFrame();
        }
    }
    // Going inactive ends the routine, but its body cannot be cut off while it is executing. It
    // runs on to the next co_await and is not resumed from there, so steps ends at 2 and not 3.
    eng::Routine HideSelfAfterOneStep() {
        co_await eng::NextFrame();
        ++steps;
        gameObject().SetActive(false);  // ends this very routine
        ++steps;
        co_await eng::NextFrame();
        ++steps;
    }
};
ENG_DEFINE_COMPONENT(Walker) {}

// Unpauses its targets in its Update once armed.
class Resumer : public eng::Component {
    ENG_COMPONENT(Resumer, eng::Component)
  public:
    std::vector<eng::Ref<Probe>> targets;
    bool armed = false;
    // Disarms itself before unpausing, so it acts in one Update only. Its place in the tick order
    // decides which targets can still tick in that same pass.
    void Update() override {
        if (!armed) return;
        armed = false;
        for (auto& t : targets) t->PauseTicks(false);
    }
};
ENG_DEFINE_COMPONENT(Resumer) {}

class WorldTest : public ::testing::Test {
  protected:
    void SetUp() override { g_events.clear(); }
    TestWorld tw;
    eng::World& w() { return *tw.world; }

    Probe* MakeProbe(const std::string& label, GameObject* parent = nullptr) {
        GameObject& o = w().CreateObject(label, parent);
        auto* p = o.AddComponent<Probe>();
        p->label = label;
        return p;
    }
};

TEST_F(WorldTest, LifecycleRunsInOrderAcrossFrames) {
    {
        // While the scope is open, objects can be built and set up without any handler seeing them
        // half finished. Awake and OnEnable run when it closes, and Start waits for the first
        // frame.
        eng::World::BuildScope scope(w());
        MakeProbe("a");
        EXPECT_TRUE(g_events.empty()) << "nothing wakes before the build closes";
    }
    EXPECT_EQ(g_events, (std::vector<std::string>{"a:Awake", "a:OnEnable"}));
    g_events.clear();
    tw.Frames(2);
    EXPECT_EQ(g_events, (std::vector<std::string>{"a:Start", "a:Update", "a:LateUpdate", "a:Update",
                                                  "a:LateUpdate"}));
}

TEST_F(WorldTest, ExecutionOrderDecidesStartsAndTicks) {
    {
        eng::World::BuildScope scope(w());
        MakeProbe("a");
        w().CreateObject("e").AddComponent<Early>();
    }
    g_events.clear();
    tw.Frames(1);
    // All starts of the frame come before its first Update. The order applies within each phase,
    // so early:Start precedes a:Start although a was created first.
    EXPECT_EQ(g_events, (std::vector<std::string>{"early:Start", "a:Start", "early:Update",
                                                  "a:Update", "a:LateUpdate"}));
}

// A paused component keeps its place: switched off and on, and with the tick
// lists compacted meanwhile, it ticks in its old turn once unpaused, already
// in the pass that unpaused it when its turn had not come yet.
TEST_F(WorldTest, PausedTicksKeepTheirTurn) {
    // The creation order a, b, r, c is what the test rests on: a stands before the resumer and c
    // after it.
    Probe* a = MakeProbe("a");
    Probe* b = MakeProbe("b");
    auto* resumer = w().CreateObject("r").AddComponent<Resumer>();
    Probe* c = MakeProbe("c");
    resumer->targets = {a, c};
    tw.Frames(1);
    a->PauseTicks(true);
    c->PauseTicks(true);
    b->gameObject().SetActive(false);  // the lists are compacted after this frame
    a->gameObject().SetActive(false);
    a->gameObject().SetActive(true);
    tw.Frames(1);
    b->gameObject().SetActive(true);
    tw.Frames(1);
    EXPECT_TRUE(a->ticksPaused());
    g_events.clear();
    resumer->armed = true;
    tw.Frames(2);
    // In the first frame a's turn has passed when the resumer unpauses it, so it misses Update but
    // still gets LateUpdate. c comes later in the list and ticks in the same pass. In the second
    // frame the order is a, b, c again, although b was out of the lists when they were compacted.
    EXPECT_EQ(g_events,
              (std::vector<std::string>{"b:Update", "c:Update", "a:LateUpdate", "b:LateUpdate",
                                        "c:LateUpdate", "a:Update", "b:Update", "c:Update",
                                        "a:LateUpdate", "b:LateUpdate", "c:LateUpdate"}));
}

TEST_F(WorldTest, DeactivationDisablesChildrenAndReactivationSkipsAwake) {
    Probe* parent = MakeProbe("p");
    MakeProbe("c", &parent->gameObject());
    tw.Frames(1);
    g_events.clear();
    parent->gameObject().SetActive(false);
    // The parent goes before its child both when disabling and when enabling. The second
    // activation shows no Awake, because that runs once in a component's life.
    EXPECT_EQ(g_events, (std::vector<std::string>{"p:OnDisable", "c:OnDisable"}));
    tw.Frames(1);
    EXPECT_EQ(g_events.size(), 2u) << "inactive objects get no ticks";
    g_events.clear();
    parent->gameObject().SetActive(true);
    EXPECT_EQ(g_events, (std::vector<std::string>{"p:OnEnable", "c:OnEnable"}));
}

TEST_F(WorldTest, ObjectsCreatedInactiveWakeOnFirstActivation) {
    GameObject* o;
    {
        eng::World::BuildScope scope(w());
        o = &w().CreateObject("late");
        // Switched off before the component is added, so closing the scope finds an inactive
        // object and leaves Awake for the later activation.
        o->SetActive(false);
        o->AddComponent<Probe>()->label = "late";
    }
    EXPECT_TRUE(g_events.empty());
    o->SetActive(true);
    EXPECT_EQ(g_events, (std::vector<std::string>{"late:Awake", "late:OnEnable"}));
}

TEST_F(WorldTest, DestroyIsDeferredAndReferencesReadAbsentAfter) {
    Probe* p = MakeProbe("d");
    eng::ObjectRef ref(p->gameObject());
    eng::Ref<Probe> cref(p);
    tw.Frames(1);
    g_events.clear();
    // Destroy only marks the object: references go on resolving until the frame ends, while ticks
    // stop at once. That is why the coming frame records just the two ending calls.
    w().Destroy(p->gameObject());
    EXPECT_TRUE(ref) << "still there until the end of the frame";
    tw.Frames(1);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(cref);
    EXPECT_EQ(g_events, (std::vector<std::string>{"d:OnDisable", "d:OnDestroy"}))
        << "a doomed object gets no more ticks";
    // A new object may take the slot; the old reference must not see it.
    GameObject& fresh = w().CreateObject("fresh");
    EXPECT_FALSE(ref);
    EXPECT_NE(ref.get(), &fresh);
}

// A component destroyed on its own ends as one on a destroyed object does:
// switched back on before the frame's end, it still leaves the tick lists
// with its object's other components ticking on.
TEST_F(WorldTest, ADestroyedComponentNeverTicksAgain) {
    struct Case {
        const char* name;
        void (*between)(Probe& doomed);
        std::vector<std::string> ending;
    };
    const Case cases[] = {
        {"left alone", [](Probe&) {}, {"d:OnDisable", "d:OnDestroy"}},
        {"its object switched off and on",
         [](Probe& d) {
             d.gameObject().SetActive(false);
             d.gameObject().SetActive(true);
         },
         {"d:OnDisable", "s:OnDisable", "d:OnEnable", "s:OnEnable", "d:OnDisable", "d:OnDestroy"}},
        {"itself disabled and enabled",
         [](Probe& d) {
             d.SetEnabled(false);
             d.SetEnabled(true);
         },
         {"d:OnDisable", "d:OnEnable", "d:OnDisable", "d:OnDestroy"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Probe* d = MakeProbe("d");
        GameObject& o = d->gameObject();
        o.AddComponent<Probe>()->label = "s";
        eng::Ref<Probe> ref(d);
        tw.Frames(1);
        g_events.clear();
        w().Destroy(*d);
        c.between(*d);
        // Flushed directly instead of by running a frame, so that no tick lines mix with the
        // ending being compared.
        w().FlushPendingDestroys();
        EXPECT_EQ(g_events, c.ending);
        EXPECT_FALSE(ref);
        ASSERT_EQ(o.components().size(), 1u);
        g_events.clear();
        tw.Frames(2);
        EXPECT_EQ(g_events, (std::vector<std::string>{"s:Update", "s:LateUpdate", "s:Update",
                                                      "s:LateUpdate"}));
        w().Destroy(o);
        w().FlushPendingDestroys();
    }
}

TEST_F(WorldTest, ReferencesFromAnEarlierWorldNeverResolve) {
    eng::ObjectRef old(w().CreateObject("old"));
    tw.world.reset();
    tw.world = std::make_unique<eng::World>(eng::Services{tw.prefs.get(), &tw.clock, &tw.host});
    // The first object of the new world matches the first of the old one in creation order, so a
    // reference that remembered only a position could wrongly resolve to it.
    w().CreateObject("new");
    EXPECT_FALSE(old);
}

// Worlds that end out of turn leave the one made before them current, and
// its references resolving.
TEST_F(WorldTest, WorldsEndingOutOfTurnLeaveTheEarlierOneCurrent) {
    eng::ObjectRef first(w().CreateObject("first"));
    auto second = std::make_unique<eng::World>(eng::Services{tw.prefs.get(), &tw.clock, &tw.host});
    eng::ObjectRef two(second->CreateObject("two"));
    auto third = std::make_unique<eng::World>(eng::Services{tw.prefs.get(), &tw.clock, &tw.host});
    EXPECT_FALSE(two) << "references resolve in the current world only";
    // The second world ends while the third is current. When the third ends in turn, the current
    // world has to fall back past the destroyed one to the fixture's own.
    second.reset();
    third.reset();
    EXPECT_EQ(eng::World::Current(), &w());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->name, "first");
}

// Systems are found by type once and then kept; a miss is not kept, so a
// system added later is found.
TEST_F(WorldTest, SystemsAreFoundAlsoWhenAddedAfterAMiss) {
    struct Counter : eng::WorldSystem {};
    struct Other : eng::WorldSystem {};
    EXPECT_EQ(w().GetSystem<Counter>(), nullptr);
    // Other is added before Counter, so a lookup that ignored the type and returned the first
    // system, or one that had kept the earlier miss, would fail here.
    Other& other = w().AddSystem<Other>();
    Counter& counter = w().AddSystem<Counter>();
    EXPECT_EQ(w().GetSystem<Counter>(), &counter);
    EXPECT_EQ(w().GetSystem<Counter>(), &counter);
    EXPECT_EQ(w().GetSystem<Other>(), &other);
    eng::World second(eng::Services{tw.prefs.get(), &tw.clock, &tw.host});
    EXPECT_EQ(second.GetSystem<Counter>(), nullptr) << "each world finds its own";
}

TEST_F(WorldTest, CloneRemapsReferencesInsideTheTemplateOnly) {
    GameObject& outside = w().CreateObject("outside");
    GameObject& tmpl = w().CreateTemplate("T");
    GameObject& child = w().CreateObject("child", &tmpl);
    auto* a = tmpl.AddComponent<Probe>();
    auto* b = child.AddComponent<Probe>();
    // References to child and its probe lie inside the template and must point into the copy
    // afterwards. The one to outside has no counterpart in the copy and has to stay as it is.
    a->target = child;
    a->peer = b;
    b->target = outside;
    b->label = "b";
    EXPECT_TRUE(g_events.empty()) << "templates never wake";

    GameObject& copy = w().Instantiate(tmpl);
    auto* ca = copy.GetComponent<Probe>();
    GameObject* cchild = &copy.transform().Find("child")->gameObject();
    EXPECT_EQ(ca->target.get(), cchild);
    EXPECT_EQ(ca->peer.get(), cchild->GetComponent<Probe>());
    EXPECT_EQ(cchild->GetComponent<Probe>()->target.get(), &outside);
    EXPECT_EQ(cchild->GetComponent<Probe>()->label, "b");
    EXPECT_EQ(a->target.get(), &child) << "the template keeps its own references";
    EXPECT_EQ(w().FindObjectOfType<Probe>(true), ca) << "finds skip templates";
}

TEST_F(WorldTest, FindsByTagTypeAndPath) {
    GameObject& root = w().CreateObject("root");
    GameObject& panel = w().CreateObject("Panel", &root);
    GameObject& score = w().CreateObject("Score", &panel);
    score.tag = "Hud";
    // Only the panel is switched off. The score's own switch stays on, so the tag search that
    // misses it below must be judging activity through the parents.
    panel.SetActive(false);
    EXPECT_EQ(root.transform().Find("Panel/Score"), &score.transform())
        << "paths see inactive children";
    EXPECT_EQ(root.transform().Find("Panel/Missing"), nullptr);
    EXPECT_EQ(w().FindWithTag("Hud"), nullptr) << "tag finds see active objects only";
    panel.SetActive(true);
    EXPECT_EQ(w().FindWithTag("Hud"), &score);
    EXPECT_EQ(w().CountWithTag("Hud"), 1);
}

TEST_F(WorldTest, DelayedCallsFollowScaledTimeAndCancel) {
    Probe* p = MakeProbe("p");
    tw.Frames(1);
    p->Invoke<&Probe::Ping>(0.5f);
    EXPECT_TRUE(p->IsInvoking<&Probe::Ping>());
    w().SetTimeScale(0);
    tw.Seconds(2);
    EXPECT_EQ(p->calls, 0) << "time scale 0 freezes delayed calls";
    w().SetTimeScale(1);
    // Only scaled time counts towards the delay of 0.5 s: the two seconds at scale 0 add nothing,
    // 0.45 s is still short, and 0.55 s in total is past it.
    tw.Seconds(0.45f);
    EXPECT_EQ(p->calls, 0);
    tw.Seconds(0.1f);
    EXPECT_EQ(p->calls, 1);
    EXPECT_FALSE(p->IsInvoking<&Probe::Ping>());

    p->Invoke<&Probe::Ping>(0.2f);
    p->CancelInvoke<&Probe::Ping>();
    tw.Seconds(0.5f);
    EXPECT_EQ(p->calls, 1);
}

TEST_F(WorldTest, CancellingOneComponentsCallLeavesEveryOtherCall) {
    Probe* a = MakeProbe("a");
    Probe* b = MakeProbe("b");
    tw.Frames(1);
    // Interleaved, so that a's entries lie among b's in the queue.
    for (int i = 0; i < 4; ++i) {
        b->Invoke<&Probe::Ping>(0.3f + 0.1f * static_cast<float>(i));
        a->Invoke<&Probe::Ping>(0.35f + 0.1f * static_cast<float>(i));
    }
    // First due at 0.2 s and then at 10.2 s. The first run shows that cancelling Ping left it
    // alone, and the 12 s waited at the end pass the second due time to show that CancelInvoke
    // without a method removed it.
    a->InvokeRepeating<&Probe::Repeat>(0.2f, 10.0f);
    a->Invoke<&Probe::Ping>(0.05f);
    tw.Seconds(0.1f);
    EXPECT_EQ(a->calls, 1) << "a call that ran is no longer pending";
    EXPECT_TRUE(a->IsInvoking<&Probe::Ping>());
    a->CancelInvoke<&Probe::Ping>();
    EXPECT_FALSE(a->IsInvoking<&Probe::Ping>()) << "every one of its pings is cancelled";
    EXPECT_TRUE(a->IsInvoking<&Probe::Repeat>()) << "its other operation stays";
    EXPECT_TRUE(b->IsInvoking<&Probe::Ping>()) << "another component's calls stay";
    tw.Seconds(1);
    EXPECT_EQ(a->calls, 1);
    EXPECT_EQ(a->repeats, 1);
    EXPECT_EQ(b->calls, 4);
    EXPECT_FALSE(b->IsInvoking());
    a->Invoke<&Probe::Ping>(0.1f);
    a->CancelInvoke();
    EXPECT_FALSE(a->IsInvoking());
    tw.Seconds(12);
    EXPECT_EQ(a->calls, 1);
    EXPECT_EQ(a->repeats, 1);
}

TEST_F(WorldTest, RepeatingCallsKeepTheirRateUntilCancelledFromInside) {
    Probe* p = MakeProbe("p");
    tw.Frames(1);
    // Due at 1.0, 1.5 and 2.0 s. The waits stop at 0.98, 1.03 and 1.53 s, close around the due
    // times, so a call that came a few frames early or late would be noticed.
    p->InvokeRepeating<&Probe::Repeat>(1.0f, 0.5f);
    tw.Seconds(0.98f);
    EXPECT_EQ(p->repeats, 0);
    tw.Seconds(0.05f);
    EXPECT_EQ(p->repeats, 1);
    tw.Seconds(0.5f);
    EXPECT_EQ(p->repeats, 2);
    tw.Seconds(3);
    EXPECT_EQ(p->repeats, 3) << "cancelled by its own third call";
    EXPECT_FALSE(p->IsInvoking());
}

TEST_F(WorldTest, RepeatingCallsKeepTheirPhaseWhenTheRateIsNoMultipleOfTheFrame) {
    // Calls are due at first + k * rate from the moment they were asked for:
    // floor((elapsed - first) / rate) + 1 of them, however the frames fall.
    struct Case {
        float rate, first, fps;
        int frames, expected;
    };
    // For the first case, floor((10 - 0.11) / 0.11) + 1 = 90. A timer that restarted from the
    // frame it ran in would wait seven whole frames, 0.1167 s, between calls and reach only 85.
    const Case cases[] = {
        {0.11f, 0.11f, 60, 600, 90},  // 10 s
        {0.07f, 0.5f, 60, 420, 93},   // 7 s
        {0.25f, 0.1f, 60, 367, 25},   // 6.12 s
        {0.11f, 0.0f, 30, 90, 28},    // 3 s
        {0.13f, 0.02f, 30, 240, 62},  // 8 s
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "rate " << c.rate << " first " << c.first << " at " << c.fps << " fps");
        Probe* p = MakeProbe("p");
        tw.Frames(1, 1.0f / c.fps);
        p->InvokeRepeating<&Probe::Ping>(c.first, c.rate);
        tw.Frames(c.frames, 1.0f / c.fps);
        EXPECT_EQ(p->calls, c.expected);
        w().Destroy(p->gameObject());
        tw.Frames(1, 1.0f / c.fps);
    }
}

TEST_F(WorldTest, ARepeatingCallDueSeveralTimesInOneFrameRunsOnceAndKeepsItsPhase) {
    // A clamped huge frame or a fast time scale can hold several due times;
    // the call runs once in that frame and goes on at first + k * rate.
    struct Case {
        const char* what;
        float rate, first, scale;
        int before;         // steady frames at 60 fps
        float lump;         // one frame of this many seconds (0: none)
        int during, after;  // frames at `scale`, then at 1
        size_t expected;
    };
    // The first case adds up to 21: ten calls in the first second (0.04 to 0.94), one for the huge
    // frame holding 1.04, 1.14 and 1.24, and ten from 1.34 to 2.24 in the second after it.
    const Case cases[] = {
        // Due at 0.04 + 0.1 k; the clamped frame (1.0 .. 1.333) holds three.
        {"a huge frame", 0.1f, 0.04f, 1, 60, 5.0f, 0, 60, 21},
        // At 8x a frame spans 0.133 s, so every frame holds one or two.
        {"a fast time scale", 0.1f, 0.04f, 8, 60, 0, 30, 60, 10 + 30 + 10},
        // Faster than the frames: once per frame.
        {"a rate below the frame time", 0.01f, 0.0f, 1, 60, 0, 0, 0, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject& o = w().CreateObject("stamp");
        auto* s = o.AddComponent<Stamp>();
        tw.Frames(1);
        // Read as a double after the first frame and just before scheduling, because the due times
        // count from this moment and not from zero.
        const double start = w().time().time;
        s->InvokeRepeating<&Stamp::Mark>(c.first, c.rate);
        tw.Frames(c.before);
        if (c.lump > 0) tw.Frames(1, c.lump);
        w().SetTimeScale(c.scale);
        tw.Frames(c.during);
        w().SetTimeScale(1);
        tw.Frames(c.after);
        EXPECT_EQ(s->hits.size(), c.expected);
        for (size_t i = 0; i < s->hits.size(); ++i) {
            const Stamp::Hit& h = s->hits[i];
            if (i > 0) {
                EXPECT_GT(h.frame, s->hits[i - 1].frame) << "call " << i;
            }
            // The latest due time at or before this frame's end lies inside the frame.
            double k = std::floor((h.time - start - c.first) / c.rate + 1e-6);
            // For the huge frame ending at 1.333, floor((1.333 - 0.04) / 0.1) = 12 gives a due
            // time of 1.24, which lies after the frame's start at 1.0. The small term added before
            // the floor keeps a due time that falls right on a frame's end from being rounded down
            // to the one before.
            double due = start + c.first + k * c.rate;
            EXPECT_GT(due, h.time - h.frameDelta - 1e-6) << "call " << i << " at " << h.time;
        }
        w().Destroy(o);
        tw.Frames(1);
    }
}

TEST_F(WorldTest, RepeatingCallsWithoutAUsableRateNeverHoldUpTheFrame) {
    struct Case {
        double rate;
        int expected;  // calls in one second at 60 fps
    };
    // A rate that is zero, negative, infinite or not a number gives a single call. Adding 1e-30 to
    // an ordinary time leaves the double unchanged, so stepping through the due times one by one
    // would never leave the frame.
    const Case cases[] = {
        {0, 1},
        {-1, 1},
        {1e-30, 60},  // below the clock's resolution: once per frame
        {std::numeric_limits<double>::infinity(), 1},
        {std::nan(""), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rate " << c.rate);
        Probe* p = MakeProbe("p");
        tw.Frames(1);
        w().ScheduleCall(*p, eng::MethodKeyOf<&Probe::Ping>(), 0, c.rate);
        tw.Frames(60);
        EXPECT_EQ(p->calls, c.expected);
        w().Destroy(p->gameObject());
        tw.Frames(1);
    }
}

TEST_F(WorldTest, DelayedCallsOfADestroyedComponentNeverRun) {
    Probe* p = MakeProbe("p");
    eng::Ref<Probe> ref(p);
    p->Invoke<&Probe::Ping>(0.1f);
    w().Destroy(p->gameObject());
    tw.Seconds(0.5f);
    EXPECT_FALSE(ref);
    // The reference reading as absent is not enough: the queue entry must be gone too, or it would
    // stay pending for a component that no longer exists.
    EXPECT_EQ(w().pendingCallCount(), 0u);
}

TEST_F(WorldTest, UnknownOrBadCallsAreReportedNotRun) {
    testing_support::LogCapture log;
    Probe* p = MakeProbe("p");
    p->Invoke<&Probe::Unregistered>(0);
    EXPECT_EQ(w().pendingCallCount(), 0u);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("Probe::Unregistered"), std::string::npos) << log.lines[0];
    std::string error;
    // Text is converted to the parameter's type before the call. "abc" fails with an error and
    // Take does not run, so the 4 expected below comes from the second call alone.
    EXPECT_FALSE(w().CallMethod(*p, "Take", eng::CallArg{std::string("abc")}, &error));
    EXPECT_NE(error.find("not an integer"), std::string::npos) << error;
    EXPECT_TRUE(w().CallMethod(*p, "Take", eng::CallArg{std::string("4")}, &error));
    EXPECT_EQ(p->calls, 4);
}

TEST_F(WorldTest, RoutinesWaitOnScaledTimeAndEndWithTheirObject) {
    GameObject& o = w().CreateObject("w");
    auto* walker = o.AddComponent<Walker>();
    tw.Frames(1);
    walker->StartCoroutine(walker->Walk(0.5));
    w().SetTimeScale(0);
    tw.Seconds(3);
    EXPECT_EQ(walker->steps, 0) << "frozen while the time scale is 0";
    w().SetTimeScale(1);
    // The waits of 0.5 s end at 0.5 and 1.0 s, so two steps are done and the third is still
    // pending when the object goes inactive.
    tw.Seconds(1.05f);
    EXPECT_EQ(walker->steps, 2);
    o.SetActive(false);
    EXPECT_EQ(w().routineCount(), 0u);
    o.SetActive(true);
    tw.Seconds(2);
    EXPECT_EQ(walker->steps, 2) << "deactivation ended the routine for good";
    EXPECT_FALSE(walker->finished);
}

TEST_F(WorldTest, ARoutineThatDeactivatesItsOwnObjectStopsAtOnce) {
    GameObject& o = w().CreateObject("w");
    auto* walker = o.AddComponent<Walker>();
    tw.Frames(1);
    walker->StartCoroutine(walker->HideSelfAfterOneStep());
    tw.Frames(3);
    // One step before the object is hidden and one directly after it, since the body carries on up
    // to its next wait.
    EXPECT_EQ(walker->steps, 2) << "runs to its next wait, then never again";
    EXPECT_EQ(w().routineCount(), 0u);
}

TEST_F(WorldTest, RoutinesStopByIdAndWithTheirComponent) {
    GameObject& o = w().CreateObject("w");
    auto* walker = o.AddComponent<Walker>();
    tw.Frames(1);
    eng::RoutineId id = walker->StartCoroutine(walker->EveryFrame());
    EXPECT_EQ(walker->steps, 1) << "runs at once up to its first wait";
    tw.Frames(2);
    EXPECT_EQ(walker->steps, 3);
    walker->StopCoroutine(id);
    tw.Frames(2);
    EXPECT_EQ(walker->steps, 3);
    walker->StartCoroutine(walker->EveryFrame());
    w().Destroy(o);
    tw.Frames(2);
    EXPECT_EQ(w().routineCount(), 0u);
}

TEST_F(WorldTest, SceneLoadKeepsPersistentObjectsAndRebuilds) {
    int builds = 0;
    // The builder runs again on each load. Without the check for an existing keeper, the second
    // load would add another beside the one that survived the first.
    w().RegisterScene(0, "Main", [&](eng::World& world) {
        ++builds;
        world.CreateObject("scene-object");
        if (!world.Find("keeper")) {
            GameObject& k = world.CreateObject("keeper");
            world.DontDestroyOnLoad(k);
        }
    });
    w().LoadSceneNow(0);
    eng::ObjectRef sceneObj(w().Find("scene-object"));
    eng::ObjectRef keeper(w().Find("keeper"));
    EXPECT_EQ(w().activeSceneName(), "Main");
    EXPECT_EQ(w().activeSceneIndex(), 0);

    // LoadScene only asks for the load, unlike LoadSceneNow above, so code running in the current
    // frame can still use the scene's objects.
    w().LoadScene(0);
    EXPECT_TRUE(sceneObj) << "a load waits for the end of the frame";
    tw.Frames(1);
    EXPECT_EQ(builds, 2);
    EXPECT_FALSE(sceneObj);
    EXPECT_TRUE(keeper);
    EXPECT_NE(w().Find("scene-object"), nullptr);
}

TEST_F(WorldTest, LoadingAnUnknownSceneIsAnErrorAndChangesNothing) {
    testing_support::LogCapture log;
    GameObject& o = w().CreateObject("stay");
    eng::ObjectRef ref(o);
    w().LoadScene(7);
    tw.Frames(1);
    EXPECT_TRUE(ref);
    EXPECT_EQ(log.lines.size(), 1u);
}

TEST_F(WorldTest, MessagesReachTheNamedObjectNextFrame) {
    testing_support::LogCapture log;
    Probe* p = MakeProbe("bridge");
    w().PostMessage("bridge", "Take", "5");
    w().PostMessage<&Probe::Take>("bridge", "2");
    w().PostMessage("nobody", "Take", "5");
    EXPECT_EQ(p->calls, 0);
    tw.Frames(1);
    // Take sums its arguments, so 5 + 2 = 7 shows that both the form by text and the form by
    // member pointer arrived and that the payload text was converted.
    EXPECT_EQ(p->calls, 7);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("nobody"), std::string::npos);
}

TEST_F(WorldTest, MessageNamesFromOutsideAreCheckedAtTheDoor) {
    testing_support::LogCapture log;
    Probe* p = MakeProbe("bridge");
    // A misspelled method is refused when it is posted, with false and a log line, not when the
    // frame would deliver it. The member pointer form is checked in the same way, as being a real
    // method does not make it a registered one.
    EXPECT_FALSE(w().PostMessage("bridge", "Tkae", "5"));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("Tkae"), std::string::npos) << log.lines[0];
    w().PostMessage<&Probe::Unregistered>("bridge", "");
    EXPECT_EQ(log.lines.size(), 2u);
    tw.Frames(1);
    EXPECT_EQ(p->calls, 0);
}

// A phone host answers from threads of its own while the game steps.
TEST_F(WorldTest, HostMessagesFromOtherThreadsArriveWholeOnTheGameThread) {
    testing_support::LogCapture log;
    Probe* p = MakeProbe("bridge");
    constexpr int kThreads = 4, kEach = 2000;
    std::atomic<int> ready{0};
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t)
        senders.emplace_back([&] {
            // Senders and the test thread spin until all four threads have started, so that the
            // posts really overlap with each other and with the frames.
            ++ready;
            while (ready.load() < kThreads) {
            }
            for (int i = 0; i < kEach; ++i) tw.host.inbox().Post("bridge", "Take", "1");
        });
    while (ready.load() < kThreads) {
    }
    int frames = 0;
    // The limit on frames turns a lost message into a failed count instead of an endless loop. The
    // threads are joined before anything is checked.
    while (p->calls < kThreads * kEach && frames < 100000) {
        tw.Frames(1);
        ++frames;
    }
    for (auto& s : senders) s.join();
    // One more frame after the join would deliver any message that was duplicated or left over, so
    // the count has to be exactly 8000.
    tw.Frames(1);
    EXPECT_EQ(p->calls, kThreads * kEach);
    EXPECT_TRUE(log.lines.empty());
}

// A host whose threads send without pause: a bounded inbox keeps the first messages,
// drops the rest, and the world says so once while it overflows.
TEST_F(WorldTest, ABoundedInboxDropsWhatOverflowsAndSaysSoOnce) {
    testing_support::LogCapture log;
    Probe* p = MakeProbe("bridge");
    constexpr std::size_t kBound = 4096;
    tw.host.inbox().Limit(kBound);
    // Six threads post 2000 messages each, 12000 against a bound of 4096. All are joined before
    // the next frame drains the inbox, so exactly 4096 get through however the threads interleave.
    auto flood = [&] {
        std::vector<std::thread> senders;
        for (int t = 0; t < 6; ++t)
            senders.emplace_back([&] {
                for (int i = 0; i < 2000; ++i) tw.host.inbox().Post("bridge", "Take", "1");
            });
        for (auto& s : senders) s.join();
    };
    auto saidFull = [&] {
        return std::count_if(log.lines.begin(), log.lines.end(), [](const std::string& l) {
            return l.find("the inbox was full") != std::string::npos;
        });
    };
    flood();
    tw.Frames(1);
    EXPECT_EQ(p->calls, static_cast<int>(kBound));
    flood();
    tw.Frames(1);
    EXPECT_EQ(p->calls, static_cast<int>(2 * kBound));
    // Both frames so far found the inbox overflowed, with no quiet frame between them, so they
    // count as one overflow. The plain frame that follows ends it, which is why the third flood is
    // reported again.
    EXPECT_EQ(saidFull(), 1) << "said once while it overflows";
    tw.Frames(1);
    EXPECT_TRUE(tw.host.inbox().Post("bridge", "Take", "1"));
    tw.Frames(1);
    EXPECT_EQ(p->calls, static_cast<int>(2 * kBound + 1));
    flood();
    tw.Frames(1);
    EXPECT_EQ(saidFull(), 2) << "and again when it overflows anew";
}

TEST_F(WorldTest, UnknownHostMessageNamesAreErrorLinesOnTheGameThread) {
    testing_support::LogCapture log;
    Probe* p = MakeProbe("bridge");
    // Joined at once, so the post is over when the log is checked. The sending thread must not
    // write the error itself; it appears when the game thread's next frame takes the message.
    std::thread([&] { tw.host.inbox().Post("bridge", "Tkae", "5"); }).join();
    EXPECT_TRUE(log.lines.empty());
    tw.Frames(1);
    EXPECT_EQ(p->calls, 0);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("Tkae"), std::string::npos) << log.lines[0];
}

// Only what is registered as the host's may be called by a host message:
// any other operation, even a registered one, is an error line and not run.
TEST_F(WorldTest, HostMessagesReachOnlyTheHostsOperations) {
    testing_support::LogCapture log;
    Probe* p = MakeProbe("bridge");
    // Ping is registered but not for the host, so the message is dropped with an error line. The
    // one after it is still delivered, which leaves calls at 3.
    tw.host.inbox().Post("bridge", "Ping", "");
    tw.host.inbox().Post("bridge", "Take", "3");
    tw.Frames(1);
    EXPECT_EQ(p->calls, 3) << "Ping is not the host's to call";
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("Ping"), std::string::npos) << log.lines[0];
    // The game's own messages by name still reach every registered operation.
    w().PostMessage("bridge", "Ping", "");
    tw.Frames(1);
    EXPECT_EQ(p->calls, 4);
}

// Every live, enabled component hears of focus changes.
TEST_F(WorldTest, FocusChangesReachEveryLiveEnabledComponent) {
    MakeProbe("a");
    // The two other probes cover both ways of being off: an inactive object and a disabled
    // component. Their OnDisable lines are cleared before the focus changes.
    MakeProbe("hidden")->gameObject().SetActive(false);
    MakeProbe("off")->SetEnabled(false);
    g_events.clear();
    w().SetApplicationFocus(false);
    EXPECT_EQ(g_events, (std::vector<std::string>{"a:Blur"}));
    EXPECT_FALSE(w().applicationFocused());
    g_events.clear();
    w().SetApplicationFocus(true);
    EXPECT_EQ(g_events, (std::vector<std::string>{"a:Focus"}));
}

TEST_F(WorldTest, HugeFrameTimesAreClamped) {
    tw.Frames(1, 5.0f);
    // Scaled time advances by at most a third of a second in one frame, so a long stall cannot
    // make the game jump ahead. Unscaled time still takes the full five seconds.
    EXPECT_NEAR(w().time().time, 1.0 / 3.0, 1e-6);
    EXPECT_NEAR(w().time().unscaledTime, 5.0, 1e-6);
}

TEST_F(WorldTest, SteadyFramesAllocateNothing) {
    for (int i = 0; i < 200; ++i) {
        GameObject& o = w().CreateObject("o" + std::to_string(i));
        o.AddComponent<Early>();
        o.AddComponent<Quiet>();
    }
    Probe* p = MakeProbe("t");  // short enough that its own event strings do not allocate
    p->InvokeRepeating<&Probe::Ping>(0.0f, 0.1f);
    GameObject& wo = w().CreateObject("walker");
    auto* walker = wo.AddComponent<Walker>();
    tw.Frames(3);
    // Started before the warm-up frames, so that the allocation of the coroutine's frame and any
    // growth of the world's lists fall outside the measured part.
    walker->StartCoroutine(walker->EveryFrame());
    tw.Frames(30);
    g_events.clear();
    // The measured frames append about 60 * 202 lines, 200 early ones and two from the probe in
    // each, so the reserved room keeps the list itself from allocating.
    g_events.reserve(100000);
    testing_support::AllocationScope scope;
    tw.Frames(60);
    EXPECT_EQ(scope.count(), 0u);
    EXPECT_GT(p->calls, 5);
}

}  // namespace
