#pragma once
#include <cstdint>
#include <optional>

#include "engine/core/Type.h"

// Screen state: the state on top of the navigation stack. The numbers are
// stored in scene data, so they are fixed. Spelled GameManager::GameState.
// A new screen is a new value and a new row of the names below.
enum class ScreenState : int32_t {
    MainMenu = 0,
    STORE = 1,
    RATEUSPOPUP = 2,
    DOUBLETAPPOPUP = 3,
    PAUSEMENU = 4,
    HUDController = 5,
    CharacterSelection = 6,
    GameOver = 7,
    HighScorePanel = 8,
    MissionsPanel = 9,
    DailyChallengePannel = 10,
    ExitPopUp = 11,
    SettingsPanel = 12,
};
ENG_ENUM_NAMES(ScreenState, {ScreenState::MainMenu, "MainMenu"}, {ScreenState::STORE, "STORE"},
               {ScreenState::RATEUSPOPUP, "RATEUSPOPUP"},
               {ScreenState::DOUBLETAPPOPUP, "DOUBLETAPPOPUP"},
               {ScreenState::PAUSEMENU, "PAUSEMENU"}, {ScreenState::HUDController, "HUDController"},
               {ScreenState::CharacterSelection, "CharacterSelection"},
               {ScreenState::GameOver, "GameOver"}, {ScreenState::HighScorePanel, "HighScorePanel"},
               {ScreenState::MissionsPanel, "MissionsPanel"},
               {ScreenState::DailyChallengePannel, "DailyChallengePannel"},
               {ScreenState::ExitPopUp, "ExitPopUp"},
               {ScreenState::SettingsPanel, "SettingsPanel"});

// The state's name as the game spells it.
inline const char* GameStateName(ScreenState s) {
    return eng::NameOf(s).data();
}

// The screen shown now: the live game manager's current state; nothing
// without a game manager.
std::optional<ScreenState> ScreenNow();
inline bool ScreenIs(ScreenState s) {
    const std::optional<ScreenState> now = ScreenNow();
    return now && *now == s;
}
