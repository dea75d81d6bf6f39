#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/ProcessStatic.h"
#include "game/core/RunTuning.h"
#include "game/core/ScreenState.h"

class GameStats;

// Saved navigation stacks by scene name for the menu manager. Nothing adds
// entries today, so every menu manager starts with an empty stack.
class NavigationManager {
  public:
    std::map<std::string, std::vector<ScreenState>> navigationStacks;
};

class GameManager : public eng::Component, public RunTuning {
    ENG_COMPONENT(GameManager, eng::Component)
  public:
    using GameState = ScreenState;
    using OnGameStateChange = eng::Event<GameState>;

    static GameManager* Instance();
    // The statistics store of the live game manager (nothing without one).
    static GameStats* Stats();

    // Reward-mode markers for a requested rewarded advert.
    static inline eng::ProcessStatic<int> CURRMODE{-1};
    static constexpr int FREECOINS = 0;
    static constexpr int COINS2X = 1;
    static constexpr int CONTINIOUS = 2;

    eng::Ref<GameStats> gameStats;
    // The tuning values (platformCurveAmount, powerDuration, lanePositions,
    // jumpHeight, ...) come from RunTuning and are set by the scene.
    int numberOfUpperCoins = 0;
    GameState initialState = GameState::MainMenu;
    GameState previousState = GameState::MainMenu;
    GameState currentState = GameState::MainMenu;
    int missionThreeCounter = 0;
    int missionSixCounter = 0;
    int missionSevenCounter = 0;
    int missionEightCounter = 0;
    NavigationManager navigationManager;
    bool isPaused = false;
    OnGameStateChange GameStateChanged;

    // Raises the event with `g`, then previousState = currentState. The menu
    // manager sets currentState right after.
    void ChangeGameStateTo(GameState g);
    // The balance is already stored; this only notes the change.
    void TotalCoinsUpdate(int value);
    void ConfigureLevelForState(GameState g);

    // The ride: a double tap during a run spends one owned ride and shows the
    // rider for unicronPowerDuration seconds; with none owned, the counter.
    void UnicornActiveOnDoubleTap();
    void girlsSittingOnUnicornAnim();
    void DisableUnicornRun();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

  private:
    void HandleGameStateChanged(GameState g);
    static inline eng::Ref<GameManager> instance;
    bool subscribed_ = false;
};
