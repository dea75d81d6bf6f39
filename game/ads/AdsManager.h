#pragma once
#include <cstdint>

// The network-neutral advert manager the menus still call; its requests do
// nothing (working adverts go through the host bridge).
class AdsManager {
  public:
    enum class eGameStates : int32_t {
        NONE = 0,
        MAINMENU = 1,
        GAMEPLAY = 2,
        GAMEOVER = 3,
        INCENTIVE = 4
    };
    static void ShowGameStateAd(eGameStates) {}
};
