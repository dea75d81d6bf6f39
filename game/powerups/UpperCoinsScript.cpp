#include "game/powerups/UpperCoinsScript.h"

#include <algorithm>

#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/core/GameManager.h"
#include "game/powerups/CoinScript.h"
#include "game/runner/PlayerScript.h"
#include "game/track/ObjectPooling.h"

ENG_DEFINE_COMPONENT(UpperCoinsScript) {
    ENG_METHOD(ResetCoins);
    ENG_METHOD(ClearTrail);
}

void UpperCoinsScript::Start() {
    GameManager* gm = GameManager::Instance();
    // The flight's length when the scene loads; later upgrades wait for the next load.
    flytime = static_cast<float>(gm ? gm->powerDuration : 7) +
              eng::PlayerPrefs::GetFloat("Flying_d1", 0.0f);
}

float UpperCoinsScript::getCoinXPos(float pos) {
    GameManager* gm = GameManager::Instance();
    if (!gm || gm->lanePositions.size() < 3) return pos;
    if (pos != 0) return gm->lanePositions[1];
    return eng::Random::Range(0, 2) == 0 ? gm->lanePositions[0] : gm->lanePositions[2];
}

eng::Routine UpperCoinsScript::CreateJetpackCoins() {
    GameManager* gm = GameManager::Instance();
    PlayerScript* runner = PlayerScript::instance();
    if (!gm || !runner || gm->lanePositions.size() < 3) co_return;
    gm->numberOfUpperCoins =
        static_cast<int>(static_cast<float>(static_cast<int>(9 * flytime)) + flytime);
    float x = gm->lanePositions[static_cast<size_t>(runner->currentLane)];
    // Along the track from the true origin: the world's origin may move
    // while the row is laid.
    double z = world().origin().z + runner->transform().position().z + 100;
    const float height = gm->jetPackHeight, gap = gm->gapBetweenCoins;
    for (int count = 0; count < gm->numberOfUpperCoins;) {
        ++count;
        if (count % 10 == 0) x = getCoinXPos(x);
        z += gap;
        ObjectPoolingManager* pools = ObjectPoolingManager::instance();
        ObjectPooling* coins = pools ? pools->coinPool.get() : nullptr;
        if (eng::GameObject* coin = coins ? coins->GetObject() : nullptr) {
            UpperCoinList.push_back(coin);
            if (auto* cs = coin->GetComponent<CoinScript>()) cs->isUpperCoin = true;
            coin->transform().SetPosition({x, height, static_cast<float>(z - world().origin().z)});
            coin->SetActive(true);
        }
        co_await eng::WaitForSeconds(0.01);
    }
}

void UpperCoinsScript::ResetCoins() {
    pendingClears_.push_back(UpperCoinList.size());
    Invoke<&UpperCoinsScript::ClearTrail>(1.0f);
}

void UpperCoinsScript::ClearTrail() {
    // Only the coins of the flights that had ended when this was scheduled:
    // a flight begun since keeps its trail. Called with nothing scheduled, it
    // clears the whole list.
    size_t n = UpperCoinList.size();
    if (!pendingClears_.empty()) {
        n = std::min(pendingClears_.front(), n);
        pendingClears_.pop_front();
    }
    for (size_t& later : pendingClears_) later = later > n ? later - n : 0;
    // A collected trail coin went back to the pool and may lie in a ground
    // row by now, or in the newer trail: only the coins still in this trail go.
    // A sorted list kept between clears, so that clearing allocates nothing.
    std::vector<const eng::GameObject*>& newer = newerScratch_;
    newer.clear();
    for (size_t i = n; i < UpperCoinList.size(); ++i) newer.push_back(UpperCoinList[i].get());
    std::sort(newer.begin(), newer.end());
    for (size_t i = 0; i < n; ++i)
        if (eng::GameObject* c = UpperCoinList[i].get()) {
            auto* cs = c->GetComponent<CoinScript>();
            if ((!cs || cs->isUpperCoin) && !std::binary_search(newer.begin(), newer.end(), c))
                c->SetActive(false);
        }
    UpperCoinList.erase(UpperCoinList.begin(), UpperCoinList.begin() + static_cast<long>(n));
}
