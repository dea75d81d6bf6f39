#pragma once
// What must hold after every step of a game driven by lanes-sim lines, read
// from its dumps alone: the explorer's checks, and the reading of a dump
// that the explorer's player shares.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace explore {

using Json = nlohmann::json;

// A dump line, read as a player sees the game.
class DumpView {
  public:
    explicit DumpView(const Json& d) : d_(d) {}
    const Json& json() const { return d_; }

    // The top of the navigation stack ("" when it is empty).
    std::string Top() const;
    bool OnStack(const std::string& state) const;
    bool ScreenShown(const std::string& state) const;
    std::string RunState() const;
    double TimeScale() const;
    // The stored coin balance.
    long long Coins() const;
    // A run under way: the HUD on top and the run state Playing.
    bool InRun() const;

    // The first listed button of that name (and handler, when one is given).
    const Json* Button(const std::string& name, const std::string& handler = "") const;
    bool ButtonShown(const std::string& name, const std::string& handler = "") const;
    // Buttons a tap would press now: shown, interactable and reachable.
    std::vector<const Json*> Pressable() const;
    // The pressable button a tap at `x`, `y` (pixels) lands on, if any.
    const Json* PressableAt(double x, double y) const;

    bool PausePanelUp() const;    // the HUD's pause panel
    bool RidePopupUp() const;     // the ride buyer
    bool PauseBoardIn() const;    // the back key's board: the HUD's side controls hidden
    bool ResumeCounting() const;  // the count before a paused run goes on
    bool AdvertDialogUp() const;  // the bridge's reward or loop dialog
    bool WatchAdUp() const;       // the game-over panel's "watch an advert?"
    bool LoadingVeil() const;     // the play button's loading panel
    // A text shown with exactly this content.
    bool HasText(const std::string& text) const;

  private:
    const Json& d_;
};

// The screen state whose screen holds `button`, "advert" for the bridge's
// dialogs, "ride" for the ride buyer, "" when it is not known.
std::string OwnerOf(const Json& button);

// A button whose press may take coins (a purchase, a paid continue).
bool Purchases(const Json& button);
// A button whose press may give coins (a claim, a reward).
bool Pays(const Json& button);

struct Violation {
    std::string rule;    // a fixed name: a shorter script must break the same rule
    std::string detail;  // what was seen
};

// The checks after each step. They keep what the dumps alone cannot say:
// adverts asked for and not yet answered, a freeze the player accepted for
// an advert, whether a ride was seen since the scene was last loaded.
class Invariants {
  public:
    // On a screen of `width` by `height` pixels (a tap lands at its centre).
    explicit Invariants(int width = 540, int height = 960) : width_(width), height_(height) {}

    // After a step of `line` that printed `errors` (its error lines), from
    // the dump `before` it to the dump `after` it: every rule broken.
    std::vector<Violation> Check(const std::string& line, const Json& before, const Json& after,
                                 const std::vector<std::string>& errors);

    // Whether `line` could come now from a player or a host: focus is lost
    // before it is regained, a host says "Reward" for an advert it was asked
    // for. Call before Check; a shrunk script stays one that could happen.
    bool Plausible(const std::string& line);

    // Rewarded adverts the game asked for that no host answer has closed.
    int openRewardRequests() const { return openRewards_; }

  private:
    std::optional<Violation> CheckTime(const DumpView& now) const;
    std::optional<Violation> CheckRun(const std::string& line, const DumpView& was,
                                      const DumpView& now) const;
    std::optional<Violation> CheckCoins(const std::string& line, const DumpView& was,
                                        const DumpView& now, bool rewardOpen) const;
    std::optional<Violation> CheckScreens(const std::string& line, const DumpView& was,
                                          const DumpView& now) const;
    std::optional<Violation> CheckRelaunch(const DumpView& was, const DumpView& now) const;

    int width_, height_;
    int openRewards_ = 0;
    // The navigation stack when the player accepted an advert that stops
    // the game until the host answers; null when none is pending.
    Json frozenAt_;
    bool rideSeen_ = false;  // in this load of the scene
    // A reward answer for an advert asked for is sent and not yet handled.
    bool rewardOnItsWay_ = false;
    bool ticked_ = false;      // the game has run a frame since it started
    bool wasFresh_ = false;    // the last dump showed a scene before its first frame
    bool answerSent_ = false;  // a host answer waits for the game's next frame
    bool focused_ = true, lastWasReward_ = false;  // for Plausible
};

}  // namespace explore
