/*
 * Checks that a world's list of one component type holds the components that are switched on in
 * the live scene, in the order a walk of the object tree gives. The first test applies a chain of
 * edits to a single tree and after each compares the list with a fresh walk, then the walk with
 * names written out by hand. The other two follow one component through being switched off and on
 * and destroyed, and check that a template stays out while its instance goes in. The edits of the
 * first test build on each other, so its steps cannot be reordered or dropped alone.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/SceneList.h"
#include "engine/core/World.h"
#include "engine/render/RenderData.h"
#include "engine/ui/Widgets.h"
#include "tests/support/TestWorld.h"

using eng::GameObject;
using eng::MeshRenderer;
using eng::SceneList;
using testing_support::TestWorld;

namespace {

class SceneListTest : public ::testing::Test {
  protected:
    TestWorld tw;
    // Bound from tw.world, so tw has to be declared above it: members are initialised in
    // declaration order.
    eng::World& w = *tw.world;

    GameObject& Drawn(const std::string& name, GameObject* parent = nullptr) {
        GameObject& o = w.CreateObject(name, parent);
        o.AddComponent<MeshRenderer>();
        return o;
    }
    // Steps look objects up by name when they run, as some are created by earlier steps. After the
    // clone step two objects are called a1, and the last step's expected names need the original
    // one here.
    GameObject& Get(const std::string& name) {
        GameObject* o = w.Find(name);
        if (!o) {
            // Inactive objects are not found by name; look through the tree.
            w.ForEachObject([&](GameObject& g) {
                // The walk goes on after a match, so the test on o keeps the first object of that
                // name rather than the last.
                if (!o && g.name == name) o = &g;
            });
        }
        EXPECT_NE(o, nullptr) << name;
        return *o;
    }
    // The renderers the list holds, by object name, in its order.
    std::vector<std::string> Listed() {
        std::vector<std::string> out;
        for (eng::Component* c : SceneList::Of<MeshRenderer>(w).Ordered())
            out.push_back(c->gameObject().name);
        return out;
    }
    // What a walk of the whole scene finds: the order the list must keep.
    std::vector<std::string> Walked() {
        std::vector<std::string> out;
        w.ForEachObject([&](GameObject& o) {
            // Ends the visit to this object only, not the walk.
            if (!o.activeInHierarchy()) return;
            // Types are compared by address, so only a component whose own type is MeshRenderer
            // counts. An object with two enabled renderers gives its name twice.
            for (const auto& c : o.components())
                if (&c->GetType() == &MeshRenderer::StaticType() && c->enabled())
                    out.push_back(o.name);
        });
        return out;
    }
};

TEST_F(SceneListTest, RenderersStayInSceneOrderThroughEveryChange) {
    // a {a1, a2 {a21}}, b, c
    GameObject& a = Drawn("a");
    Drawn("a1", &a);
    GameObject& a2 = Drawn("a2", &a);
    Drawn("a21", &a2);
    Drawn("b");
    Drawn("c");
    // The list is read here before any edit, so the steps below act on a list that has already
    // been put in order once.
    ASSERT_EQ(Listed(), (std::vector<std::string>{"a", "a1", "a2", "a21", "b", "c"}));

    struct Step {
        const char* what;
        std::function<void()> act;
        std::vector<std::string> expected;
    };
    // The tree carries over from step to step. When a2 goes under c, the roots are a, b, c and a2
    // brings a21 along, giving c, a2, a21 at the end. Later c1 becomes c's last child, so it is
    // listed after a21 but before the root a0.
    const std::vector<Step> steps = {
        {"a renderer switched off is not listed",
         [&] { Get("a2").GetComponent<MeshRenderer>()->SetEnabled(false); },
         {"a", "a1", "a21", "b", "c"}},
        {"switched on again it comes back in its place",
         [&] { Get("a2").GetComponent<MeshRenderer>()->SetEnabled(true); },
         {"a", "a1", "a2", "a21", "b", "c"}},
        {"a deactivated subtree leaves",
         [&] { Get("a2").SetActive(false); },
         {"a", "a1", "b", "c"}},
        {"and comes back whole, in place",
         [&] { Get("a2").SetActive(true); },
         {"a", "a1", "a2", "a21", "b", "c"}},
        {"a re-parented object moves with its subtree",
         [&] { Get("a2").transform().SetParent(&Get("c").transform()); },
         {"a", "a1", "b", "c", "a2", "a21"}},
        {"a child moved last goes after its sibling",
         [&] {
             // With a2 now under c, a's children are a1 and then the new a0. Sending a1 to the end
             // turns that into a0, a1.
             Drawn("a0", &Get("a"));
             Get("a1").transform().SetAsLastSibling();
         },
         {"a", "a0", "a1", "b", "c", "a2", "a21"}},
        {"an object taken to the root goes last",
         [&] { Get("a0").transform().SetParent(nullptr); },
         {"a", "a1", "b", "c", "a2", "a21", "a0"}},
        {"a destroyed object leaves, the rest keep their order",
         [&] {
             w.Destroy(Get("b"));
             // Carries out the destruction at once, since no frame runs between the step and the
             // comparison.
             w.FlushPendingDestroys();
         },
         {"a", "a1", "c", "a2", "a21", "a0"}},
        {"a new child joins in its place while the list is sorted",
         [&] { Drawn("c1", &Get("c")); },
         {"a", "a1", "c", "a2", "a21", "c1", "a0"}},
        {"a clone of a tree joins after everything",
         [&] { w.Instantiate(Get("a")); },
         {"a", "a1", "c", "a2", "a21", "c1", "a0", "a(Clone)", "a1"}},
        {"a second renderer on one object is listed after the first",
         [&] {
             // x gets a camera before its renderer, so the renderer is not its first component.
             // The camera must not add an entry: x appears once, right after its parent a1.
             GameObject& x = w.CreateObject("x", &Get("a1"));
             x.AddComponent<eng::Camera>();
             x.AddComponent<MeshRenderer>();
             // Added last of all, yet it has to be listed second, next to a's first renderer and
             // ahead of a1.
             Get("a").AddComponent<MeshRenderer>();
         },
         {"a", "a", "a1", "x", "c", "a2", "a21", "c1", "a0", "a(Clone)", "a1"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        const std::vector<std::string> walked = Walked();
        // The clone's name depends on Instantiate; compare with the walk first.
        EXPECT_EQ(Listed(), walked);
        // The names are compared by index, so the sizes must agree first. If they differ, the else
        // branch reports the two counts.
        if (!s.expected.empty() && walked.size() == s.expected.size()) {
            std::vector<std::string> expected = s.expected;
            // Takes whatever name the walk has at this position, so the clone's place is tested
            // but its name is not.
            for (size_t i = 0; i < expected.size(); ++i)
                if (expected[i] == "a(Clone)") expected[i] = walked[i];
            EXPECT_EQ(walked, expected);
        } else {
            EXPECT_EQ(walked.size(), s.expected.size());
        }
    }
}

TEST_F(SceneListTest, EachDrawnOrHeardKindIsListedOnlyWhileLive) {
    struct Kind {
        const char* name;
        std::function<eng::Component*(GameObject&)> add;
        // The list to look in, which need not be that of the added type: an effect is looked up in
        // the emitters' list.
        const eng::TypeInfo& list;
    };
    const std::vector<Kind> kinds = {
        {"renderer", [](GameObject& o) { return o.AddComponent<MeshRenderer>(); },
         MeshRenderer::StaticType()},
        {"emitter", [](GameObject& o) { return o.AddComponent<eng::ParticleEmitter>(); },
         eng::ParticleEmitter::StaticType()},
        // Effects spawn among the emitters, in one scene order.
        {"effect", [](GameObject& o) { return o.AddComponent<eng::ParticleEffect>(); },
         eng::ParticleEmitter::StaticType()},
        {"sound source", [](GameObject& o) { return o.AddComponent<eng::AudioSource>(); },
         eng::AudioSource::StaticType()},
        {"canvas", [](GameObject& o) { return o.AddComponent<eng::Canvas>(); },
         eng::Canvas::StaticType()},
    };
    // Each round destroys what it made, so the emitters' list is empty again before the effect's
    // round uses it.
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        GameObject& parent = w.CreateObject("parent");
        // The component sits on a child so that switching the parent off tests activity passed
        // down the tree, with the component and its own object left on.
        GameObject& o = w.CreateObject(k.name, &parent);
        eng::Component* c = k.add(o);
        SceneList& list = SceneList::Of(w, k.list);
        EXPECT_TRUE(list.Contains(*c));
        c->SetEnabled(false);
        EXPECT_FALSE(list.Contains(*c));
        c->SetEnabled(true);
        parent.SetActive(false);
        EXPECT_FALSE(list.Contains(*c));
        parent.SetActive(true);
        EXPECT_TRUE(list.Contains(*c));
        w.Destroy(parent);
        w.FlushPendingDestroys();
        // The component is gone by now, so the test asks whether the list is empty instead of
        // passing c to Contains.
        EXPECT_TRUE(list.empty());
    }
}

TEST_F(SceneListTest, TemplatesAreNeverListed) {
    GameObject& t = w.CreateTemplate("t");
    t.AddComponent<MeshRenderer>();
    EXPECT_TRUE(SceneList::Of<MeshRenderer>(w).empty());
    w.Instantiate(t);
    // Exactly one: the instance's renderer is listed and the template's still is not.
    EXPECT_EQ(SceneList::Of<MeshRenderer>(w).size(), 1u);
}

}  // namespace
