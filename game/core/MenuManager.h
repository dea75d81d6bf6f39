#pragma once
#include <map>
#include <vector>

#include "engine/core/Object.h"
#include "game/core/BaseMenu.h"
#include "game/core/ScreenState.h"

// Shows exactly the screens of the states on the navigation stack.
class MenuManager : public eng::Component {
    ENG_COMPONENT(MenuManager, eng::Component)
  public:
    // Objects: screens are scene objects, shown by activating them.
    // Prefabs: screens are templates; showing creates an instance under the
    // object tagged "Canvas", hiding destroys it.
    enum class Mode : int32_t { Prefabs = 0, Objects = 1 };
    using GameState = ScreenState;

    static MenuManager* Instance();

    eng::ObjectRef cam;
    std::vector<eng::Ref<BaseMenu>> menus;
    Mode mode = Mode::Prefabs;
    std::map<GameState, eng::Ref<BaseMenu>> menuTable;
    std::vector<GameState> navigationStack;  // back is the top
    std::map<GameState, eng::Ref<BaseMenu>> createdMenus;
    bool isBackBtnPressed = false;

    void PushMenu(GameState g);
    void PopMenu();
    void PopMenuToState(GameState g);
    // The state on top. The stack must not be empty; an empty one answers
    // the game manager's initial state and logs an error.
    GameState NavigationStackPeek() const;
    void PurgeNavigationStack();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

  private:
    BaseMenu* GetMenuForState(GameState g) const;
    void ShowMenu(BaseMenu* menu);
    void HideMenu(BaseMenu* menu);
    void ShowMenuAtState(GameState g);
    void HideMenuAtState(GameState g);
    void InformGameManager(GameState g);
    void HideAllMenus();
    void PopulateMenuHashTable();
    void InitializeNavigationStack();
    void HandleGameStateChanged(GameState g);

    static inline eng::Ref<MenuManager> instance;
    bool subscribed_ = false;
};
