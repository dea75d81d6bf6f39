/*
 * Plays random but possible lines on the simulated game, checks the invariants on the state dumped
 * before and after each one, and cuts a failing run down to a short script. Explore is the main
 * path: Setup::FromSeed fixes the game, Player picks a line from the last dump, Session runs it
 * and returns the broken rules, and Replay and Shrink then work on the recorded lines.
 * Session::Plausible has to be called once before Step for the same line, because it also moves
 * the checks' record of focus and rewards forward. Check puts a given script through the same
 * Session without shrinking it.
 */
#include "app/Explorer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>
#include <sstream>
#include <unordered_set>

#include "app/Invariants.h"

namespace explore {

namespace {

// Options starts the game's clock here, OptionsLine prints it and SavesOf counts from it. The
// three have to agree, or a printed script would replay at another time than the run that failed.
constexpr const char* kNow = "2026-12-23T09:00:00";

// One game under the checks: every line is followed by a dump, which the
// checks and the player read.
class Session {
  public:
    explicit Session(const SimOptions& options)
        : options_(options), driver_(options_, out_), checks_(options_.width, options_.height) {
        std::string error;
        if (!driver_.Start(error)) throw std::runtime_error("the game cannot start: " + error);
        // The first Step needs a state to compare with. If no dump can be read, an empty object
        // takes its place, and DumpView's lookups fall back to their defaults on it.
        last_ = Dump().value_or(Json::object());
    }

    // Whether `line` could happen now (see Invariants::Plausible); a press
    // is of a button a tap would reach.
    bool Plausible(const std::string& line) {
        if (line.rfind("press ", 0) == 0) {
            // These point into last_, so they hold only until Step replaces it.
            const std::vector<const Json*> pressable = DumpView(last_).Pressable();
            const std::string name = line.substr(6);
            if (std::none_of(pressable.begin(), pressable.end(),
                             [&](const Json* b) { return b->value("name", "") == name; }))
                return false;
        }
        // Asked last on purpose: a press refused above returns before the checks change what they
        // remember.
        return checks_.Plausible(line);
    }

    // Carries out `line`; the rules it breaks.
    std::vector<Violation> Step(const std::string& line) {
        // Emptied so that Printed reads this line's output and not that of the dump before it. The
        // errors have to be gathered before Dump is called, since Dump empties the buffer again.
        out_.str("");
        driver_.RunLine(line);
        std::vector<std::string> errors;
        for (const Json& printed : Printed())
            if (printed.contains("error")) errors.push_back(printed["error"].dump());
        std::optional<Json> now = Dump();
        // last_ is left as it was, so the next line is compared with the last state that could be
        // read.
        if (!now) return {{"no-dump", "the game printed no state after '" + line + "'"}};
        std::vector<Violation> broken = checks_.Check(line, last_, *now, errors);
        // Moved only after Check has read both states; `now` is not used again.
        last_ = std::move(*now);
        return broken;
    }

    const Json& last() const { return last_; }
    const Invariants& checks() const { return checks_; }

  private:
    std::vector<Json> Printed() {
        std::vector<Json> lines;
        std::istringstream in(out_.str());
        for (std::string l; std::getline(in, l);) {
            // With exceptions turned off, text that is not JSON parses to a discarded value and is
            // skipped, so plain messages between the JSON lines do no harm.
            Json j = Json::parse(l, nullptr, false);
            if (!j.is_discarded()) lines.push_back(std::move(j));
        }
        return lines;
    }

    std::optional<Json> Dump() {
        out_.str("");
        driver_.RunLine("dump");
        std::vector<Json> printed = Printed();
        // No output, or an error as the last JSON line, counts as no dump. Otherwise the last line
        // is the state, whatever was printed ahead of it.
        if (printed.empty() || printed.back().contains("error")) return std::nullopt;
        return printed.back();
    }

    // Members are built in this order. The driver is made from options_ and out_, so both have to
    // stay declared above it.
    SimOptions options_;
    std::ostringstream out_;
    SimDriver driver_;
    Invariants checks_;
    Json last_;
};

// ------------------------------------------------------------------ player

// What a player or a host could do now, drawn at random with weights that
// keep runs coming: the play button, swipes, crashes, the continue offer.
class Player {
  public:
    // setup_ is a reference, so the Setup has to outlive the player; Explore declares it first.
    Player(uint64_t seed, const Setup& setup) : state_(seed ^ 0x5DEECE66DULL), setup_(setup) {}

    // The saves the game starts on.
    std::vector<std::string> Prelude() {
        std::vector<std::string> lines;
        // Zero adds no line, so two starts in seven leave the coins unset. The two largest sit
        // just under 2147483647, the top of a signed 32-bit integer: from 2147483000, a gain of
        // 648 coins is already past it.
        const long long coins[] = {0, 0, 250, 700, 5000, 2147480000LL, 2147483000LL};
        if (long long c = coins[Below(std::size(coins))]; c > 0)
            lines.push_back("pref-int coins " + std::to_string(c));
        const int rides[] = {0, 0, 1, 3};
        if (int r = rides[Below(std::size(rides))]; r > 0)
            lines.push_back("pref-int unicornpurchase " + std::to_string(r));
        lines.push_back("frames 2");
        return lines;
    }

    // Chooses a line and then records what it does to focus, since the next choice depends on it.
    // A relaunch counts as focused, in step with Invariants::Plausible. lastWasReward_ is
    // rewritten on each call, so a repeated reward is offered only directly after the first.
    std::string Next(const Json& dump, const Invariants& checks) {
        const DumpView d(dump);
        std::string line = Choose(d, checks);
        if (line == "focus out") focused_ = false;
        if (line == "focus in") focused_ = true;
        if (line == "relaunch") focused_ = true;
        lastWasReward_ = line == "host Reward";
        return line;
    }

  private:
    struct Option {
        double weight;
        std::string line;
    };

    std::string Choose(const DumpView& d, const Invariants& checks) {
        // Once the game has asked to quit, starting it again is the only line offered.
        if (d.json().value("quitRequested", false)) return "relaunch";
        std::vector<Option> o;
        // The count comes from the checks, so the player offers a reward just when Plausible would
        // accept it.
        const bool asked = checks.openRewardRequests() > 0;
        // A host answers a rewarded advert rightly, wrongly, late (a later
        // step) or never; now and then twice.
        if (asked) {
            o.push_back({6, "host Reward"});
            o.push_back({1.5, WrongAnswer()});
        }
        // This is the double answer. The request is closed by then, and Plausible accepts the line
        // only because the one before it was the same.
        if (lastWasReward_) o.push_back({2, "host Reward"});
        if (Chance(0.01)) o.push_back({1, WrongAnswer()});
        // Touches and keys are refused in the background, so the choice ends here. With no request
        // open and no stray answer drawn, the weights are 6 and 3, and focus returns two times in
        // three.
        if (!focused_) {
            // In the background: the player comes back, or time passes.
            o.push_back({6, "focus in"});
            o.push_back({3, Wait()});
            return Pick(o);
        }
        // Leaving is likelier while an advert is asked for, so that answers also arrive while the
        // game is in the background.
        o.push_back({asked ? 3.0 : 1.2, "focus out"});
        o.push_back({2, "key Escape"});
        o.push_back({5, Wait()});
        o.push_back({1, "tap"});
        o.push_back({0.5, "doubletap"});
        o.push_back({0.25, "relaunch"});
        o.push_back({0.4, "call AdEmpty.ShowLoopDialog"});
        o.push_back({0.15, "call AdEmpty.ShowRewardPanel 是否观看广告"});

        const std::string top = d.Top();
        // Each pressable button adds an option of its own, so a screen with many buttons draws
        // more presses against the fixed weights above.
        for (const Json* b : d.Pressable()) o.push_back({Weight(*b, d), "press " + Name(*b)});
        if (d.InRun() && !d.PausePanelUp() && !d.RidePopupUp() && !d.PauseBoardIn()) {
            for (const char* dir : {"left", "right"}) o.push_back({8, std::string("swipe ") + dir});
            o.push_back({6, "swipe up"});
            o.push_back({6, "swipe down"});
            o.push_back({10, Wait()});
            const long long rides = Pref(d, "unicornpurchase");
            // A double tap is already in the list at 0.5, and this adds to it: with a ride owned
            // it weighs 5.5 in all, without one 2.
            o.push_back({rides > 0 ? 5.0 : 1.5, "doubletap"});
            // On the empty track obstacles come from these lines, so they weigh 7 there. With the
            // usual blocks 1.5 is enough.
            o.push_back({setup_.testBlocks.empty() ? 1.5 : 7.0, Spawn(d, true)});
            o.push_back({2, Spawn(d, false)});
        } else if (d.PauseBoardIn()) {
            // Swipes and spawns are left out while the board is in; Escape gets a further 6 on top
            // of the 2 it has on every screen in the foreground.
            o.push_back({6, "key Escape"});
        } else if (top == "GameOver" || top == "HighScorePanel") {
            o.push_back({10, Wait()});
        }
        return Pick(o);
    }

    // Takes the weight by button name, or 3 for a name the table lacks. On the main menu
    // everything but the play button is then scaled down: CoinsPack1Button goes from 6 to 3.6,
    // against 40 for PlayButton.
    double Weight(const Json& b, const DumpView& d) const {
        static const std::map<std::string, double> kByName{
            {"PlayButton", 40},      {"SaveMeButton", 6}, {"AdButton", 8},
            {"YesButton", 8},        {"NoButton", 3},     {"RestartButton", 5},
            {"HomeButton", 3},       {"Button_Yes", 8},   {"Button_No", 4},
            {"ExitYesButton", 0.5},  {"ExitNoButton", 5}, {"CloseStoreButton", 4},
            {"CoinsPack1Button", 6}, {"PauseButton", 2},  {"UnicornBadge", 1.5},
            {"ResumeButton", 5},     {"CloseButton", 4},  {"BuyRideButton", 3},
            {"SoundButton", 1},      {"MenuButton", 2},   {"GetCoinsButton", 3}};
        auto it = kByName.find(Name(b));
        double w = it != kByName.end() ? it->second : 3;
        // Runs are where most of the game is: the menu's other doors open less.
        if (d.Top() == "MainMenu" && Name(b) != "PlayButton") w *= 0.6;
        return w;
    }

    static std::string Name(const Json& b) { return b.value("name", std::string()); }

    static long long Pref(const DumpView& d, const char* key) {
        // Kept as a local copy because the iterator below points into it.
        const Json prefs = d.json().value("prefs", Json::object());
        auto it = prefs.find(key);
        return it != prefs.end() && it->is_number_integer() ? it->get<long long>() : 0;
    }

    // None of these is exactly "Reward", which is the one answer Plausible limits. The case, the
    // added letter and the missing text each test how strictly the game compares.
    std::string WrongAnswer() {
        const char* texts[] = {"host fail", "host reward",  "host user failed to finish",
                               "host",      "host Rewards", "host 奖励"};
        return texts[Below(std::size(texts))];
    }

    std::string Wait() {
        // Seven waits in ten last from 0.05 to 1 second, the others from 1 to 8, so short
        // reactions and long idle stretches both occur.
        const double s = Chance(0.7) ? 0.05 + 0.95 * Unit() : 1 + 7 * Unit();
        char text[32];
        std::snprintf(text, sizeof text, "wait %.2f", s);
        return text;
    }

    // Something on the track ahead: an obstacle, mostly in her lane, or a pickup.
    std::string Spawn(const DumpView& d, bool obstacle) {
        const char* obstacles[] = {"Train", "SmallBarigade", "LargeBarigade", "Car"};
        const char* pickups[] = {"JatPackPower", "MagnetPower", "DoubleCoin", "Coin"};
        const char* what =
            obstacle ? obstacles[Below(std::size(obstacles))] : pickups[Below(std::size(pickups))];
        // Drawn even when the runner's lane replaces it below. With the 0.7 chance there and one
        // in three here, the lane is hers about 0.7 + 0.3 / 3 = 0.8 of the time.
        int lane = static_cast<int>(Below(3));
        const Json runner = d.json().value("runner", Json::object());
        // A runner without a lane, or with a negative one, leaves the random lane in place.
        if (Chance(0.7) && runner.is_object() && runner.value("lane", -1) >= 0)
            lane = std::clamp(runner.value("lane", 1), 0, 2);
        return std::string("spawn ") + what + " " + std::to_string(lane) + " " +
               std::to_string(20 + Below(26));
    }

    // Walks the weights until the drawn point falls inside one. With weights 6 and 3 and a point
    // at 7, the first is passed, 1 is left, and the second is taken. The list must not be empty.
    std::string Pick(const std::vector<Option>& options) {
        double total = 0;
        for (const Option& o : options) total += o.weight;
        double at = Unit() * total;
        for (const Option& o : options) {
            if (at < o.weight) return o.line;
            at -= o.weight;
        }
        // Rounding in the subtractions can leave the point just past the end; the last option
        // takes it.
        return options.back().line;
    }

    // splitmix64: the same draws on every machine.
    uint64_t Draw() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // The top 53 bits are what a double holds exactly, so the result is at least 0 and stays below
    // 1. Pick and Chance rely on that.
    double Unit() { return static_cast<double>(Draw() >> 11) * 0x1.0p-53; }
    // `n` must not be zero.
    size_t Below(size_t n) { return static_cast<size_t>(Draw() % n); }
    bool Chance(double p) { return Unit() < p; }

    uint64_t state_;
    const Setup& setup_;
    bool focused_ = true;
    bool lastWasReward_ = false;
};

// What a seed's run went through, to show that it played the game.
struct Coverage {
    int runs = 0, gameOvers = 0, offers = 0, highScores = 0, adverts = 0, rides = 0;

    // Counts changes between two dumps and not states, so a screen that stays up for ten steps
    // counts once. A continue after a crash brings the run back and adds to `runs` again. Adverts
    // differ: each ADShowReward call listed in the later dump counts.
    void See(const Json& before, const Json& after) {
        const DumpView was(before), now(after);
        if (now.InRun() && !was.InRun()) ++runs;
        // Asks whether GameOver was anywhere on the stack, so coming back to it from a panel above
        // it is not a second game over.
        if (now.Top() == "GameOver" && !was.OnStack("GameOver")) ++gameOvers;
        if (now.Top() == "HighScorePanel" && was.Top() != "HighScorePanel") ++highScores;
        if (now.ButtonShown("SaveMeButton") && !was.ButtonShown("SaveMeButton")) ++offers;
        const Json pa = before.value("powerups", Json::object());
        const Json pb = after.value("powerups", Json::object());
        if (pb.value("unicorn", false) && !pa.value("unicorn", false)) ++rides;
        for (const Json& c : after.value("hostCalls", Json::array()))
            if (c.value("method", std::string()) == "ADShowReward") ++adverts;
    }

    std::string Text() const {
        return std::to_string(runs) + " runs, " + std::to_string(gameOvers) + " game overs, " +
               std::to_string(offers) + " continue offers, " + std::to_string(highScores) +
               " high-score panels, " + std::to_string(rides) + " rides, " +
               std::to_string(adverts) + " rewarded adverts asked";
    }
};

// Reads the seconds of a wait line, or nothing for other lines. The whole rest has to be a number:
// "wait 2x" gives none.
std::optional<double> WaitSeconds(const std::string& line) {
    if (line.rfind("wait ", 0) != 0) return std::nullopt;
    char* end = nullptr;
    const double s = std::strtod(line.c_str() + 5, &end);
    // Written as !(s >= 0) so that a NaN is refused along with negative numbers.
    if (end == line.c_str() + 5 || *end != '\0' || !(s >= 0)) return std::nullopt;
    return s;
}

std::string WaitLine(double s) {
    char text[32];
    // Rounds to milliseconds and then to three significant digits, so merged and halved waits stay
    // short to read. 0.0625 becomes "wait 0.063" and 12.345 becomes "wait 12.3"; the new script is
    // replayed, so the rounding cannot go unnoticed.
    std::snprintf(text, sizeof text, "wait %.3g", std::round(s * 1000) / 1000);
    return text;
}

// The saves in `dump` and its clock as script lines: a fresh game given them
// plays as the one relaunched there.
std::vector<std::string> SavesOf(const Json& dump) {
    std::vector<std::string> lines;
    if (std::optional<eng::LocalDateTime> start = eng::LocalDateTime::Parse(kNow)) {
        // The dump's time is added to the start in whole seconds: 90.4 moves the clock on by a
        // minute and a half.
        const double t = dump.value("t", 0.0);
        lines.push_back(
            "clock " +
            eng::LocalDateTime::FromSeconds(start->ToSeconds() + std::llround(t)).ToString());
    }
    const Json prefs = dump.value("prefs", Json::object());
    const Json types = dump.value("prefTypes", Json::object());
    for (auto& [key, value] : prefs.items()) {
        // The type comes from prefTypes, as the JSON value alone may not tell an int from a float.
        // A key without one of the three known types gets no line.
        const std::string type = types.value(key, std::string());
        if (type == "string" && value.is_string())
            lines.push_back("pref-string " + key + " " + value.get<std::string>());
        else if (type == "int" || type == "float")
            lines.push_back("pref-" + type + " " + key + " " + value.dump());
    }
    return lines;
}

}  // namespace

// ------------------------------------------------------------------ setup

Setup Setup::FromSeed(uint64_t seed) {
    Setup s;
    s.seed = seed;
    // A host that shows adverts most of the time; a track without obstacles
    // (they come from spawns) every other seed, so that runs last and set records.
    const char* hosts[] = {"VIVO", "VIVO", "VIVO", "MI", "OPPO", "none"};
    // Multiplying and folding spreads the bits, so that neighbouring seeds get different games.
    // The host comes from the whole value and the track from bit 8. Seed 0 stays 0 and gives VIVO
    // with the empty track.
    uint64_t h = seed * 0x9E3779B97F4A7C15ULL;
    h ^= h >> 29;
    s.host = hosts[h % std::size(hosts)];
    if ((h >> 8) % 2 == 0) s.testBlocks = {"Empty"};
    return s;
}

SimOptions Setup::Options() const {
    SimOptions o;
    o.seed = seed;
    o.now = eng::LocalDateTime::Parse(kNow);
    o.host = host;
    o.testBlocks = testBlocks;
    return o;
}

// Has to name each setting Options hands over, or the printed script would run on another game.
// The leading # makes Check pass over the line. Host "none" and an empty block list are left out.
std::string Setup::OptionsLine() const {
    std::string line = "# options: --seed " + std::to_string(seed) + " --now " + kNow;
    if (host != "none") line += " --host " + host;
    if (!testBlocks.empty()) {
        line += " --test-blocks ";
        for (size_t i = 0; i < testBlocks.size(); ++i) line += (i ? "," : "") + testBlocks[i];
    }
    return line;
}

// ------------------------------------------------------------------ replay

std::optional<Finding> Replay(const Setup& setup, const std::vector<std::string>& lines,
                              const std::string& rule) {
    // Each call starts a new game, so nothing carries over from one candidate script to the next.
    Session s(setup.Options());
    for (size_t i = 0; i < lines.size(); ++i) {
        // A script that no player or host could play shows nothing.
        if (!s.Plausible(lines[i])) return std::nullopt;
        for (const Violation& v : s.Step(lines[i])) {
            // Tested before the failed-line rule below, so that a search for "script-line-failed"
            // itself can still find it. Breaks of other rules are passed over and the script plays
            // on.
            if (rule.empty() || v.rule == rule) return Finding{v.rule, v.detail, i};
            // A line the game could not carry out was no player's.
            if (v.rule == "script-line-failed") return std::nullopt;
        }
    }
    return std::nullopt;
}

// ------------------------------------------------------------------ shrink

std::vector<std::string> Shrink(std::vector<std::string> lines, const FailsAt& fails,
                                double seconds, ShrinkStats* stats) {
    // Gives the counters somewhere to go when the caller passes no stats.
    ShrinkStats local;
    ShrinkStats& st = stats ? *stats : local;
    const auto start = std::chrono::steady_clock::now();
    // Asked between replays, so a replay already under way is finished and the limit can be
    // overrun by that much.
    auto timeLeft = [&] {
        const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
        if (spent.count() < seconds) return true;
        st.outOfTime = true;
        return false;
    };
    // The passes often arrive at the same script again. Each replay starts a whole game, so a
    // script seen once is not played twice.
    std::unordered_set<std::string> tried;
    // Takes `candidate`, cut after its failing line, when it still fails.
    auto attempt = [&](std::vector<std::string> candidate) {
        std::string key;
        for (const std::string& l : candidate) key += l + "\n";
        if (!tried.insert(key).second || !timeLeft()) return false;
        ++st.tries;
        const std::optional<size_t> at = fails(candidate);
        if (!at) return false;
        // The lines after the break play no part in it. As `lines` is replaced only here, it still
        // fails at every point, and stopping early leaves a valid result.
        candidate.resize(std::min(candidate.size(), *at + 1));
        lines = std::move(candidate);
        return true;
    };
    // Copies `lines` without the half-open range from `begin` to `end`.
    auto without = [&](size_t begin, size_t end) {
        std::vector<std::string> c(lines.begin(), lines.begin() + static_cast<ptrdiff_t>(begin));
        c.insert(c.end(), lines.begin() + static_cast<ptrdiff_t>(end), lines.end());
        return c;
    };

    // One pass can open the way for another, such as two waits that meet once the line between
    // them is gone, so all four repeat until a whole round changes nothing.
    for (bool changed = true; changed && timeLeft();) {
        changed = false;
        // Waits in a row as one.
        for (size_t i = 0; i + 1 < lines.size() && timeLeft(); ++i) {
            const std::optional<double> a = WaitSeconds(lines[i]), b = WaitSeconds(lines[i + 1]);
            if (!a || !b) continue;
            std::vector<std::string> c = without(i + 1, i + 2);
            c[i] = WaitLine(*a + *b);
            if (attempt(std::move(c))) {
                changed = true;
                // Looks at the same place again, so a third wait joins the first two: 0.5, 0.25
                // and 1 become 0.75 and 1, then 1.75. At index 0 the unsigned value wraps and the
                // loop's ++i brings it back to 0.
                --i;
            }
        }
        // Leave out one of n chunks; fewer chunks after a success, finer
        // chunks after none, down to single lines.
        for (size_t n = 2; lines.size() >= 2 && timeLeft();) {
            // Rounded up, so n chunks cover all the lines. Ten lines go in chunks of 5, then 3, 2
            // and 1 as n runs through 2, 4, 8 and 10.
            const size_t chunk = (lines.size() + n - 1) / n;
            bool removed = false;
            for (size_t begin = 0; begin < lines.size() && !removed; begin += chunk)
                removed = attempt(without(begin, std::min(begin + chunk, lines.size())));
            if (removed) {
                changed = true;
                n = std::max<size_t>(n - 1, 2);
            } else {
                // The chunks were single lines already, so no line can go on its own.
                if (n >= lines.size()) break;
                n = std::min(n * 2, lines.size());
            }
        }
        // Focus lost and regained go together.
        for (size_t i = 0; i < lines.size() && timeLeft(); ++i) {
            // Dropping one of the two usually leaves a script Plausible refuses, such as a second
            // "focus out" in a row, so the chunk pass cannot remove them one by one.
            if (lines[i] != "focus out") continue;
            const auto back = std::find(lines.begin() + static_cast<ptrdiff_t>(i) + 1, lines.end(),
                                        std::string("focus in"));
            if (back == lines.end()) continue;
            std::vector<std::string> c = lines;
            // The later line goes first, which keeps index i right for the second erase.
            c.erase(c.begin() + (back - lines.begin()));
            c.erase(c.begin() + static_cast<ptrdiff_t>(i));
            if (attempt(std::move(c))) {
                changed = true;
                --i;
            }
        }
        // Each wait as short as it can be: halved while the script still fails.
        for (size_t i = 0; i < lines.size() && timeLeft(); ++i)
            for (std::optional<double> s = WaitSeconds(lines[i]); s && *s / 2 >= 0.02;
                 s = i < lines.size() ? WaitSeconds(lines[i]) : std::nullopt) {
                std::vector<std::string> c = lines;
                // Stops before a wait would fall under 0.02: 0.05 becomes 0.025, and 0.0125 is not
                // tried. A success can cut the script short of line i, so the loop checks the size
                // before it reads the wait again.
                c[i] = WaitLine(*s / 2);
                if (!attempt(std::move(c))) break;
                changed = true;
            }
    }
    return lines;
}

// ------------------------------------------------------------------ explore

int Explore(uint64_t seed, int steps, const ExploreOptions& options, std::ostream& out) {
    const Setup setup = Setup::FromSeed(seed);
    Session session(setup.Options());
    Player player(seed, setup);
    Coverage seen;
    std::vector<std::string> lines;
    std::vector<Finding> found;
    // Keyed by the index of the relaunch line in `lines`.
    std::map<size_t, std::vector<std::string>> savesAt;  // after each relaunch
    // Plays and records one line, and tells whether to go on. Breaks of rules other than the
    // chosen one neither stop the run nor get reported.
    auto step = [&](const std::string& line) {
        lines.push_back(line);
        // Called for what it records; the answer is not needed, as the player picks from what is
        // possible.
        session.Plausible(line);
        // A copy, because Step replaces the session's last state.
        const Json before = session.last();
        const std::vector<Violation> broken = session.Step(line);
        seen.See(before, session.last());
        if (line == "relaunch") savesAt[lines.size() - 1] = SavesOf(session.last());
        bool counted = false;
        for (const Violation& v : broken) {
            if (!options.rule.empty() && v.rule != options.rule) continue;
            counted = true;
            const bool known = std::any_of(found.begin(), found.end(),
                                           [&](const Finding& f) { return f.rule == v.rule; });
            // Only the first break of each rule is kept, with the index of its line; later ones
            // add nothing to shrink.
            if (!known) found.push_back({v.rule, v.detail, lines.size() - 1});
        }
        return !counted || options.keepGoing;
    };
    bool going = true;
    // The prelude goes through the same checks, so a break there ends the run before the player's
    // first choice.
    for (const std::string& line : player.Prelude()) going = going && step(line);
    for (int i = 0; i < steps && going; ++i)
        going = step(player.Next(session.last(), session.checks()));

    if (found.empty()) {
        out << "explore: seed " << seed << ": " << steps << " steps, "
            << (options.rule.empty() ? "no rule broken" : options.rule + " not broken") << " ("
            << seen.Text() << ")\n";
        return 0;
    }
    for (const Finding& f : found) {
        out << "explore: seed " << seed << " breaks " << f.rule << " at step " << f.line + 1 << ": "
            << f.detail << "\n";
        // Up to and including the failing line.
        std::vector<std::string> prefix(lines.begin(),
                                        lines.begin() + static_cast<ptrdiff_t>(f.line + 1));
        ShrinkStats stats;
        const auto start = std::chrono::steady_clock::now();
        // What came before the last relaunch reaches the rest through the
        // saves alone: start from them instead when that breaks the rule too.
        if (auto last = savesAt.lower_bound(f.line); last != savesAt.begin()) {
            --last;
            std::vector<std::string> fresh = last->second;
            fresh.insert(fresh.end(), prefix.begin() + static_cast<ptrdiff_t>(last->first) + 1,
                         prefix.end());
            if (std::optional<Finding> at = Replay(setup, fresh, f.rule)) {
                // The break may come earlier on the saves, and Shrink needs no line after it.
                fresh.resize(at->line + 1);
                prefix = std::move(fresh);
            }
        }
        std::vector<std::string> script = prefix;
        // Shrink needs a script that fails, so this is tested first. If it does not fail, the
        // recorded steps are printed uncut.
        if (!Replay(setup, prefix, f.rule)) {
            out << "explore: a fresh game does not break it again; the steps as played:\n";
        } else {
            script = Shrink(
                prefix,
                [&](const std::vector<std::string>& c) -> std::optional<size_t> {
                    std::optional<Finding> at = Replay(setup, c, f.rule);
                    return at ? std::optional<size_t>(at->line) : std::nullopt;
                },
                options.shrinkSeconds, &stats);
            // Includes the replays made before Shrink, so the time shown can be longer than
            // shrinkSeconds.
            const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
            char took[64];
            std::snprintf(took, sizeof took, "%.1f s", spent.count());
            out << "explore: the shortest script found (" << script.size() << " of " << f.line + 1
                << " lines, " << stats.tries << " replays in " << took
                << (stats.outOfTime ? ", out of time" : "") << "):\n";
        }
        // The shortened script may break the rule with other values, so the detail is taken from
        // it; the first finding's detail is used if it does not fail.
        std::optional<Finding> last = Replay(setup, script, f.rule);
        out << setup.OptionsLine() << "\n";
        out << "# breaks " << f.rule << ": " << (last ? last->detail : f.detail) << "\n";
        for (const std::string& l : script) out << l << "\n";
        out << "dump\n";
    }
    out << "explore: seed " << seed << ": " << found.size() << " rule"
        << (found.size() == 1 ? "" : "s") << " broken (" << seen.Text() << ")\n";
    return 1;
}

int Check(const SimOptions& options, const std::vector<std::string>& lines, std::ostream& out) {
    Session s(options);
    int broken = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        // Blank and # lines are skipped but still counted, so the numbers printed match the
        // script.
        if (line.empty() || line[0] == '#') continue;
        // Such a line is reported and played all the same, and does not count as a broken rule. A
        // refusal leaves the checks' record of focus and rewards unchanged.
        if (!s.Plausible(line))
            out << "check: line " << i + 1 << " '" << line
                << "' could not come from a player or a host\n";
        for (const Violation& v : s.Step(line)) {
            out << "check: line " << i + 1 << " '" << line << "' breaks " << v.rule << ": "
                << v.detail << "\n";
            // Counts breaks, so one rule broken on three lines adds three.
            ++broken;
        }
    }
    out << "check: " << broken << " rule" << (broken == 1 ? "" : "s") << " broken\n";
    return broken ? 1 : 0;
}

}  // namespace explore
