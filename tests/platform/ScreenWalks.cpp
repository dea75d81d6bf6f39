/*
 * Starts the game in a window of a chosen shape and supplies the scripted walks that screen tests
 * drive it through. A test builds a ShapedGame, checks its ok flag, then for each stop runs the go
 * lines, looks at the screen and runs the leave lines. The table of walks is constant and shared,
 * while the game carries its state from stop to stop, so a walk's stops have to run in order on
 * one game. FindShown resolves a "Screen/Child" path to an object, and Pixels turns an object into
 * a rectangle within a picture.
 */
#include "tests/platform/ScreenWalks.h"

#include <algorithm>

namespace testing_support {

std::string FileName(const Shape& s) {
    std::string n = s.name;
    // Every space is replaced, not just the first: "2400x1080 landscape notch" becomes
    // "2400x1080_landscape_notch".
    std::replace(n.begin(), n.end(), ' ', '_');
    return n;
}

ShapedGame::ShapedGame(const Shape& s, std::optional<eng::LocalDateTime> now) {
    // On failure ok stays false, and error and glMissing are what OPEN_OR_SKIP reads to choose
    // between skipping and failing the test.
    if (!h.Open(error, glMissing, s.width, s.height)) return;
    SimOptions o;
    o.width = s.width;
    o.height = s.height;
    o.safeArea.top = s.safeTop;
    o.safeArea.left = s.safeLeft;
    o.testBlocks = {"Empty"};
    o.now = now;
    // A phone's host, which serves adverts: every offer is on the screens.
    o.host = "VIVO";
    // The one place where ok can become true. StartGame is handed error but not glMissing.
    ok = h.StartGame(error, o);
}

eng::GameObject* ShapedGame::Find(const char* name, bool any) {
    eng::GameObject* found = nullptr;
    h.world().ForEachObject([&](eng::GameObject& o) {
        // The visit cannot be cut short, so the !found test is what keeps the first match; later
        // objects of the same name are passed over. With no match the result is null.
        if (!found && o.name == name && (any || o.activeInHierarchy())) found = &o;
    });
    return found;
}

// The object must have a RectTransform that lies on a canvas, since neither is checked. The result
// is scaled to the size of `p`, so pass the picture whose pixels will be read.
PixelRect ShapedGame::Pixels(eng::GameObject& o, const Picture& p) {
    auto* rt = o.GetComponent<eng::RectTransform>();
    return ToPixels(*rt->canvas(), rt->CanvasRect(), p.width, p.height);
}

const std::vector<Walk>& Walks() {
    // Built on the first call and kept, so references to a walk stay valid. An empty leave hands
    // the open screen to the next stop: "store" stays up for "store_coins", whose leave closes the
    // coin offers and then pops the store too. Moving or removing a stop can therefore break its
    // neighbours.
    static const std::vector<Walk> walks = {
        {"menus",
         {
             {"menu", "frames 10", nullptr, ""},
             {"menu_more", "call MainMenuScreen.MenuBtnCallBack\nwait 1", nullptr,
              "call MainMenuScreen.MenuBtnCallBack\nwait 1"},
             {"exit", "call MenuManager.PushMenu ExitPopUp\nframes 2", "ExitPopUp/Shade",
              "call MenuManager.PopMenu\nframes 2"},
             {"daily", "call MenuManager.PushMenu DailyChallengePannel\nframes 2",
              "DailyChallengePanel/Shade", "call MenuManager.PopMenu\nframes 2"},
             {"missions", "call MenuManager.PushMenu MissionsPanel\nframes 2",
              "MissionsPanel/Shade", "call MenuManager.PopMenu\nframes 2"},
             {"characters", "call MenuManager.PushMenu CharacterSelection\nframes 2", nullptr,
              "call MenuManager.PopMenu\nframes 2"},
             {"store", "call MenuManager.PushMenu STORE\nframes 2", "Store", "", true},
             {"store_coins", "call _StoreManagers.StoreShowCallBack\nframes 2", "Store/CoinOffers",
              "call _StoreManagers.CrossStoreShowCallBack\ncall MenuManager.PopMenu\nframes 2"},
             {"settings", "press SettingsButton\nframes 2", "SettingsPanel/Shade",
              "press CloseSettingsButton\nframes 2"},
             {"ride_popup", "call MainMenuScreen.DoubleTapPowerCallBack\nframes 2",
              "DoubleTapCanvas/DoubleTapPopUp",
              "call DoubleTapPowerController.closeDoubleTapPopUp\nframes 2"},
             {"reward_dialog", "call AdEmpty.ShowRewardPanel 是否观看广告\nframes 2",
              "CustomCanvas/RewardDialog", "press Button_No\nframes 2"},
             {"loop_dialog", "call AdEmpty.ShowLoopDialog\nframes 2", "CustomCanvas/LoopDialog",
              "press Button_No\nframes 2"},
         }},
        {"run",
         {
             {"loading", "frames 10\ncall MainMenuScreen.PlayButtonClicked\nframes 3", nullptr, ""},
             {"run", "frames 240", nullptr, ""},
             // Each resume waits for its count (2.4 s), then runs a second.
             {"pause", "call HudController.PauseCallBack\nwait 1", "HUD/PausePanel",
              "call HudController.ResumeCallBack\nwait 3.4"},
             // The back key's board, which the back key puts away again.
             {"pause_board", "key Escape\nwait 1", nullptr, "key Escape\nwait 3.4"},
             {"flight", "spawn JatPackPower 1 10\nwait 2", nullptr, ""},
             {"pause_settings",
              "call HudController.PauseCallBack\nwait 1\npress PauseSettingsButton\nframes 2",
              "SettingsPanel/Shade",
              "press CloseSettingsButton\nframes 2\ncall HudController.ResumeCallBack\nwait 1"},
         }},
        {"crash",
         {
             {"continue",
              "frames 10\ncall MainMenuScreen.PlayButtonClicked\nwait 1\nspawn Train 1 30\n"
              "wait 2.5",
              "GameOverPanel/Shade", ""},
             {"high_score", "wait 5", nullptr, ""},
             {"final", "wait 5", "GameOverPanel/Shade", ""},
         }},
        {"ride",
         {
             // A ride bought, and a double tap in the run.
             {"ride",
              "pref-int unicornpurchase 1\nframes 10\ncall MainMenuScreen.PlayButtonClicked\n"
              "wait 3\ndoubletap\nwait 1.5",
              nullptr, ""},
         }},
        {"advert continue",
         {
             {"continue_advert",
              "frames 10\ncall MainMenuScreen.PlayButtonClicked\nwait 1\nspawn Train 1 30\n"
              "wait 2.5\ncall GameOverPannel.DisPanel\nframes 2",
              "GameOverPanel/RewardPanel", ""},
         }},
    };
    return walks;
}

const Walk& WalkNamed(const char* name) {
    for (const Walk& w : Walks())
        if (std::string(w.name) == name) return w;
    // This failure does not end the test, so a valid walk, the first one, is still returned for
    // the caller to go on with.
    ADD_FAILURE() << "no walk named " << name;
    return Walks().front();
}

eng::GameObject* FindShown(eng::World& w, const std::string& path) {
    // Only the first slash divides: "ExitPopUp/Shade" gives top "ExitPopUp" and child "Shade",
    // while "Store" has no slash and is wholly the top name.
    const size_t slash = path.find('/');
    const std::string top = path.substr(0, slash);
    eng::GameObject* root = nullptr;
    w.ForEachObject([&](eng::GameObject& o) {
        if (!root && o.name == top && o.activeInHierarchy()) root = &o;
    });
    // Null when no shown object has the top name; for a path without a child the root is itself
    // the answer.
    if (!root || slash == std::string::npos) return root;
    const std::string child = path.substr(slash + 1);
    eng::GameObject* found = nullptr;
    // A stack in place of recursion, so the child may lie at any depth below the root. Only the
    // first shown root of that name is searched.
    std::vector<eng::Transform*> todo{&root->transform()};
    while (!todo.empty() && !found) {
        eng::Transform* t = todo.back();
        todo.pop_back();
        for (int i = 0; i < t->childCount(); ++i) {
            eng::GameObject& c = t->GetChild(i)->gameObject();
            // The loop finishes this parent's children even after a match, so of two matching
            // siblings the later one wins.
            if (c.name == child && c.activeInHierarchy()) found = &c;
            todo.push_back(&c.transform());
        }
    }
    return found;
}

}  // namespace testing_support
