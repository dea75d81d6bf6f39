/*
 * Judges one step of the game from the JSON dumps before and after it, and says which lines a
 * player or a host could have sent. DumpView answers questions about a single dump, OwnerOf,
 * Purchases and Pays sort its buttons, and Invariants holds what a dump alone does not show:
 * focus, open reward requests, an accepted advert's freeze and whether a ride was seen. Plausible
 * goes first for a line and updates focus; Check then updates the rest and runs the separate
 * checks, which read that state. The order of the updates inside Check matters, as several of them
 * undo one another.
 */
#include "app/Invariants.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace explore {

namespace {

// The lookups return references, so a missing key needs something that lives on to refer to.
const Json kEmptyArray = Json::array();
const Json kEmptyObject = Json::object();

const Json& ArrayAt(const Json& d, const char* key) {
    auto it = d.find(key);
    return it != d.end() && it->is_array() ? *it : kEmptyArray;
}

const Json& ObjectAt(const Json& d, const char* key) {
    auto it = d.find(key);
    return it != d.end() && it->is_object() ? *it : kEmptyObject;
}

// A missing key or a value of another type counts as false, so a partial dump does not throw here.
bool True(const Json& d, const char* key) {
    auto it = d.find(key);
    return it != d.end() && it->is_boolean() && it->get<bool>();
}

std::string Str(const Json& d, const char* key) {
    auto it = d.find(key);
    return it != d.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The line's first word and the rest.
std::string_view Command(std::string_view line, std::string_view* rest = nullptr) {
    const size_t sp = line.find(' ');
    if (rest) *rest = sp == std::string_view::npos ? std::string_view{} : line.substr(sp + 1);
    return line.substr(0, sp);
}

// The handler's component type: "HudController" of "HudController.PauseCallBack".
std::string_view TypeOf(std::string_view handler) {
    return handler.substr(0, handler.find('.'));
}

bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

// The button a `press NAME` line taps: the shown one of that name that a tap
// reaches, else the first shown (as the driver picks it).
const Json* PressedBy(const DumpView& before, std::string_view line) {
    std::string_view name;
    if (Command(line, &name) != "press") return nullptr;
    const Json* pick = nullptr;
    for (const Json& b : ArrayAt(before.json(), "buttons")) {
        if (Str(b, "name") != name || !True(b, "shown")) continue;
        if (True(b, "reachable")) return &b;
        if (!pick) pick = &b;
    }
    return pick;
}

bool IsPressable(const Json& b) {
    return True(b, "shown") && True(b, "interactable") && True(b, "reachable");
}

// The button's centre; false without a place on the screen.
bool Centre(const Json& b, double& x, double& y) {
    auto it = b.find("rect");
    // The rect is read as left, top, width and height: [100, 200, 80, 40] has its centre at (140,
    // 220). x and y are left unset when this returns false.
    if (it == b.end() || !it->is_array() || it->size() != 4) return false;
    const Json& r = *it;
    x = r[0].get<double>() + r[2].get<double>() / 2;
    y = r[1].get<double>() + r[3].get<double>() / 2;
    return true;
}

// A line that runs frames: the game answers a host message, for one, only
// in its next frame.
bool RunsFrames(std::string_view line) {
    std::string_view rest;
    const std::string_view cmd = Command(line, &rest);
    // "frames 0" runs nothing. Lines such as host, focus and spawn fall through to false, so their
    // effects are expected on a later step.
    if (cmd == "frames" || cmd == "wait") return !rest.empty() && rest != "0";
    return cmd == "key" || cmd == "swipe" || cmd == "drag" || cmd == "tap" || cmd == "doubletap" ||
           cmd == "press";
}

// A line that reloads the game's scene or starts the game anew.
bool Reloads(const DumpView& before, std::string_view line) {
    if (line == "relaunch") return true;
    const Json* b = PressedBy(before, line);
    // A press that does not reach its button loads nothing, so it must not reset what Check
    // remembers about the scene.
    if (!b || !IsPressable(*b)) return false;
    const std::string handler = Str(*b, "handler");
    return handler == "HudController.ReStart" || handler == "HudController.HomeCallBack" ||
           handler == "GameOverPannel.ReStart" || handler == "GameOverPannel.HomeCallBack";
}

bool AnyRider(const Json& d) {
    for (const Json& g : ArrayAt(ObjectAt(d, "models"), "unicornGirls"))
        if (g.is_boolean() && g.get<bool>()) return true;
    return false;
}

// The runner, the flight model or a rider each count, since a ride or a flight can stand in for
// the runner's own model.
bool RunnerShown(const Json& d) {
    const Json& models = ObjectAt(d, "models");
    return True(models, "playerFBX") || True(models, "jetPackObject") || AnyRider(d);
}

std::string Clip(const Json& d) {
    auto it = d.find("runner");
    return it != d.end() && it->is_object() ? Str(*it, "clip") : std::string();
}

bool Rolling(const Json& d) {
    auto it = d.find("runner");
    return it != d.end() && it->is_object() && True(*it, "rolling");
}

Violation Broken(std::string rule, std::string detail) {
    return {std::move(rule), std::move(detail)};
}

}  // namespace

// ------------------------------------------------------------------ view

std::string DumpView::Top() const {
    const Json& stack = ArrayAt(d_, "stack");
    return stack.empty() || !stack.back().is_string() ? std::string()
                                                      : stack.back().get<std::string>();
}

bool DumpView::OnStack(const std::string& state) const {
    for (const Json& s : ArrayAt(d_, "stack"))
        if (s == state) return true;
    return false;
}

bool DumpView::ScreenShown(const std::string& state) const {
    for (const Json& s : ArrayAt(d_, "screens"))
        if (s == state) return true;
    return false;
}

std::string DumpView::RunState() const {
    return Str(d_, "runState");
}

double DumpView::TimeScale() const {
    auto it = d_.find("timeScale");
    // Without a value time counts as running at normal speed.
    return it != d_.end() && it->is_number() ? it->get<double>() : 1.0;
}

long long DumpView::Coins() const {
    auto prefs = d_.find("prefs");
    if (prefs == d_.end() || !prefs->is_object()) return 0;
    auto it = prefs->find("coins");
    return it != prefs->end() && it->is_number_integer() ? it->get<long long>() : 0;
}

// A paused run is still a run here: the answer depends on the stack and the run state, not on the
// time scale or on what lies over it. CheckTime needs this to look at pauses.
bool DumpView::InRun() const {
    return Top() == "HUDController" && RunState() == "Playing";
}

// Finds a listed button whether or not it is shown. An empty handler matches every handler.
const Json* DumpView::Button(const std::string& name, const std::string& handler) const {
    for (const Json& b : ArrayAt(d_, "buttons"))
        if (Str(b, "name") == name && (handler.empty() || Str(b, "handler") == handler)) return &b;
    return nullptr;
}

// Does not build on Button, which stops at the first match: several buttons can share a name, and
// the first may be hidden while another is shown.
bool DumpView::ButtonShown(const std::string& name, const std::string& handler) const {
    for (const Json& b : ArrayAt(d_, "buttons"))
        if (Str(b, "name") == name && (handler.empty() || Str(b, "handler") == handler) &&
            True(b, "shown"))
            return true;
    return false;
}

std::vector<const Json*> DumpView::Pressable() const {
    std::vector<const Json*> out;
    for (const Json& b : ArrayAt(d_, "buttons"))
        if (IsPressable(b)) out.push_back(&b);
    return out;
}

// Where buttons overlap, the last one listed wins. The left and top edges belong to a button and
// the right and bottom ones do not, so two that touch never both claim their border.
const Json* DumpView::PressableAt(double x, double y) const {
    const Json* hit = nullptr;
    for (const Json* b : Pressable()) {
        const Json& r = (*b)["rect"];
        if (!r.is_array() || r.size() != 4) continue;
        const double bx = r[0].get<double>(), by = r[1].get<double>();
        if (x >= bx && y >= by && x < bx + r[2].get<double>() && y < by + r[3].get<double>())
            hit = b;
    }
    return hit;
}

bool DumpView::PausePanelUp() const {
    return ButtonShown("ResumeButton", "HudController.ResumeCallBack");
}

bool DumpView::RidePopupUp() const {
    // Goes by the handler's type, so one shown button of the popup is enough, whatever its name.
    for (const Json& b : ArrayAt(d_, "buttons"))
        if (TypeOf(Str(b, "handler")) == "DoubleTapPowerController" && True(b, "shown"))
            return true;
    return false;
}

// Uses Button and not ButtonShown: the board is taken to be in when the pause button is missing
// from the list, not when it is merely hidden.
bool DumpView::PauseBoardIn() const {
    // The board hides the HUD's pause button and ride badge while it is in.
    return Top() == "HUDController" && !Button("PauseButton", "HudController.PauseCallBack");
}

bool DumpView::ResumeCounting() const {
    for (const Json& t : ArrayAt(d_, "texts"))
        if (Str(t, "name") == "ResumeCount" && !Str(t, "text").empty()) return true;
    return false;
}

bool DumpView::AdvertDialogUp() const {
    for (const char* h : {"AdEmpty.Btn_Yes", "AdEmpty.Btn_YesLoop"})
        for (const Json& b : ArrayAt(d_, "buttons"))
            if (Str(b, "handler") == h && True(b, "shown")) return true;
    return false;
}

bool DumpView::WatchAdUp() const {
    // The empty handler matches any "YesButton", including those that have a handler.
    return ButtonShown("YesButton", "");
}

bool DumpView::LoadingVeil() const {
    return HasText("LOADING...");
}

bool DumpView::HasText(const std::string& text) const {
    for (const Json& t : ArrayAt(d_, "texts"))
        if (Str(t, "text") == text) return true;
    return false;
}

// ------------------------------------------------------------------ buttons

std::string OwnerOf(const Json& button) {
    // Names the screen a button belongs to, "advert" or "ride" for the two popups, or an empty
    // string when unknown. CheckScreens leaves buttons without an owner alone, so a new component
    // has to be added to the table to be checked.
    const std::string name = Str(button, "name"), handler = Str(button, "handler");
    if (handler.empty()) return name == "YesButton" || name == "NoButton" ? "GameOver" : "";
    const std::string_view type = TypeOf(handler);
    // Must come before the table, which gives the rest of AdEmpty to the main menu. The prefixes
    // also take in longer names such as AdEmpty.Btn_YesLoop.
    if (StartsWith(handler, "AdEmpty.Btn_Yes") || StartsWith(handler, "AdEmpty.Btn_No"))
        return "advert";
    if (type == "DoubleTapPowerController") return "ride";
    static const std::array<std::pair<std::string_view, const char*>, 11> kScreens{{
        {"MainMenuScreen", "MainMenu"},
        {"GDRPPopupCallbacks", "MainMenu"},
        {"AdEmpty", "MainMenu"},  // the privacy page's button
        {"_StoreManagers", "STORE"},
        {"Character_Selection", "CharacterSelection"},
        {"Mission", "MissionsPanel"},
        {"MissionsPanel", "MissionsPanel"},
        {"DailyMissionPanelScript", "DailyChallengePannel"},
        {"ExitMenuScript", "ExitPopUp"},
        {"HudController", "HUDController"},
        {"GameOverPannel", "GameOver"},
    }};
    for (const auto& [t, state] : kScreens)
        if (type == t) return state;
    return "";
}

// The presses that may lower the balance. CheckCoins reports a fall on any other line, so a new
// way to spend has to be added here.
bool Purchases(const Json& button) {
    const std::string handler = Str(button, "handler");
    return StartsWith(handler, "_StoreManagers.Buy") || TypeOf(handler) == "Character_Selection" ||
           handler == "DoubleTapPowerController.DoubleTapBuyerCallBack" ||
           handler == "GameOverPannel.SaveCallBack";
}

// The counterpart of Purchases: outside a run and without a reward, only these presses may raise
// the balance.
bool Pays(const Json& button) {
    const std::string handler = Str(button, "handler");
    return handler == "Mission.MissionClick" || handler == "DailyMissionPanelScript.rewardBtnClick";
}

// ------------------------------------------------------------------ checks

bool Invariants::Plausible(const std::string& line) {
    std::string_view rest;
    const std::string_view cmd = Command(line, &rest);
    bool ok = true;
    // Focus can only return after it was lost, and only be lost while held, so a second "focus
    // out" in a row is refused.
    if (line == "focus in") ok = !focused_;
    if (line == "focus out") ok = focused_;
    // A host says "Reward" for a rewarded advert it was asked for (or, once
    // more, right after saying it); anything else it may say at any time.
    if (cmd == "host" && rest == "Reward") ok = openRewards_ > 0 || lastWasReward_;
    // In the background the game gets no touch and no key.
    if (!focused_ && (cmd == "press" || cmd == "swipe" || cmd == "tap" || cmd == "doubletap" ||
                      cmd == "key" || cmd == "drag"))
        ok = false;
    // A refused line returns before anything is recorded, so the caller can try another one
    // against the same state.
    if (!ok) return false;
    if (line == "focus in" || line == "relaunch") focused_ = true;
    if (line == "focus out") focused_ = false;
    // Any other accepted line clears this: "host Reward", "wait 1", "host Reward" is refused
    // unless a new request was opened.
    lastWasReward_ = cmd == "host" && rest == "Reward";
    return true;
}

std::vector<Violation> Invariants::Check(const std::string& line, const Json& before,
                                         const Json& after,
                                         const std::vector<std::string>& errors) {
    const DumpView was(before), now(after);
    std::string_view rest;
    const std::string_view cmd = Command(line, &rest);

    // What the step tells about adverts, freezes and rides. A reward the host
    // sends is handled in the game's next frame, on this line or a later one.
    if (cmd == "host" && rest == "Reward" && openRewards_ > 0) rewardOnItsWay_ = true;
    // Read before the flag is cleared, so the step whose frames handle the reward is still
    // covered. After "host Reward" and "wait 0.50", both steps may raise the coins; the step after
    // them may not.
    const bool rewardOpen = rewardOnItsWay_;
    if (RunsFrames(line)) rewardOnItsWay_ = false;
    if (cmd == "relaunch") rewardOnItsWay_ = false;
    // Whatever the host says closes the open requests. This comes before the count below, so that
    // requests made during this same step stay open.
    if (cmd == "host" || cmd == "relaunch") openRewards_ = 0;
    // Set before the reload test: pressing a restart button runs frames and also reloads, and the
    // reload has to win.
    if (RunsFrames(line)) ticked_ = true;
    // A scene loaded in the step's last frame shows its screens from the next.
    if (Reloads(was, line)) ticked_ = false;
    for (const Json& c : ArrayAt(after, "hostCalls"))
        if (Str(c, "method") == "ADShowReward") ++openRewards_;
    // The host's answer lifts the freeze in the frame that handles it.
    if (RunsFrames(line) && answerSent_) frozenAt_ = nullptr;
    if (RunsFrames(line)) answerSent_ = false;
    if (cmd == "host") answerSent_ = true;
    // Once time runs, or the game returns from the background or restarts, the accepted advert no
    // longer excuses a later standstill.
    if (line == "focus in" || cmd == "relaunch" || now.TimeScale() > 0) frozenAt_ = nullptr;
    if (const Json* b = PressedBy(was, line); b && IsPressable(*b)) {
        const std::string handler = Str(*b, "handler");
        // Keeps the stack as it was when the advert was accepted. CheckTime excuses stopped time
        // only while the stack stays the same.
        if ((handler == "AdEmpty.Btn_Yes" || handler == "AdEmpty.Btn_YesLoop") &&
            now.TimeScale() == 0)
            frozenAt_ = ArrayAt(after, "stack");
    }
    // A fresh scene shows no screen until its first frame.
    const bool fresh = ArrayAt(after, "stack").empty() && ArrayAt(after, "screens").empty();
    // Forgets the earlier ride before looking at this dump, so a ride already under way in the new
    // state still counts.
    if (Reloads(was, line) || fresh) rideSeen_ = false;
    if (True(ObjectAt(after, "powerups"), "unicorn")) rideSeen_ = true;

    std::vector<Violation> broken;
    auto keep = [&](std::optional<Violation> v) {
        if (v) broken.push_back(std::move(*v));
    };
    // These go first in the list. Replay walks it in order and gives up on a script at a failed
    // line, unless that is the rule it looks for.
    for (const std::string& e : errors) broken.push_back(Broken("script-line-failed", e));
    for (const Json& l : ArrayAt(after, "log"))
        if (l.is_string() && StartsWith(l.get<std::string>(), "error: "))
            broken.push_back(Broken("error-logged", l.get<std::string>()));
    if (cmd == "relaunch") keep(CheckRelaunch(was, now));
    // The button is looked up in the state before the press, as it may rightly be gone afterwards.
    if (const Json* b = PressedBy(was, line); b && IsPressable(*b)) {
        const std::string name = Str(*b, "name"), handler = Str(*b, "handler");
        const bool answers = OwnerOf(*b) == "advert" ||
                             (handler.empty() && (name == "YesButton" || name == "NoButton"));
        // Shown is enough for a break, even if the button can no longer be pressed: an answered
        // dialog has to go away.
        if (answers && now.ButtonShown(name, handler))
            broken.push_back(Broken("answered-dialog-stays",
                                    name + " was pressed and its dialog is still shown (" +
                                        (handler.empty() ? "game over" : handler) + ")"));
    }
    // Each check returns the first break it finds, so one step adds at most one from each of them.
    keep(CheckTime(now));
    keep(CheckRun(line, was, now));
    keep(CheckCoins(line, was, now, rewardOpen));
    // A scene loaded in the step's last frame is given the next step to show
    // its first screen.
    const bool waiting = fresh && !(wasFresh_ && RunsFrames(line));
    wasFresh_ = fresh;
    if (ticked_ && !waiting) keep(CheckScreens(line, was, now));
    return broken;
}

std::optional<Violation> Invariants::CheckTime(const DumpView& now) const {
    const double scale = now.TimeScale();
    // An accepted advert may stop time, but only on the stack where it was accepted. A null means
    // no such advert.
    const bool frozenByAdvert = !frozenAt_.is_null() && frozenAt_ == ArrayAt(now.json(), "stack");
    if (now.InRun()) {
        // The first overlay that matches gives the rule its name, so with the pause panel up over
        // the ride buyer the break is "time-runs-under-pause-panel".
        const char* over = now.PausePanelUp()     ? "pause-panel"
                           : now.RidePopupUp()    ? "ride-buyer"
                           : now.PauseBoardIn()   ? "pause-board"
                           : now.ResumeCounting() ? "resume-count"
                                                  : nullptr;
        // The two tests are opposites: time has to stand still under an overlay and run without
        // one, with the advert as the only excuse for standing still.
        if (scale > 0 && over)
            return Broken(std::string("time-runs-under-") + over,
                          "time scale " + Json(scale).dump() + " in a run under " + over);
        if (scale == 0 && !over && !frozenByAdvert)
            return Broken("run-stands-still",
                          "time scale 0 in a run with nothing over it and no advert accepted here");
    }
    if (now.Top() == "GameOver" && now.WatchAdUp() && scale > 0)
        return Broken("time-runs-under-watch-ad",
                      "time scale " + Json(scale).dump() + " while the game over asks to watch");
    if (now.Top() == "HighScorePanel" && scale == 0 && !frozenByAdvert)
        return Broken("high-score-panel-stands-still",
                      "time scale 0 on the high-score panel: it never gives way");
    return std::nullopt;
}

std::optional<Violation> Invariants::CheckRun(const std::string& line, const DumpView& was,
                                              const DumpView& now) const {
    const Json& d = now.json();
    if (now.InRun()) {
        const Json& camera = ObjectAt(d, "camera");
        // A dump without a mask reads as -1 and passes.
        if (camera.is_object() && camera.value("cullingMask", -1) != -1)
            return Broken("run-not-drawn",
                          "camera culling mask " + camera["cullingMask"].dump() + " in a run");
        if (!RunnerShown(d))
            return Broken("runner-not-shown", "no runner, rider or flight shown in a run");
        // A ride's end plays the run on the runner's model; one that comes
        // from an earlier load of the scene cuts a roll short.
        if (!rideSeen_ && !Reloads(was, line) && was.InRun() && Rolling(was.json()) &&
            Clip(was.json()) == "Roll" && Rolling(d) && Clip(d) == "Run_d2")
            return Broken(
                "old-ride-ends-a-roll",
                "the runner's clip turned Roll to Run_d2 mid-roll with no ride in this run");
    }
    // A crash plays her death and only a continue (which makes the run state
    // Playing) sets her running again.
    if (now.RunState() == "GameOver" && Clip(d) == "Run_d2" &&
        !(was.RunState() == "GameOver" && Clip(was.json()) == "Run_d2"))
        return Broken("runner-runs-at-game-over",
                      "the runner plays Run_d2 after the crash, with no continue");
    const std::string top = now.Top();
    if (now.RunState() == "GameOver" && (top == "GameOver" || top == "HighScorePanel")) {
        // Reached only with the end screens on top, so the moments between the crash and the panel
        // are not judged.
        const Json& models = ObjectAt(d, "models");
        if (AnyRider(d))
            return Broken("rider-at-game-over", "the rider is shown at the end of the run");
        if (!True(models, "playerFBX"))
            return Broken("runner-hidden-at-game-over",
                          "the runner is hidden at the end of the run");
    }
    return std::nullopt;
}

std::optional<Violation> Invariants::CheckCoins(const std::string& line, const DumpView& was,
                                                const DumpView& now, bool rewardOpen) const {
    const long long before = was.Coins(), after = now.Coins();
    // Tested before the early return below, so a negative balance is reported on every step it
    // lasts, even after a line that sets the saves.
    if (after < 0)
        return Broken("coins-below-zero", "the balance went from " + std::to_string(before) +
                                              " to " + std::to_string(after));
    // A "pref-" line writes the saves directly, so its change needs no reason.
    if (after == before || StartsWith(line, "pref-")) return std::nullopt;
    std::string_view rest;
    const std::string_view cmd = Command(line, &rest);
    const Json* pressed = PressedBy(was, line);
    if (pressed && !IsPressable(*pressed)) pressed = nullptr;
    // A tap lands at the centre of the screen, where a continue button may be;
    // a double tap's second one 0.15 s later, when the button may have come up.
    if (cmd == "tap" || cmd == "doubletap") pressed = was.PressableAt(width_ / 2.0, height_ / 2.0);
    // A purchase found before the line is kept. Otherwise the later dump is asked, for a button
    // that came up between the two taps.
    if (cmd == "doubletap" && !(pressed && Purchases(*pressed)))
        pressed = now.PressableAt(width_ / 2.0, height_ / 2.0);
    // Either dump is enough, so coins picked up on the step that starts or ends a run are
    // accepted.
    const bool inRun = was.OnStack("HUDController") || now.OnStack("HUDController");
    const std::string change = std::to_string(before) + " to " + std::to_string(after);
    if (after > before) {
        const bool claimed = pressed && Pays(*pressed);
        const bool rewarded = rewardOpen;
        if (!inRun && !claimed && !rewarded)
            return Broken("coins-rose-unearned", "the balance rose from " + change + " on '" +
                                                     line + "' with no pickup, claim or reward");
    } else if (!(pressed && Purchases(*pressed))) {
        return Broken("coins-fell-unspent",
                      "the balance fell from " + change + " on '" + line + "' with no purchase");
    }
    return std::nullopt;
}

std::optional<Violation> Invariants::CheckScreens(const std::string&, const DumpView&,
                                                  const DumpView& now) const {
    const Json& d = now.json();
    const std::string top = now.Top();
    // The tests go from the coarse to the fine, and the later ones rely on a named top screen that
    // is shown.
    if (top.empty()) return Broken("no-screen", "the navigation stack is empty");
    if (!now.ScreenShown(top)) return Broken("top-not-shown", top + " is on top but not shown");
    for (const Json& s : ArrayAt(d, "screens"))
        if (s.is_string() && !now.OnStack(s.get<std::string>()))
            return Broken("screen-off-the-stack", s.get<std::string>() + " is shown off the stack");
    if (Str(d, "screen") != top)
        return Broken("screen-state-differs",
                      "the game manager says " + Str(d, "screen") + ", the stack " + top);
    const bool overlay = now.LoadingVeil() || now.AdvertDialogUp() || now.RidePopupUp();
    bool ownShown = false, ownPressable = false;
    for (const Json& b : ArrayAt(d, "buttons")) {
        const std::string owner = OwnerOf(b);
        const bool pressable = IsPressable(b);
        // The ride buyer may open over the menu or a run, an advert over anything, and a button of
        // unknown owner is not judged. Others belong only under their own screen: a HudController
        // button pressable with STORE on top is a break.
        const bool misplaced = owner == "ride" ? top != "MainMenu" && top != "HUDController"
                                               : owner != "" && owner != "advert" && owner != top;
        if (pressable && misplaced)
            return Broken("button-over-its-screen: " + Str(b, "name") + " over " + top,
                          Str(b, "name") + " of " + (owner == "ride" ? "the ride buyer" : owner) +
                              " can be pressed over " + top);
        double x, y;
        // Centre has to come before the range tests, which read the x and y it fills in. Buttons
        // with their centre off the screen do not count, so those scrolled away do not make a
        // screen look covered.
        if (owner == top && True(b, "shown") && True(b, "interactable") && Centre(b, x, y) &&
            x >= 0 && y >= 0 && x < width_ && y < height_) {
            ownShown = true;
            ownPressable |= pressable;
        }
    }
    // One reachable button is enough, and a screen without buttons of its own is never reported.
    // The veil, an advert dialog and the ride buyer may cover a screen rightly.
    if (ownShown && !ownPressable && !overlay)
        return Broken("screen-covered", "no button of " + top + " on top can be pressed");
    return std::nullopt;
}

// Compares the saves in both directions: the first loop finds keys lost or changed, the second
// those that appeared.
std::optional<Violation> Invariants::CheckRelaunch(const DumpView& was, const DumpView& now) const {
    const Json& a = was.json();
    const Json& b = now.json();
    const Json& pa = ObjectAt(a, "prefs");
    const Json& pb = ObjectAt(b, "prefs");
    const Json& ta = ObjectAt(a, "prefTypes");
    const Json& tb = ObjectAt(b, "prefTypes");
    for (auto& [key, value] : pa.items()) {
        // Tested first because reading a missing key with [] from a constant JSON object is not
        // allowed.
        if (!pb.contains(key))
            return Broken("relaunch-loses-a-save", key + " is gone after a relaunch");
        // The types are compared too, as JSON holds 250 and 250.0 equal and a change from int to
        // float would pass by value alone. A type missing on both sides reads as null twice and
        // matches.
        if (pb[key] != value || tb.value(key, Json()) != ta.value(key, Json()))
            return Broken("relaunch-loses-a-save", key + " read " + value.dump() + ", now " +
                                                       pb[key].dump() + " after a relaunch");
    }
    for (auto& [key, value] : pb.items())
        if (!pa.contains(key))
            return Broken("relaunch-loses-a-save",
                          key + " = " + value.dump() + " appeared with a relaunch");
    return std::nullopt;
}

}  // namespace explore
