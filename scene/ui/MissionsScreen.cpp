/*
 * Builds the missions screen as a template: a panel with one row for each entry of a fixed table,
 * and a back button. The table index ties everything together, serving as the row's number, the
 * Mission's id, the argument of its claim click and its place in the MissionsPanel's list.
 * Reordering the table therefore changes which id shows which goal and reward.
 */
#include "scene/ui/MissionsScreen.h"

#include <string>

#include "game/core/ScreenState.h"
#include "game/progression/MissionsPanel.h"
#include "scene/ui/UiBuilder.h"

namespace scene::ui {

namespace {
// The goal is just the wording shown; nothing here checks it. If totalMission outgrows the list,
// the extra entries still compile, with a null goal and a reward of 0.
struct MissionRow {
    const char* goal;
    int reward;
};
// By mission number.
constexpr MissionRow kMissions[MissionsPanel::totalMission] = {
    {"Collect 500 coins in one run", 250},
    {"Score 1000 in one run", 250},
    {"Pick up 3 magnets", 300},
    {"Collect 1000 coins in one run", 500},
    {"Score 3000 in one run", 500},
    {"Buy 5 unicorn rides", 750},
    {"Pick up 3 double coins", 300},
    {"Finish 5 runs", 400},
    {"Complete a daily word", 1000},
    {"Score 30000 in one run", 2000},
};
}  // namespace

BaseMenu* MissionsScreen(eng::World& w) {
    using eng::GameObject;
    // BuildScreens looks the template up by this same name and builds it when none is found, so
    // the two must match.
    GameObject& root = ScreenTemplate(w, "MissionsPanel");
    auto* s = root.AddComponent<MissionsPanel>();
    s->state = ScreenState::MissionsPanel;
    Paint(Fill(w, root, "Shade"), kShade);
    // Ten rows a thumb can claim from, each 72 units tall, one under another.
    GameObject& p = Rect(w, root, "Panel", {0.5f, 0.5f}, {0, 0}, {500, 880});
    Paint(p, {kPanel.r, kPanel.g, kPanel.b, 1}, 28);
    GameObject& head = Rect(w, p, "Title", {0.5f, 1}, {0, -34}, {440, 56});
    Label(w, head, "Text", "MISSIONS", 42, kGold).bold = true;

    // On a short, wide window the rows stand in two columns of five.
    auto* fit = root.AddComponent<eng::ShortLayout>();
    fit->Add(*p.GetComponent<eng::RectTransform>(), {0, 0}, {1000, 560});
    for (int i = 0; i < MissionsPanel::totalMission; ++i) {
        // Rows are 73 apart, leaving a gap of 1. The last of ten is centred at -757 and ends at
        // -793, just above the back button, whose top is at -798 in the 880 tall panel.
        const float y = -100.0f - 73.0f * static_cast<float>(i);
        GameObject& row =
            Rect(w, p, ("Mission" + std::to_string(i)).c_str(), {0.5f, 1}, {0, y}, {464, 72});
        Paint(row, kShade, 14);
        // The first half goes left and the rest right, so mission 7 of ten lands in the right
        // column, third row, at -246. The count must be even: with 11, mission 10 would wrap round
        // onto mission 5.
        const int half = MissionsPanel::totalMission / 2;
        fit->Add(*row.GetComponent<eng::RectTransform>(),
                 {i < half ? -248.0f : 248.0f, -100.0f - 73.0f * static_cast<float>(i % half)},
                 {464, 72});
        auto* m = row.AddComponent<Mission>();
        m->id = i;
        // The same table entry feeds the payout field and the amount printed below, which keeps
        // them equal.
        m->coinsOnCompletion = kMissions[i].reward;
        GameObject& goal = Rect(w, row, "Goal", {0, 0.5f}, {130, 12}, {240, 30});
        eng::Text& gt = Label(w, goal, "Text", kMissions[i].goal, 18, kWhite);
        gt.alignment = eng::TextAnchor::MiddleLeft;
        GameObject& reward = Rect(w, row, "Reward", {0, 0.5f}, {130, -16}, {240, 26});
        Paint(Rect(w, reward, "Coin", {0, 0.5f}, {9, 0}, {18, 18}), kGold, 9);
        GameObject& amount = Rect(w, reward, "Amount", {0, 0.5f}, {80, 0}, {120, 26});
        eng::Text& at = Label(w, amount, "Text", std::to_string(kMissions[i].reward), 18, kGold);
        at.alignment = eng::TextAnchor::MiddleLeft;
        at.bold = true;
        eng::Button& claim =
            MakeButton(w, row, "ClaimButton", "CLAIM", {1, 0.5f}, {-66, 0}, {116, 72}, kGreen);
        claim.Bind<&Mission::MissionClick>(m, i);
        claim.gameObject().name = "Claim" + std::to_string(i);
        m->coinsBtn = claim.gameObject();
        // The tick has the claim button's exact place and size, so one can stand in for the other;
        // it starts hidden.
        GameObject& tick = Rect(w, row, "Tick", {1, 0.5f}, {-66, 0}, {116, 72});
        Paint(tick, {0.16f, 0.42f, 0.22f, 1}, 22);
        Label(w, tick, "Text", "DONE", 20, kWhite).bold = true;
        tick.SetActive(false);
        m->tick = tick;
        s->mission.emplace_back(m);
    }
    MakeButton<&MissionsPanel::HomeBtnCallBack>(w, p, "BackButton", "BACK", {0.5f, 0}, {0, 44},
                                                {220, 76}, kOrange, s);
    return s;
}

}  // namespace scene::ui
