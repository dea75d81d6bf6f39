#pragma once
#include "engine/core/Object.h"
#include "game/core/ScreenState.h"

// Every screen of the game: the state it shows and whether it is a pop-up
// shown over the screen beneath it (which then stays visible).
class BaseMenu : public eng::Component {
    ENG_COMPONENT(BaseMenu, eng::Component)
  public:
    ScreenState state = ScreenState::MainMenu;
    bool isPopup = false;

    virtual void BackBtnPressed();
    virtual void NextButtonPressed() {}

    // Called by the menu manager around every show and hide.
    void MenuWillAppear() {}
    void MenuDidAppear() {}
    void MenuWillDisappear() {}
    void MenuDidDisappear() {}
};
