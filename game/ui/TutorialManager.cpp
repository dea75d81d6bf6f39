/*
 * Teaches a newcomer the moves during a run. On the first playing frame TutorialCues::Update plans
 * the lessons still missing, in order of z, then takes each through placed, hinted, moved and
 * passed. Hint has TutorialManager show the words and picture, and has PlayerScript hold a jump or
 * roll until it clears the obstacle. TutorialLessons keeps what is learnt; isTutorialPlay, backed
 * by the preference under `value`, stops hints and lessons alike.
 */
#include "game/ui/TutorialManager.h"

#include <cmath>

#include "engine/core/Input.h"
#include "engine/core/World.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/core/RunState.h"
#include "game/core/RunTuning.h"
#include "game/runner/PlayerScript.h"
#include "game/track/BlockManager.h"
#include "game/track/ObjectPooling.h"

ENG_DEFINE_COMPONENT(TutorialManager) {
    ENG_METHOD(JumpText);
    ENG_METHOD(SlideText);
    ENG_METHOD(TiltLeftRight);
    ENG_METHOD(SteerText);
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
// Said as her device has it: a swipe on a touch screen, a drag (or a key)
// with a mouse.
void Say(const TutorialManager::Words& w) {
    if (eng::Text* t = w.line.get()) t->text = eng::Input::touchScreen() ? w.touch : w.pointer;
}
}  // namespace

void TutorialManager::Awake() {
    Instance = this;
    // Each hint wakes once now, so that showing it in a run costs nothing new.
    for (eng::GameObject* o :
         {ObjectOf(upArrow), ObjectOf(DownArrow), LeftRight.get(), Steer.get()})
        if (o) {
            o->SetActive(true);
            o->SetActive(false);
        }
    // And so does its timer (hiding nothing yet).
    Invoke<&TutorialManager::DisAbleText>(0);
    // With no key yet, 0 is stored and the tutorial is on. Later starts keep it on while the
    // number is 0; any other, such as the 1 from TutorailOff, turns it off.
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
    Say(jumpWords);
    Show(ObjectOf(upArrow));
    Invoke<&TutorialManager::DisAbleText>(kHintTime);
}

void TutorialManager::SlideText() {
    if (!isTutorialPlay) return;
    Say(slideWords);
    Show(ObjectOf(DownArrow));
    Invoke<&TutorialManager::DisAbleText>(kHintTime);
}

void TutorialManager::TiltLeftRight() {
    if (!isTutorialPlay) return;
    Say(laneWords);
    Show(LeftRight.get());
    Invoke<&TutorialManager::DisAbleText>(kHintTime);
}

void TutorialManager::SteerText() {
    if (!isTutorialPlay) return;
    Say(steerWords);
    Say(steerMore);
    Show(Steer.get());
    // First in a run: no earlier timer cuts it short.
    CancelInvoke<&TutorialManager::DisAbleText>();
    Invoke<&TutorialManager::DisAbleText>(kSteerTime);
}

void TutorialManager::DisAbleText() {
    eng::SetActive(LeftRight, false);
    eng::SetActive(Steer, false);
    if (eng::GameObject* o = ObjectOf(DownArrow)) o->SetActive(false);
    if (eng::GameObject* o = ObjectOf(upArrow)) o->SetActive(false);
}

void TutorialManager::GameOver() {
    DisAbleText();
}

void TutorialManager::TutorailOff() {
    // The stored 1 keeps later starts quiet; the flag ends the hints in this run.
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
    // Home is read once, before the first shift. Read again at a later showing, it could take a
    // half-nudged place for home and let the arrow drift.
    if (!homed_) {
        home_ = rt->anchoredPosition;
        homed_ = true;
    }
    t_ += eng::Time::deltaTime();
    // With period 0.9, reach 14 and a way of length 1, an up or down arrow is 14 out at 0.45 s and
    // home at 0.9 s; a sideways one is at +14 at 0.225 s and -14 at 0.675 s.
    const float phase = t_ / period * 2 * 3.14159265f;
    // Up or down: out and back; sideways: to one side and the other.
    const float along = way.x != 0 ? std::sin(phase) : 0.5f - 0.5f * std::cos(phase);
    rt->anchoredPosition = home_ + way * (reach * along);
}

ENG_DEFINE_COMPONENT(TutorialCues) {}

namespace {
constexpr float kCell = 25;  // an obstacle's cell along the track

// Where an obstacle's deadly volume begins past its origin.
float FaceOffset(const eng::GameObject& o) {
    // A centre z of 12 and a size z of 4 give 10. Without a box the origin counts as the face.
    const auto* box = o.GetComponent<eng::BoxCollider>();
    return box ? box->center.z - box->size.z / 2 : 0;
}

float Radius(const PlayerScript& runner) {
    const eng::CharacterController* cc = runner.controller.get();
    return cc ? cc->radius : 0;
}
}  // namespace

void TutorialCues::Plan() {
    // Set before the early return, so a run with nothing to teach is not planned again each frame;
    // count_ then stays 0.
    planned_ = true;
    const BlockManager* bm = BlockManager::instance();
    const int missing = TutorialLessons::Missing();
    if (!bm || !missing || bm->openingUntil() <= bm->openingFrom()) return;
    float z = bm->openingFrom() + TutorialLessons::kFirstLesson;
    for (TutorialLessons::Lesson move :
         {TutorialLessons::Jump, TutorialLessons::Roll, TutorialLessons::Lane}) {
        // Learnt moves leave no gap: with Roll and Lane missing, Roll takes the first place, Lane
        // the next, and spareZ_ ends one kSpacing after Lane.
        if (!(missing & move)) continue;
        lessons_[count_++].move = move;
        lessons_[count_ - 1].z = z;
        z += TutorialLessons::kSpacing;
    }
    spareZ_ = z;
}

void TutorialCues::Place(Lesson& l) {
    // Marked even if nothing can be put down, so Update does not retry. Without a first piece the
    // lesson is never hinted and so not learnt.
    l.placed = true;
    ObjectPoolingManager* pools = ObjectPoolingManager::instance();
    PlayerScript* runner = PlayerScript::instance();
    const RunTuning* tuning = RunTuning::Live();
    if (!pools || !runner || !tuning || tuning->lanePositions.size() < 3) return;
    auto put = [&](eng::Ref<ObjectPooling>& pool, int lane, size_t slot) {
        ObjectPooling* p = pool.get();
        eng::GameObject* o = p ? p->GetObject() : nullptr;
        if (!o) return;
        o->transform().SetPosition({tuning->lanePositions[static_cast<size_t>(lane)], 0, l.z});
        o->SetActive(true);
        l.pieces[slot] = o;
    };
    switch (l.move) {
        case TutorialLessons::Jump:
            for (int lane = 0; lane < 3; ++lane) put(pools->smallBarigadePool, lane, lane);
            break;
        case TutorialLessons::Roll:
            for (int lane = 0; lane < 3; ++lane) put(pools->largeBarigadePool, lane, lane);
            break;
        default:
            // Her lane at placement; she may have left it by the time the hint is due.
            l.lane = runner->currentLane;
            put(pools->redTrainPool, l.lane, 0);
            break;
    }
}

float TutorialCues::FaceAhead(const Lesson& l) const {
    const PlayerScript* runner = PlayerScript::instance();
    const eng::GameObject* piece = l.pieces[0].get();
    if (!runner || !piece) return 0;
    return l.z + FaceOffset(*piece) - runner->transform().position().z - Radius(*runner);
}

void TutorialCues::Hint(Lesson& l) {
    TutorialManager* tm = TutorialManager::Instance.get();
    PlayerScript* runner = PlayerScript::instance();
    const RunTuning* tuning = RunTuning::Live();
    const eng::GameObject* piece = l.pieces[0].get();
    if (!tm || !runner || !tuning || !piece) return;
    // Out of the train's way already: nothing to ask.
    if (l.move == TutorialLessons::Lane && runner->currentLane != l.lane) return;
    // A Lane lesson she is already clear of stays unhinted, so Update asks again each frame and
    // stepping back in front of the train still brings the hint.
    l.hinted = true;
    // A held move is made when the obstacle's origin is this close.
    const float face = FaceOffset(*piece);
    switch (l.move) {
        case TutorialLessons::Jump: {
            tm->JumpText();
            // Her peak over the barricade's middle.
            const float rise = runner->speed * tuning->jumpHeight / tuning->gravity;
            // jumpHeight / gravity serves as the time to the peak. At speed 20, 10 / 25 gives a
            // rise of 8; a face 11 past the origin makes 8 - 11 - 0.5 = -3.5, so she jumps 7.5
            // before the face and peaks 0.5 beyond it.
            runner->HoldMove(PlayerScript::Move::Jump, *piece, rise - face - 0.5f);
            break;
        }
        // Her front is speed * rollLead from the face when the roll starts: 9 units at speed 20.
        case TutorialLessons::Roll:
            tm->SlideText();
            // Rolling well before she reaches it, and still when she is under it.
            runner->HoldMove(PlayerScript::Move::Roll, *piece,
                             runner->speed * rollLead + Radius(*runner) - face);
            break;
        default:
            tm->TiltLeftRight();
            break;
    }
}

void TutorialCues::Passed(Lesson& l) {
    // Done on every path, so a hold does not outlast its obstacle.
    if (PlayerScript* runner = PlayerScript::instance()) runner->ReleaseHeldMove();
    if (l.hinted && l.moved) {
        TutorialLessons::Learn(l.move);
        if (TutorialLessons::Missing() == 0)
            if (TutorialManager* tm = TutorialManager::Instance.get()) tm->TutorailOff();
        return;
    }
    // Not learnt: once more where the stretch has room.
    const BlockManager* bm = BlockManager::instance();
    // One repeat at most, and its whole cell must fit: with spareZ_ 400 and the stretch ending at
    // 420, 425 is too far.
    if (spareUsed_ || count_ >= lessons_.size() || !bm || spareZ_ + kCell > bm->openingUntil())
        return;
    spareUsed_ = true;
    lessons_[count_] = Lesson{};
    lessons_[count_].move = l.move;
    lessons_[count_].z = spareZ_;
    // Added last and at the farthest z, the repeat keeps the order that current_ steps through.
    ++count_;
}

void TutorialCues::Update() {
    TutorialManager* tm = TutorialManager::Instance.get();
    PlayerScript* runner = PlayerScript::instance();
    if (!tm || !tm->isTutorialPlay || !runner) return;
    const Game::GameState run = Game::gameState;
    // The plan and current_ are kept, so a continued run resumes at the same lesson.
    if (run == Game::GameState::GameOver) {
        // A continue may bring her back; the next run teaches what is missing.
        if (current_ < count_ && lessons_[current_].hinted) tm->GameOver();
        runner->ReleaseHeldMove();
        return;
    }
    if (run != Game::GameState::Playing) return;
    if (!planned_) {
        Plan();
        // Her first run shows how to steer, once.
        if (!(TutorialLessons::Learnt() & TutorialLessons::Steer)) {
            tm->SteerText();
            TutorialLessons::Learn(TutorialLessons::Steer);
        }
    }
    const float z = runner->transform().position().z;
    // Looks past the current lesson: with placeAhead 185, one at z 500 is placed once she reaches
    // 315.
    for (size_t i = current_; i < count_; ++i)
        if (!lessons_[i].placed && z >= lessons_[i].z - placeAhead) Place(lessons_[i]);
    if (current_ >= count_) return;
    Lesson& l = lessons_[current_];
    if (!l.placed) return;
    // Scaled by speed to give the same warning time: 44 units at speed 20.
    if (!l.hinted && FaceAhead(l) <= runner->speed * hintLead) Hint(l);
    // Once true, moved stays true, since a jump or roll can be over before she has passed the
    // cell.
    if (l.hinted && !l.moved) {
        switch (l.move) {
            case TutorialLessons::Jump:
                l.moved = runner->hasJumpedFromGround;
                break;
            case TutorialLessons::Roll:
                l.moved = runner->isRolling;
                break;
            default:
                l.moved = runner->currentLane != l.lane;
                break;
        }
    }
    // A lesson at 500 ends beyond 525. Passed may append the repeat, which current_ can then
    // reach.
    if (z > l.z + kCell) {
        Passed(l);
        ++current_;
    }
}
