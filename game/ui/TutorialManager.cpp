#include "game/ui/TutorialManager.h"

#include <cmath>

#include "engine/core/World.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/core/RunState.h"
#include "game/runner/PlayerScript.h"

ENG_DEFINE_COMPONENT(TutorialManager) {
    ENG_METHOD(JumpText);
    ENG_METHOD(SlideText);
    ENG_METHOD(TiltLeftRight);
    ENG_METHOD(DisAbleText);
    ENG_METHOD(GameOver);
    ENG_METHOD(TutorailOff);
    ENG_METHOD(StartTutorail);
}

namespace {
void Show(eng::GameObject* o) {
    if (o) o->SetActive(true);
}
eng::GameObject* ObjectOf(const eng::Ref<eng::Image>& i) {
    return i.get() ? &i->gameObject() : nullptr;
}
}  // namespace

void TutorialManager::Awake() {
    Instance = this;
    // Each hint wakes once now, so that showing it in a run costs nothing new.
    for (eng::GameObject* o : {ObjectOf(upArrow), ObjectOf(DownArrow), LeftRight.get()})
        if (o) {
            o->SetActive(true);
            o->SetActive(false);
        }
    // And so does its timer (hiding nothing yet).
    Invoke<&TutorialManager::DisAbleText>(0);
    if (!eng::PlayerPrefs::HasKey(value)) {
        eng::PlayerPrefs::SetInt(value, 0);
        isTutorialPlay = true;
    } else {
        isTutorialPlay = eng::PlayerPrefs::GetInt(value, 0) == 0;
    }
}

// The one hide hides every hint: a hint asked for within 2 s of another goes
// with the first one's timer.
void TutorialManager::JumpText() {
    if (!isTutorialPlay) return;
    Show(ObjectOf(upArrow));
    Invoke<&TutorialManager::DisAbleText>(kHintTime);
}

void TutorialManager::SlideText() {
    if (!isTutorialPlay) return;
    Show(ObjectOf(DownArrow));
    Invoke<&TutorialManager::DisAbleText>(kHintTime);
}

void TutorialManager::TiltLeftRight() {
    if (!isTutorialPlay) return;
    Show(LeftRight.get());
    Invoke<&TutorialManager::DisAbleText>(kHintTime);
}

void TutorialManager::DisAbleText() {
    eng::SetActive(LeftRight, false);
    if (eng::GameObject* o = ObjectOf(DownArrow)) o->SetActive(false);
    if (eng::GameObject* o = ObjectOf(upArrow)) o->SetActive(false);
}

void TutorialManager::GameOver() {
    DisAbleText();
}

void TutorialManager::TutorailOff() {
    eng::PlayerPrefs::SetInt(value, 1);
    isTutorialPlay = false;
}

// ---------------------------------------------------------------- cues

ENG_DEFINE_COMPONENT(HintNudge) {}

void HintNudge::OnEnable() {
    t_ = 0;
}

void HintNudge::Update() {
    auto* rt = gameObject().GetComponent<eng::RectTransform>();
    if (!rt) return;
    if (!homed_) {
        home_ = rt->anchoredPosition;
        homed_ = true;
    }
    t_ += eng::Time::deltaTime();
    const float phase = t_ / period * 2 * 3.14159265f;
    // Up or down: out and back; sideways: to one side and the other.
    const float along = way.x != 0 ? std::sin(phase) : 0.5f - 0.5f * std::cos(phase);
    rt->anchoredPosition = home_ + way * (reach * along);
}

ENG_DEFINE_COMPONENT(TutorialCues) {}

bool TutorialCues::Ahead(std::string_view tag) const {
    PlayerScript* runner = PlayerScript::instance();
    eng::World* w = eng::World::Current();
    if (!runner || !w) return false;
    const eng::Vec3 at = runner->transform().position();
    bool found = false;
    w->ForEachActiveWithTag(tag, [&](eng::GameObject& o) {
        const eng::Vec3 p = o.transform().position();
        const float ahead = p.z - at.z;
        if (ahead > 0 && ahead <= cueDistance && std::fabs(p.x - at.x) < laneHalfWidth)
            found = true;
    });
    return found;
}

void TutorialCues::Update() {
    TutorialManager* tm = TutorialManager::Instance.get();
    if (!tm || !tm->isTutorialPlay || ended_) return;
    const Game::GameState run = Game::gameState;
    if (run == Game::GameState::GameOver) {
        // Her first run is over: the hints have had their chance.
        ended_ = true;
        tm->GameOver();
        tm->TutorailOff();
        return;
    }
    if (run != Game::GameState::Playing) return;
    if (!jumpAsked_ && Ahead("SmallBarigade")) {
        jumpAsked_ = true;
        tm->JumpText();
    }
    if (!slideAsked_ && Ahead("LargeBarigade")) {
        slideAsked_ = true;
        tm->SlideText();
    }
    if (!laneAsked_ && Ahead("Train")) {
        laneAsked_ = true;
        tm->TiltLeftRight();
    }
}
