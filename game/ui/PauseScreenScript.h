#pragma once
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Tween.h"

// A pause board standing in the 3D scene, moved in and out with back
// easings. Its moves run on unscaled time: the board is shown while the game
// is paused, when scaled time stands still.
class PauseScreenScript : public eng::Component {
    ENG_COMPONENT(PauseScreenScript, eng::Component)
  public:
    static PauseScreenScript* Instance();
    static inline eng::Ref<PauseScreenScript> instance;

    static constexpr float kMoveTime = 0.8f;
    static constexpr eng::Vec3 kStart{-20, 0, 3};
    static constexpr eng::Vec3 kBroughtFrom{6, 0, 2};
    static constexpr eng::Vec3 kForward{-20, 20, 2};
    static constexpr eng::Vec3 kBack{-14, 20, 2};
    static constexpr eng::Vec3 kAway{-26, 20, 2};

    // The board's pressable buttons: solid only while it is brought in, so
    // that nothing off to the side weighs on the run's physics.
    std::vector<eng::Ref<eng::Collider>> buttons;

    void Start() override;
    void BringItForward();
    void SendItBack();
    void ResumeButtonClicked();
    void RestartButtonClicked();
    void MainMenuButtonClicked();
    // The board goes 1 s (unscaled) after a button sent it away.
    void DestroyPauseScreen();

  private:
    void Move(eng::Vec3 to, eng::Ease ease);
    void Pressable(bool on);
    eng::Routine DestroyLater();
};
