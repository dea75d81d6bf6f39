#include "game/audio/SoundManager.h"

#include "engine/core/Singleton.h"
#include "game/data/GameStats.h"

ENG_DEFINE_COMPONENT(SoundManager) {}

SoundManager* SoundManager::Instance() {
    return eng::LookUpInstance(instance);
}

namespace {
void AssignAndPlay(eng::AudioSource* s, const SoundManager::Clip& clip) {
    if (!s) return;
    s->clip = clip;
    s->Play();
}
}  // namespace

void SoundManager::Play_BGM(const Clip& clip) {
    AssignAndPlay(BGM.get(), clip);
}
void SoundManager::Play_OtherLoop(const Clip& clip) {
    AssignAndPlay(otherLoop.get(), clip);
}
void SoundManager::Play_OneShot(const Clip& clip) {
    eng::AudioSource* s = oneshot.get();
    if (!s) return;
    s->Stop();
    s->PlayOneShot(clip);
}

void SoundManager::SetBGMVolume(float v) {
    if (eng::AudioSource* s = BGM.get()) s->volume = v;
}
void SoundManager::StopOtherLoop() {
    if (eng::AudioSource* s = otherLoop.get()) s->Stop();
}
void SoundManager::PlayOtherLoop() {
    if (eng::AudioSource* s = otherLoop.get()) s->Play();
}
void SoundManager::StopOneShot() {
    if (eng::AudioSource* s = oneshot.get()) s->Stop();
}
void SoundManager::SetMuted(bool muted) {
    for (auto* s : {oneshot.get(), otherLoop.get(), BGM.get()})
        if (s) s->mute = muted;
}

bool SoundManager::StoredSoundOn() {
    GameStats* stats = GameStats::Live();
    return !stats || stats->IsSoundOn() != "False";
}

// Every load builds the sources anew; a run may start without the main menu
// (a restart), so the sources take the stored switch here.
void SoundManager::Start() {
    SetMuted(!StoredSoundOn());
}
