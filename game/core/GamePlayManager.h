#pragma once
#include <vector>

#include "engine/core/Object.h"

// Starts and ends a run; holds the scene objects several screens switch.
class GamePlayManager : public eng::Component {
    ENG_COMPONENT(GamePlayManager, eng::Component)
  public:
    static GamePlayManager* Instance();

    eng::ObjectRef mainCanvas;
    eng::ObjectRef mainCamera;
    eng::ObjectRef player;
    eng::ObjectRef playerSaveParticle;
    std::vector<eng::ObjectRef> unicornGirls;

    void StartGame();
    void GameIsOver();
    void PlayerColider();
    void Collider();

    void Awake() override;
    void Start() override;

  private:
    static inline eng::Ref<GamePlayManager> instance;
};
