#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/render/RenderData.h"
#include "engine/ui/Widgets.h"
#include "game/core/BaseMenu.h"

// The character screen's menu entry; its behaviour is Character_Selection.
class CharacterSelection : public BaseMenu {
    ENG_COMPONENT(CharacterSelection, BaseMenu)
  public:
};

// Browse the characters, buy the locked ones, choose the one that runs.
class Character_Selection : public eng::Component {
    ENG_COMPONENT(Character_Selection, eng::Component)
  public:
    std::vector<eng::ObjectRef> playerSelect;  // 0: the model of characters 0 to 2
    int _currentPlayerSelected = 0;
    eng::ObjectRef selectBtn;
    eng::ObjectRef coinBtn;
    eng::ObjectRef notEnoughCoin;
    int count = 0;
    std::vector<std::shared_ptr<eng::Texture>> Colors;
    std::shared_ptr<eng::Material> CurrentPlayerActive;
    int character1Cost = 0;
    int character2Cost = 0;
    eng::Ref<eng::Text> charcCoinText;
    eng::Ref<eng::Text> coinText;
    eng::Ref<eng::Text> nameText;  // the browsed character's name
    std::vector<std::string> names;
    int unlockIndex = 0;

    void OnEnable() override;
    void Start() override;
    void OnButtonPress(const std::string& btn);
    void Next() { OnButtonPress("Next"); }
    void Previous() { OnButtonPress("Previous"); }
    void Play() { OnButtonPress("Play"); }
    void HomeBtn();
    void GamePlayCallBack();
    void disableNotEnoughCoin();

    static bool Owned(int c);

  private:
    void Show(int c);
    int Price(int c) const { return c == 1 ? character1Cost : c == 2 ? character2Cost : 0; }
};
