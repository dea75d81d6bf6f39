/*
 * Sells upgrades of three power-ups for coins and pays out coins for a rewarded advert. One
 * StoreRow per power-up holds its accessors, widgets and keys, so the buy handlers differ only in
 * the row they hand to Buy. Prices come from a six-step ladder: NextPrice turns a row's level
 * count into the price of the next level, and UpdatePowerUps does that for the three rows and
 * redraws the balance and bars. Buy depends on this refresh before its price check and again once
 * the level has risen. Without live GameStats nothing is bought.
 */
#include "game/progression/_StoreManagers.h"

#include <algorithm>

#include "engine/core/Math.h"
#include "engine/core/Singleton.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Widgets.h"
#include "game/ads/AdEmpty.h"
#include "game/audio/SoundManager.h"
#include "game/core/MenuManager.h"
#include "game/data/GameStats.h"

ENG_DEFINE_COMPONENT(_StoreManagers) {
    ENG_METHOD(BuyMagnet);
    ENG_METHOD(BuyFlyingJet);
    ENG_METHOD(BuyDoubleCoins);
    ENG_METHOD(StoreShowCallBack);
    ENG_METHOD(CrossStoreShowCallBack);
    ENG_METHOD(CloseStoreCallBack);
    ENG_METHOD(CoinsPack1CallBack);
    ENG_METHOD(UpdatePowerUps);
    ENG_METHOD(MagnetPowerUpCoinUpgrade);
    ENG_METHOD(JetPowerUpCoinUpgrade);
    ENG_METHOD(DoubleCoinPowerUpCoinUpgrade);
    ENG_METHOD(dondParticleEffect);
    ENG_METHOD(OffDoneParticle);
    ENG_METHOD(ShowPopUp);
}

_StoreManagers* _StoreManagers::Instance() {
    return eng::LookUpInstance(instance_);
}

namespace {
// The bar shows a fraction of 1.002 (six steps of 0.167) as full, exactly.
void SetFill(eng::Image* bar, float fraction) {
    // The clamp also gives Buy an exact value to test: its comparison with 1.0f would miss a raw
    // 1.002.
    if (bar) bar->fillAmount = std::clamp(fraction, 0.0f, 1.0f);
}
}  // namespace

const StoreRow& _StoreManagers::Magnet() {
    // Built on first use and shared from then on. It holds pointers to members, not to one store
    // object, so it serves whichever store is alive. The entries follow StoreRow's field order;
    // the three string keys have the same type, so swapping them would still compile but mix up
    // the saved values.
    static const StoreRow row{[](GameStats& s) { return s.Magnet_Value(); },
                              [](GameStats& s, float v) { s.Magnet_Value(v); },
                              [](GameStats& s) { return s.MagnetPowerUpClickCount(); },
                              [](GameStats& s, int v) { s.MagnetPowerUpClickCount(v); },
                              [](GameStats& s) { return s.VALIDBuyMagnetCoins(); },
                              [](GameStats& s, int v) { s.VALIDBuyMagnetCoins(v); },
                              &_StoreManagers::MagnetBar,
                              &_StoreManagers::magnetCoinText,
                              &_StoreManagers::MagnetTimeString,
                              &_StoreManagers::_MagnetsTime,
                              1.0f,
                              &_StoreManagers::SaveMagnetTime,
                              &_StoreManagers::validMagnetToBuyString};
    return row;
}

const StoreRow& _StoreManagers::Jetpack() {
    // Each level adds 2 to _FlyingTime, so all six add 12.
    static const StoreRow row{[](GameStats& s) { return s.JetFlying_Value(); },
                              [](GameStats& s, float v) { s.JetFlying_Value(v); },
                              [](GameStats& s) { return s.JetPowerUpClickCount(); },
                              [](GameStats& s, int v) { s.JetPowerUpClickCount(v); },
                              [](GameStats& s) { return s.VALIDBuyFlyingJetCoins(); },
                              [](GameStats& s, int v) { s.VALIDBuyFlyingJetCoins(v); },
                              &_StoreManagers::fireBar,
                              &_StoreManagers::jetCoinText,
                              &_StoreManagers::FlyingTimeString,
                              &_StoreManagers::_FlyingTime,
                              2.0f,
                              &_StoreManagers::SaveFireEmojiTime,
                              &_StoreManagers::validFireEmojiToBuyString};
    return row;
}

const StoreRow& _StoreManagers::DoubleCoins() {
    // From the field's default of 10, six levels of 2 bring _DoubleCoinsDistance to 22.
    static const StoreRow row{[](GameStats& s) { return s.DoubleCoins_Value(); },
                              [](GameStats& s, float v) { s.DoubleCoins_Value(v); },
                              [](GameStats& s) { return s.DoubleCoinPowerUpClickCount(); },
                              [](GameStats& s, int v) { s.DoubleCoinPowerUpClickCount(v); },
                              [](GameStats& s) { return s.VALIDBuyDoubleCoinsDis(); },
                              [](GameStats& s, int v) { s.VALIDBuyDoubleCoinsDis(v); },
                              &_StoreManagers::DoubleCoinsBar,
                              &_StoreManagers::doubleCoinText,
                              &_StoreManagers::DoubleCoinsDistanceString,
                              &_StoreManagers::_DoubleCoinsDistance,
                              2.0f,
                              &_StoreManagers::SaveDoubleCoinDistance,
                              &_StoreManagers::validDoubleCoinDistanceToBuyString};
    return row;
}

int _StoreManagers::LadderPrice(int level) const {
    const int ladder[] = {firstpowerClick,  secondPowerClick, thirdPowerClick,
                          FourthPowerClick, fivethPowerClick, sixthPowerClick};
    // Levels count from 1 and the array from 0: level 1 reads ladder[0], level 6 reads ladder[5].
    // Any other level costs 0 instead of reading outside the array.
    return level >= 1 && level <= 6 ? ladder[level - 1] : 0;
}

// The field's present value is the fallback for a key not stored yet, so a first start keeps the
// defaults.
void _StoreManagers::Awake() {
    instance_ = this;
    // Each working value goes on from what was bought before, across loads.
    for (const StoreRow* row : {&Magnet(), &Jetpack(), &DoubleCoins()})
        this->*row->working = eng::PlayerPrefs::GetFloat(this->*row->extraKey, this->*row->working);
    UpdatePowerUps();
}

// An index past the list or an unset label is skipped; without statistics the label shows 0.
void _StoreManagers::ShowBalance(size_t label) {
    GameStats* stats = GameStats::Live();
    if (label < lifeTimecoins.size())
        if (eng::Text* t = lifeTimecoins[label].get())
            t->text = std::to_string(stats ? stats->CoinsCount() : 0);
}

// Refreshes balance label 0 only; whoever changes the coins while label 1 is on view must refresh
// that one too.
void _StoreManagers::UpdatePowerUps() {
    ShowBalance(0);
    MagnetPowerUpCoinUpgrade();
    DoubleCoinPowerUpCoinUpgrade();
    JetPowerUpCoinUpgrade();
    GameStats* stats = GameStats::Live();
    if (!stats) return;
    for (const StoreRow* row : {&Magnet(), &Jetpack(), &DoubleCoins()})
        SetFill((this->*row->bar).get(), row->fraction(*stats));
}

void _StoreManagers::NextPrice(const StoreRow& row) {
    GameStats* stats = GameStats::Live();
    if (!stats) return;
    // The count is the number of levels already bought: 0 offers level 1, 5 offers level 6, and 6
    // leaves nothing to offer.
    const int count = row.count(*stats);
    // Fully upgraded: the price and its label stay as they are.
    if (count < 0 || count > 5) return;
    const int price = LadderPrice(count + 1);
    row.setPrice(*stats, price);
    if (eng::Text* t = (this->*row.label).get()) t->text = std::to_string(price);
}

void _StoreManagers::MagnetPowerUpCoinUpgrade() {
    NextPrice(Magnet());
}
void _StoreManagers::JetPowerUpCoinUpgrade() {
    NextPrice(Jetpack());
}
void _StoreManagers::DoubleCoinPowerUpCoinUpgrade() {
    NextPrice(DoubleCoins());
}

void _StoreManagers::BuyMagnet() {
    Buy(Magnet());
}
void _StoreManagers::BuyFlyingJet() {
    Buy(Jetpack());
}
void _StoreManagers::BuyDoubleCoins() {
    Buy(DoubleCoins());
}

void _StoreManagers::Buy(const StoreRow& row) {
    GameStats* stats = GameStats::Live();
    if (!stats) return;
    const int balance = stats->CoinsCount();
    // Writes the ladder price for the current level into the statistics, so the comparison below
    // does not use an outdated one.
    UpdatePowerUps();
    eng::Image* bar = (this->*row.bar).get();
    if (balance < row.price(*stats)) {
        // With a full bar there is nothing left to buy, so a lack of coins shows no notice.
        const bool full = bar && bar->fillAmount == 1.0f;
        if (!full) {
            eng::SetActive(notEnoughCoin, true);
            Invoke<&_StoreManagers::ShowPopUp>(0.5f);
        }
        return;
    }
    // After five levels the fraction is about 0.835 and a sixth is sold; after six it is about
    // 1.002 and the purchase ends here, before any charge.
    if (row.fraction(*stats) >= 1.0f) return;
    // Coins, level, price and the longer duration go together or not at all.
    eng::PlayerPrefs::Batch([&] {
        const float fraction = row.fraction(*stats) + kUpgradeStep;
        row.setFraction(*stats, fraction);
        SetFill(bar, fraction);
        // Read before the count rises, because UpdatePowerUps then replaces the price with the
        // next level's. Buying level 2 costs secondPowerClick; read after the refresh it would be
        // thirdPowerClick.
        const int charge = row.price(*stats);
        row.setCount(*stats, eng::SaturatingAdd(row.count(*stats), 1));
        UpdatePowerUps();
        eng::PlayerPrefs::SetFloat(this->*row.fractionKey, fraction);
        stats->SpendCoins(charge);
        this->*row.working += row.step;
        eng::PlayerPrefs::SetFloat(this->*row.extraKey, this->*row.working);
        // By now this is the price of the next level. After the sixth, NextPrice changes nothing
        // and the last price is stored again.
        eng::PlayerPrefs::SetInt(this->*row.priceKey, row.price(*stats));
    });
    dondParticleEffect();
    // The refresh inside the batch ran before SpendCoins; this one shows the reduced balance.
    UpdatePowerUps();
}

void _StoreManagers::dondParticleEffect() {
    if (SoundManager* sm = SoundManager::Instance()) sm->Play_OneShot(sm->alphabetSound);
    if (eng::GameObject* p = doneParticle.get()) {
        // Shown afresh, so a second purchase within the half second bursts again.
        p->SetActive(false);
        p->SetActive(true);
    }
    Invoke<&_StoreManagers::OffDoneParticle>(0.5f);
}

void _StoreManagers::OffDoneParticle() {
    eng::SetActive(doneParticle, false);
}

// Takes the notice down again, half a second after Buy put it up.
void _StoreManagers::ShowPopUp() {
    eng::SetActive(notEnoughCoin, false);
}

void _StoreManagers::StoreShowCallBack() {
    eng::SetActive(storeImage, true);
    ShowBalance(0);
    ShowBalance(1);
}

void _StoreManagers::CrossStoreShowCallBack() {
    ShowBalance(0);
    ShowBalance(1);
    eng::SetActive(storeImage, false);
}

void _StoreManagers::CloseStoreCallBack() {
    if (MenuManager* mm = MenuManager::Instance()) mm->PopMenu();
    UpdatePowerUps();
}

void _StoreManagers::CoinsPack1CallBack() {
    AdEmpty* ads = AdEmpty::Instance();
    if (!ads) return;
    eng::Ref<_StoreManagers> self(this);
    // The prompt spells out 15000, so it has to change together with kRewardCoins. The callback
    // looks up the statistics afresh when it runs and credits the coins even if the store is gone
    // by then; only the labels need the store.
    ads->ShowRewardPanel("是否观看广告\n获取15000金币", [self] {
        GameStats* stats = GameStats::Live();
        if (!stats) return;
        stats->EarnCoins(kRewardCoins);
        if (_StoreManagers* store = self.get()) {
            store->UpdatePowerUps();
            store->ShowBalance(1);
        }
    });
}
