#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/ProcessStatic.h"
#include "game/core/ScreenState.h"

class GameStats;

// Saved navigation stacks by scene name for the menu manager. Nothing adds
// entries today, so every menu manager starts with an empty stack.
class NavigationManager {
  public:
    std::map<std::string, std::vector<ScreenState>> navigationStacks;
};

class GameManager : public eng::Component {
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
    eng::Vec4 platformCurveAmount;
    int powerDuration = 7;
    int unicronPowerDuration = 0;
    std::vector<float> lanePositions;
    float jumpHeight = 40;
    float gravity = 120;
    float jetPackHeight = 30;
    float playerStartSpeed = 50;
    float speedBoostDueToJetPack = 2;
    float playerLeftRightSpeed = 30;
    float gapBetweenCoins = 6;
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

// The run state: whether a run is starting, playing or over.
class Game {
  public:
    enum class GameState : int32_t { None = 0, Start = 1, Playing = 2, Pause = 3, GameOver = 4 };
    static inline eng::ProcessStatic<GameState> gameState{GameState::None};
};
ENG_ENUM_NAMES(Game::GameState, {Game::GameState::None, "None"}, {Game::GameState::Start, "Start"},
               {Game::GameState::Playing, "Playing"}, {Game::GameState::Pause, "Pause"},
               {Game::GameState::GameOver, "GameOver"});

inline const char* RunStateName(Game::GameState s) {
    return eng::NameOf(s).data();
}

// Flags that must outlive the scene reload of every restart and return home.
class ScriptDontDestory : public eng::Component {
    ENG_COMPONENT(ScriptDontDestory, eng::Component)
  public:
    static ScriptDontDestory* Instance();

    bool isFirstPlay = false;
    bool checkFromGameOver = false;
    int saveMeCoins = 100;
    int rateUsCounter = 0;
    bool missionCompleteCheck = false;
    bool isDailyTaskComplete = false;

    void Awake() override;

  private:
    static inline eng::Ref<ScriptDontDestory> instance;
};

// Asks the advert bridge for an interstitial each time its object shows.
class GameOver : public eng::Component {
    ENG_COMPONENT(GameOver, eng::Component)
  public:
    void OnEnable() override;
};

// Keeps its own object across scene loads from its first frame tick on.
class DoNotDistroy : public eng::Component {
    ENG_COMPONENT(DoNotDistroy, eng::Component)
  public:
    void Start() override;
};
