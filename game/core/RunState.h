/*
 * Holds the phase of the run in one static value shared by all gameplay code. GamePlayManager sets
 * Start as its scene begins, Playing in StartGame and GameOver once in GameIsOver.
 */
#pragma once
#include <cstdint>

#include "engine/core/ProcessStatic.h"
#include "engine/core/Type.h"

// The run state: whether a run is starting, playing or over.
class Game {
  public:
    enum class GameState : int32_t { None = 0, Start = 1, Playing = 2, Pause = 3, GameOver = 4 };
    // Separate from the screen state: starting a ride, for example, needs Playing here and
    // HUDController there.
    static inline eng::ProcessStatic<GameState> gameState{GameState::None};
};
ENG_ENUM_NAMES(Game::GameState, {Game::GameState::None, "None"}, {Game::GameState::Start, "Start"},
               {Game::GameState::Playing, "Playing"}, {Game::GameState::Pause, "Pause"},
               {Game::GameState::GameOver, "GameOver"});

inline const char* RunStateName(Game::GameState s) {
    return eng::NameOf(s).data();
}
