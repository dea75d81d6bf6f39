/*
 * Lets the player browse characters 0 to 2, buy a locked one and choose the one to run with.
 * Button presses arrive as words in OnButtonPress, which moves count and passes it to Show; Show
 * repaints texture, name and buttons from the ownership kept in PlayerPrefs. Play acts on that
 * same count, so the character on show is the one bought or chosen. Coins and the final choice are
 * kept by GameStats.
 */
#include "game/progression/CharacterSelection.h"

#include "engine/prefs/PlayerPrefs.h"
#include "game/core/GamePlayManager.h"
#include "game/core/MenuManager.h"
#include "game/core/ScreenState.h"
#include "game/data/GameStats.h"

ENG_DEFINE_COMPONENT(CharacterSelection) {}

ENG_DEFINE_COMPONENT(Character_Selection) {
    ENG_METHOD(OnButtonPress);
    ENG_METHOD(Next);
    ENG_METHOD(Previous);
    ENG_METHOD(Play);
    ENG_METHOD(HomeBtn);
    ENG_METHOD(GamePlayCallBack);
    ENG_METHOD(disableNotEnoughCoin);
}

namespace {
const char* OwnershipKey(int c) {
    return c == 1 ? "Purchase" : c == 2 ? "Purchase2" : "Purchase3";
}
void PushMainMenu() {
    if (MenuManager* mm = MenuManager::Instance()) mm->PushMenu(ScreenState::MainMenu);
}
}  // namespace

// Character 0 needs no stored key and is owned from the start. For the others a stored value other
// than 1 counts as locked.
bool Character_Selection::Owned(int c) {
    return c == 0 || eng::PlayerPrefs::GetInt(OwnershipKey(c)) == 1;
}

void Character_Selection::OnEnable() {
    // The run's canvas goes to camera drawing while she is on show; the
    // game-over panel and the run's start put it back to overlay.
    if (GamePlayManager* gpm = GamePlayManager::Instance())
        if (eng::GameObject* canvas = gpm->mainCanvas.get())
            if (auto* c = canvas->GetComponent<eng::Canvas>())
                c->renderMode = eng::RenderMode::ScreenSpaceCamera;
    // Browsing starts again at character 0 on each enable. As 0 is always owned, Show also sets
    // unlockIndex back to 0.
    count = 0;
    Show(0);
}

void Character_Selection::Start() {
    GameStats* stats = GameStats::Live();
    if (eng::Text* t = coinText.get()) t->text = std::to_string(stats ? stats->CoinsCount() : 0);
}

void Character_Selection::Show(int c) {
    if (!playerSelect.empty()) eng::SetActive(playerSelect[0], true);
    if (playerSelect.size() > 1) eng::SetActive(playerSelect[1], false);
    _currentPlayerSelected = c;
    if (CurrentPlayerActive && static_cast<size_t>(c) < Colors.size())
        CurrentPlayerActive->mainTexture = Colors[static_cast<size_t>(c)];
    if (eng::Text* t = nameText.get(); t && static_cast<size_t>(c) < names.size())
        t->text = names[static_cast<size_t>(c)];
    if (Owned(c)) {
        // Remembers the last owned character shown, for HomeBtn to paint back. From character 0 on
        // to a locked 1, unlockIndex stays 0, and leaving by Home restores Colors[0].
        unlockIndex = c;
        eng::SetActive(selectBtn, true);
        eng::SetActive(coinBtn, false);
    } else {
        eng::SetActive(selectBtn, false);
        eng::SetActive(coinBtn, true);
        if (eng::Text* t = charcCoinText.get()) t->text = std::to_string(Price(c));
    }
}

void Character_Selection::OnButtonPress(const std::string& btn) {
    if (btn == "Next") {
        // Next wraps from 2 to 0, while Previous below stops at 0.
        count = count >= 2 ? 0 : count + 1;
        Show(count);
    } else if (btn == "Previous") {
        if (count > 0) --count;
        Show(count);
    } else if (btn == "Play") {
        GameStats* stats = GameStats::Live();
        if (!stats) return;
        const int c = count;
        if (Owned(c)) {
            stats->PlayerSelect(c);
            PushMainMenu();
            return;
        }
        const int price = Price(c);
        // Checked before the batch opens, so a refused purchase writes nothing. A balance equal to
        // the price is enough: 500 coins buy a character that costs 500.
        if (stats->CoinsCount() < price) {
            eng::SetActive(notEnoughCoin, true);
            Invoke<&Character_Selection::disableNotEnoughCoin>(0.5f);
            return;
        }
        // The coins, the ownership and the choice go together or not at all.
        eng::PlayerPrefs::Batch([&] {
            stats->SpendCoins(price);
            eng::PlayerPrefs::SetInt(OwnershipKey(c), 1);
            stats->PlayerSelect(c);
        });
        PushMainMenu();
    }
}

void Character_Selection::HomeBtn() {
    PushMainMenu();
    if (CurrentPlayerActive && static_cast<size_t>(unlockIndex) < Colors.size())
        CurrentPlayerActive->mainTexture = Colors[static_cast<size_t>(unlockIndex)];
}

void Character_Selection::GamePlayCallBack() {
    PushMainMenu();
}

void Character_Selection::disableNotEnoughCoin() {
    eng::SetActive(notEnoughCoin, false);
}
