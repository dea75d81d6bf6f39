#pragma once
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/physics/Collider.h"
#include "engine/render/RenderData.h"
#include "engine/ui/Tween.h"

// A pause board standing in the 3D scene, moved in and out with back
// easings. Its moves run on unscaled time: the board is shown while the game
// is paused, when scaled time stands still. The positions are the board's
// own, in its parent: in play that is a stage in front of the main camera
// (`FaceCamera`), so the board stands where the player looks.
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

    // The board's size in its own units, and how far in front of the camera
    // it stands.
    static constexpr float kWidth = 4.6f, kHeight = 5.8f, kDepth = 12;

    // A new board in `w` (the scene sets it): a board goes once a button
    // has sent it away, and the next pause brings a new one.
    using Maker = PauseScreenScript* (*)(eng::World& w);
    static inline Maker make = nullptr;

    // The board's pressable buttons: solid only while it is brought in, so
    // that nothing off to the side weighs on the run's physics.
    std::vector<eng::Ref<eng::Collider>> buttons;
    // What the player sees; hidden until the board is first brought in.
    eng::ObjectRef look;

    void Start() override;
    void BringItForward();
    void SendItBack();
    void ResumeButtonClicked();
    void RestartButtonClicked();
    void MainMenuButtonClicked();
    // The board goes 1 s (unscaled) after a button sent it away.
    void DestroyPauseScreen();

    // Stands the board's space in front of `cam` for a `width` x `height`
    // view: the forward place is straight ahead, the board fits the view,
    // and the places it is sent back and away to are out of sight.
    void FaceCamera(eng::Camera& cam, int width, int height);
    // Brought in and not yet sent away.
    bool isIn() const { return in_; }
    // A button has sent it away: it goes soon and cannot come back.
    bool isLeaving() const { return leaving_; }

  private:
    enum class After { Nothing, Restart, Home };
    void Move(eng::Vec3 to, eng::Ease ease);
    void Pressable(bool on);
    // Sends the board away for good; `then` is done once it has gone.
    void Leave(After then);
    eng::Routine DestroyLater();
    bool in_ = false;
    bool leaving_ = false;
    After after_ = After::Nothing;
};

// The back key during a run pauses it on the pause board (the HUD's pause
// button keeps its own panel, with today's word); pressed again while the
// board is in, it resumes.
class PauseBoardBackKey : public eng::Component {
    ENG_COMPONENT(PauseBoardBackKey, eng::Component)
  public:
    void Update() override;
    // Pauses the run and brings a board in (a new one if the last has gone).
    static void PauseOnBoard();
};
