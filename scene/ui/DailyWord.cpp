/*
 * Supplies the daily word feature with its words and its interface. BuildDailyWords turns a fixed
 * list into the challenge manager's word records, while LetterPanels and DailyScreen build the
 * letter rows and the reward panel. Both interface builders make their rows through the same
 * helper and hand them to a DailyWordSlots component, so the rows have equal slot counts and
 * differ in size. The manager has to exist before the words are built, or nothing is filled in.
 */
#include "scene/ui/DailyWord.h"

#include <string>

#include "engine/ui/Widgets.h"
#include "game/ads/AdEmpty.h"
#include "game/core/ScreenState.h"
#include "game/progression/DailyMissionPanelScript.h"
#include "game/progression/DailyWordSlots.h"
#include "game/progression/RewardTimers.h"
#include "game/progression/_DailyChallengeManager.h"
#include "scene/Track.h"
#include "scene/art/ArtIds.h"
#include "scene/ui/UiBuilder.h"

namespace scene::ui {
namespace {

using eng::GameObject;
using eng::Vec2;

// Short words read at a glance while running; more than a month of them.
constexpr const char* kWords[] = {
    "RUN",  "JUMP", "COIN", "FAST", "DASH",  "ZOOM",  "GOLD", "STAR", "RACE",  "WIN",  "HOP",
    "SKY",  "JET",  "ROLL", "LANE", "TRAIN", "MAGIC", "LUCK", "GEM",  "SPEED", "FLY",  "RUSH",
    "BOLT", "HERO", "FUN",  "WAVE", "GLOW",  "PLAY",  "CITY", "RIDE", "DREAM", "SMILE"};
// Has to be at least the length of the longest entry in kWords, five for TRAIN or MAGIC. Nothing
// checks this, so a longer word needs a larger value here and wider panels.
constexpr size_t kLongestWord = 5;
constexpr eng::Color kSlotGrey{0.55f, 0.58f, 0.64f, 1};

// A row of letter slots, each an image with its letter on top.
std::vector<eng::Ref<eng::Image>> Slots(eng::World& w, GameObject& row, float size, float gap,
                                        float fontSize) {
    std::vector<eng::Ref<eng::Image>> out;
    // There is one gap fewer than there are slots, hence the subtraction. With size 52 and gap 10
    // the row is 5 * 62 - 10 = 300 wide and the slot centres run from -124 to 124, which fits the
    // 330 wide HUD panel.
    const float width = static_cast<float>(kLongestWord) * (size + gap) - gap;
    for (size_t i = 0; i < kLongestWord; ++i) {
        const float x = -width / 2 + size / 2 + static_cast<float>(i) * (size + gap);
        GameObject& slot = Rect(w, row, ("Letter" + std::to_string(i)).c_str(), {0.5f, 0.5f},
                                {x, 0}, {size, size});
        eng::Image& img = Paint(slot, kSlotGrey, size * 0.22f);
        Label(w, slot, "Text", "", fontSize, kWhite).bold = true;
        // The images are returned from left to right, so the index is the letter's position. All
        // five slots are made even though a word like RUN needs three.
        out.emplace_back(&img);
    }
    return out;
}

// Returns the same object, so a Rect call can be wrapped and its result still used as a parent.
GameObject& Hidden(GameObject& o) {
    o.SetActive(false);
    return o;
}

}  // namespace

void BuildDailyWords(eng::World& w) {
    auto* daily = w.FindObjectOfType<_DailyChallengeManager>(true);
    if (!daily) return;
    // Emptying the list first lets a second call rebuild it instead of appending every word again.
    daily->_AllWords.clear();
    for (const char* text : kWords) {
        Words word;
        for (const char* c = text; *c; ++c) {
            // The three lists grow together, so index i means the same letter in each. A repeated
            // letter gets its own entry and flag: ROLL has four, with both L entries asking for
            // the same letter's template.
            word.Alphabets.push_back(*c);
            word.CollectableAlphabets.emplace_back(&LetterTemplate(w, *c));
            word.IsAlphabetPicked.push_back(false);
        }
        daily->_AllWords.push_back(std::move(word));
    }
}

void LetterPanels(eng::World& w, GameObject& hud, GameObject& pauseBoard) {
    // The component sits on the HUD rather than on the panel, so hiding the panel doesn't switch
    // it off. It serves both the HUD row and the pause row.
    auto* slots = hud.AddComponent<DailyWordSlots>();
    GameObject& panel = Hidden(Rect(w, hud, "LetterPanel", {0.5f, 1}, {0, -150}, {330, 70}));
    Paint(panel, kShade, 20);
    slots->letters = Slots(w, panel, 52, 10, 32);
    slots->letterPanel = panel;
    GameObject& row = Rect(w, pauseBoard, "WordSlots", {0.5f, 0}, {0, 30}, {330, 50});
    slots->pauseLetters = Slots(w, row, 46, 10, 28);
}

BaseMenu* DailyScreen(eng::World& w) {
    GameObject& root = ScreenTemplate(w, "DailyChallengePanel");
    auto* s = root.AddComponent<DailyMissionPanelScript>();
    s->state = ScreenState::DailyChallengePannel;
    s->isPopup = true;
    auto* slots = root.AddComponent<DailyWordSlots>();
    Paint(Fill(w, root, "Shade"), kShade);

    GameObject& p = Rect(w, root, "Panel", {0.5f, 0.5f}, {0, 0}, {480, 760});
    // Keeps the panel colour but forces alpha to 1, so the shade behind doesn't show through.
    Paint(p, {kPanel.r, kPanel.g, kPanel.b, 1}, 28);
    GameObject& head = Rect(w, p, "Title", {0.5f, 1}, {0, -50}, {440, 64});
    Label(w, head, "Text", "DAILY WORD", 42, kGold).bold = true;
    GameObject& hint = Rect(w, p, "Hint", {0.5f, 1}, {0, -100}, {440, 40});
    Label(w, hint, "Text", "Collect every letter on the track", 20, kWhite);

    // Today's letters, or the time until the next word once they are all in.
    GameObject& letters = Rect(w, p, "LetterPanel", {0.5f, 1}, {0, -175}, {400, 90});
    slots->letters = Slots(w, letters, 66, 12, 40);
    slots->letterPanel = letters;
    // Takes the same place as the letters, so the two are alternatives; the letters are the one
    // visible at first.
    GameObject& timer = Hidden(Rect(w, p, "TimerPanel", {0.5f, 1}, {0, -175}, {420, 90}));
    Paint(timer, kShade, 20);
    GameObject& done = Rect(w, timer, "Done", {0.5f, 1}, {0, -22}, {400, 34});
    Label(w, done, "Text", "WORD COMPLETE!  NEXT WORD IN", 20, kGreen).bold = true;
    GameObject& clock = Rect(w, timer, "Clock", {0.5f, 0}, {0, 26}, {400, 44});
    eng::Text& clockText = Label(w, clock, "Text", "", 34, kWhite);
    clockText.bold = true;
    clock.AddComponent<_Timer>()->timerText = &clockText;
    slots->timerPanel = timer;

    // The ladder: seven steps, a tick on each one climbed.
    GameObject& ladder = Rect(w, p, "Ladder", {0.5f, 0.5f}, {0, 70}, {440, 150});
    GameObject& ladderHead = Rect(w, ladder, "Title", {0.5f, 1}, {0, -16}, {440, 30});
    Label(w, ladderHead, "Text", "REWARD LADDER", 22, kGold).bold = true;
    for (int i = 0; i < 7; ++i) {
        // Seven steps 60 apart run from -180 to 180, centred on the ladder. Each is 52 wide, which
        // leaves 8 between neighbours.
        const float x = -180.0f + 60.0f * static_cast<float>(i);
        GameObject& step = Rect(w, ladder, ("Step" + std::to_string(i + 1)).c_str(), {0.5f, 0.5f},
                                {x, -14}, {52, 72});
        Paint(step, kShade, 12);
        GameObject& amount = Rect(w, step, "Coins", {0.5f, 0}, {0, 16}, {52, 24});
        // The loop counts from 0 but the ladder's steps count from 1, hence i + 1 here and in the
        // labels.
        const int coins = _DailyChallengeManager::LadderCoins(i + 1);
        // Amounts from 1000 up are shortened to one decimal, cut off rather than rounded: 1500
        // gives "1.5K", 1000 gives "1.0K" and 1250 gives "1.2K". Smaller ones are printed whole.
        Label(w, amount, "Text",
              coins >= 1000
                  ? std::to_string(coins / 1000) + "." + std::to_string(coins % 1000 / 100) + "K"
                  : std::to_string(coins),
              16, kGold);
        GameObject& number = Rect(w, step, "Day", {0.5f, 1}, {0, -18}, {52, 26});
        Label(w, number, "Text", std::to_string(i + 1), 22, kWhite).bold = true;
        GameObject& tick = Hidden(Rect(w, step, "Tick", {1, 1}, {-6, -6}, {22, 22}));
        Paint(tick, kGreen, 11);
        Label(w, tick, "Text", "v", 16, kWhite).bold = true;
        // Ticks are added in step order, so index 0 belongs to step 1.
        s->doneTick.emplace_back(tick);
    }

    // The reward due and its claim; a cover lies over the claim while none is due.
    GameObject& reward = Rect(w, p, "Reward", {0.5f, 0}, {0, 340}, {300, 60});
    GameObject& coin = Rect(w, reward, "CoinIcon", {0.5f, 0.5f}, {-70, 0}, {44, 44});
    Paint(coin, kGold, 22);
    s->coinImage = coin;
    GameObject& amount = Rect(w, reward, "Amount", {0.5f, 0.5f}, {30, 0}, {160, 56});
    s->rewardText = &Label(w, amount, "Text", "1000", 42, kGold);
    s->rewardText->bold = true;
    eng::Button& claim = MakeButton<&DailyMissionPanelScript::rewardBtnClick>(
        w, p, "ClaimButton", "CLAIM", {0.5f, 0}, {0, 250}, {280, 86}, kGreen, s);
    s->rewardBtn = claim.gameObject();
    // A child of the claim button with the same size, so it covers the button completely and
    // disappears along with it.
    GameObject& lock = Hidden(Rect(w, claim.gameObject(), "Lock", {0.5f, 0.5f}, {0, 0}, {280, 86}));
    Paint(lock, {0.25f, 0.27f, 0.33f, 1}, 18);
    Label(w, lock, "Text", "FINISH THE WORD", 24, {0.8f, 0.82f, 0.86f, 1}).bold = true;
    s->lockbtn = lock;

    // The 200-coin video offer, above the way back; a notice over it once paid.
    auto* offer = root.AddComponent<Timer>();
    eng::Button& watch = MakeButton<&Timer::RewardedBtnClick>(
        w, p, "FreeCoinsButton", "", {0.5f, 0}, {0, 160}, {340, 60}, kBlue, offer);
    // The button is tied to two methods of offer: RewardedBtnClick through MakeButton and
    // ShowRewardedVideo here. Check both when changing what a press does.
    watch.Bind<&Timer::ShowRewardedVideo>(offer);
    watch.gameObject().AddComponent<AdvertOffer>();
    GameObject& watchText = Rect(w, watch.gameObject(), "Label", {0.5f, 0.5f}, {-22, 0}, {280, 56});
    Label(w, watchText, "Text", "WATCH A VIDEO  +" + std::to_string(Timer::kRewardCoins), 22,
          kWhite)
        .bold = true;
    GameObject& watchCoin = Rect(w, watch.gameObject(), "CoinIcon", {1, 0.5f}, {-34, 0}, {38, 38});
    Paint(watchCoin, kWhite).sprite = art::Picture(art::PictureId::icon_coin);
    // Matches the video button's position and size so that it hides the button when shown. Its
    // text uses the same constant as the button's label, so the two amounts can't drift apart.
    GameObject& paid = Hidden(Rect(w, p, "CoinsNotice", {0.5f, 0}, {0, 160}, {340, 60}));
    Paint(paid, kGold, 18);
    Label(w, paid, "Text", "+" + std::to_string(Timer::kRewardCoins) + " COINS!", 28, kPanel).bold =
        true;
    offer->videoAdsPopUp = paid;

    MakeButton<&DailyMissionPanelScript::CloseDailyChallengeBtn>(
        w, p, "CloseButton", "BACK", {0.5f, 0}, {0, 62}, {220, 74}, kOrange, s);
    // Here the component behind the claim and back buttons is itself the menu, unlike the
    // character screen, which has a separate one.
    return s;
}

}  // namespace scene::ui
