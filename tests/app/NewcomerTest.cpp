// Scripted newcomers: lanes-sim lines that do what each tutorial hint asks,
// some time after it shows, as a new player would. Whoever obeys within
// 0.2 to 1.2 s gets past every lesson and learns all three moves in her
// first run; whoever does not dies at that lesson and meets the missing
// ones again in her next run.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "game/core/ContactKinds.h"
#include "game/core/RunState.h"
#include "game/runner/PlayerScript.h"
#include "game/ui/TutorialManager.h"
#include "tests/app/SimFixture.h"

namespace {

using nlohmann::json;
using simtest::Sim;

struct HintMove {
    const char* text;  // what the hint says
    const char* line;  // what obeying it is
    ContactKind obstacle;
};
constexpr HintMove kHints[] = {
    {"SWIPE UP", "swipe up", ContactKind::SmallBarigade},
    {"SWIPE DOWN", "swipe down", ContactKind::LargeBarigade},
    {"SWIPE ACROSS", "swipe left", ContactKind::Train},
};

// The hint now shown, if any.
const HintMove* Shown() {
    const TutorialManager* tm = TutorialManager::Instance.get();
    if (!tm) return nullptr;
    const eng::GameObject* cards[] = {tm->upArrow.get() ? &tm->upArrow->gameObject() : nullptr,
                                      tm->DownArrow.get() ? &tm->DownArrow->gameObject() : nullptr,
                                      tm->LeftRight.get()};
    for (size_t i = 0; i < 3; ++i)
        if (cards[i] && cards[i]->activeInHierarchy()) return &kHints[i];
    return nullptr;
}

// Seconds until she meets the nearest obstacle of that kind ahead in her lane.
float SecondsTo(ContactKind kind) {
    const PlayerScript* runner = PlayerScript::instance();
    eng::World* w = eng::World::Current();
    if (!runner || !w) return 0;
    const eng::Vec3 at = runner->transform().position();
    float nearest = 1e9f;
    w->ForEachObject([&](eng::GameObject& o) {
        if (o.tag != TagOf(kind) || !o.activeInHierarchy()) return;
        const eng::Vec3 p = o.transform().position();
        const auto* box = o.GetComponent<eng::BoxCollider>();
        const float face = p.z + (box ? box->center.z - box->size.z / 2 : 0);
        if (std::fabs(p.x - at.x) < 4 && face > at.z) nearest = std::min(nearest, face - at.z);
    });
    return (nearest - runner->controller->radius) / runner->speed;
}

struct Newcomer {
    std::vector<std::string> hintsSeen;
    std::vector<float> warnings;  // seconds from each hint to its obstacle
    bool died = false;
};

// Plays one run from the menu: obeys each hint `delay` seconds after it
// shows (or never, when negative), until the tutorial is done, she dies or
// `seconds` have passed.
Newcomer Play(Sim& sim, float delay, float seconds = 20) {
    Newcomer n;
    sim.Run("frames 2\npress PlayButton");
    const HintMove* last = nullptr;
    for (int f = 0; f < static_cast<int>(seconds * 60); ++f) {
        sim.Run("frames 1");
        if (Game::gameState == Game::GameState::GameOver) {
            n.died = true;
            break;
        }
        const HintMove* now = Shown();
        if (now && now != last) {
            n.hintsSeen.push_back(now->text);
            n.warnings.push_back(SecondsTo(now->obstacle));
            if (delay >= 0)
                sim.Run("wait " + std::to_string(delay) + "\n" + std::string(now->line));
        }
        last = now;
        const TutorialManager* tm = TutorialManager::Instance.get();
        if (!n.hintsSeen.empty() && tm && !tm->isTutorialPlay) break;
    }
    return n;
}

TEST(Newcomer, ObeyingEachHintSoonAfterItShowsTeachesAllThreeMoves) {
    for (int seed = 1; seed <= 5; ++seed)
        for (float delay : {0.2f, 0.6f, 1.2f}) {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", obeying after " +
                         std::to_string(delay) + " s");
            SimOptions o;
            o.seed = static_cast<uint64_t>(seed);
            Sim sim(o);
            const Newcomer n = Play(sim, delay);
            EXPECT_FALSE(n.died);
            EXPECT_EQ(n.hintsSeen,
                      (std::vector<std::string>{"SWIPE UP", "SWIPE DOWN", "SWIPE ACROSS"}));
            for (float s : n.warnings) EXPECT_GE(s, 2.0f) << "a hint too late";
            const json d = sim.Dump();
            EXPECT_EQ(d["prefs"]["Tutorial"], 1) << "done";
            EXPECT_EQ(d["runState"], "Playing");
        }
}

TEST(Newcomer, ADeathTeachesTheMissingLessonsInTheNextRun) {
    Sim sim;
    // She learns to jump, then does nothing at the roll.
    std::vector<std::string> seen;
    sim.Run("frames 2\npress PlayButton");
    const HintMove* last = nullptr;
    bool died = false;
    for (int f = 0; f < 20 * 60 && !died; ++f) {
        sim.Run("frames 1");
        died = Game::gameState == Game::GameState::GameOver;
        const HintMove* now = Shown();
        if (now && now != last) {
            seen.push_back(now->text);
            if (now == &kHints[0]) sim.Run("wait 0.5\nswipe up");
        }
        last = now;
    }
    ASSERT_TRUE(died);
    EXPECT_EQ(seen, (std::vector<std::string>{"SWIPE UP", "SWIPE DOWN"}));
    json d = sim.Dump("wait 2");
    EXPECT_EQ(d["prefs"]["Tutorial"], 0) << "a death does not end the tutorial";

    // Home, and a new run: the roll and the lane change, not the jump.
    sim.Run("call GameOverPannel.HomeCallBack\nframes 3");
    Newcomer next = Play(sim, 0.6f);
    EXPECT_FALSE(next.died);
    EXPECT_EQ(next.hintsSeen, (std::vector<std::string>{"SWIPE DOWN", "SWIPE ACROSS"}));
    EXPECT_EQ(sim.Dump()["prefs"]["Tutorial"], 1);

    // Learnt for good: the game started anew shows no hint.
    sim.Run("relaunch\nframes 2");
    Newcomer later = Play(sim, 0.6f, 8);
    EXPECT_TRUE(later.hintsSeen.empty());
}

TEST(Newcomer, OneWhoNeverObeysDiesAtTheFirstLessonAndMeetsItAgain) {
    Sim sim;
    Newcomer first = Play(sim, -1);
    EXPECT_TRUE(first.died);
    EXPECT_EQ(first.hintsSeen, std::vector<std::string>{"SWIPE UP"});
    sim.Run("wait 3\ncall GameOverPannel.ReStart\nframes 3");
    // A restart starts the next run at once.
    Newcomer next;
    const HintMove* last = nullptr;
    for (int f = 0; f < 6 * 60 && !next.died; ++f) {
        sim.Run("frames 1");
        const HintMove* now = Shown();
        if (now && now != last) next.hintsSeen.push_back(now->text);
        last = now;
        next.died = Game::gameState == Game::GameState::GameOver;
    }
    EXPECT_EQ(next.hintsSeen, std::vector<std::string>{"SWIPE UP"});
    EXPECT_EQ(sim.Dump()["prefs"]["Tutorial"], 0);
}

}  // namespace
