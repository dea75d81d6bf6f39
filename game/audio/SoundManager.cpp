/*
 * Plays music, single effects and a looped effect through three audio sources, and skips a source
 * that is missing. The player's sound switch mutes the sources themselves, while the music and
 * effects levels pass through GameStats into the world's mix. Start applies both to newly built
 * sources.
 */
#include "game/audio/SoundManager.h"

#include "engine/core/Singleton.h"
#include "engine/core/World.h"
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
// The Stop cuts off the effect still playing, so effects on this source replace each other instead
// of overlapping.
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
// Muting leaves volume and playback alone, so sound returns at its former level.
void SoundManager::SetMuted(bool muted) {
    for (auto* s : {oneshot.get(), otherLoop.get(), BGM.get()})
        if (s) s->mute = muted;
}

bool SoundManager::StoredSoundOn() {
    GameStats* stats = GameStats::Live();
    // Sound counts as on without live stats, and for any stored text except "False".
    return !stats || stats->IsSoundOn() != "False";
}

namespace {
eng::AudioMix* Mix() {
    eng::World* w = eng::World::Current();
    return w ? &eng::AudioMix::Of(*w) : nullptr;
}
}  // namespace

// The level reaches the mix by way of the store, so without live stats the call changes nothing.
void SoundManager::SetMusicLevel(float v) {
    if (GameStats* stats = GameStats::Live()) stats->MusicVolume(v);
    ApplyStoredLevels();
}
void SoundManager::SetEffectsLevel(float v) {
    if (GameStats* stats = GameStats::Live()) stats->EffectsVolume(v);
    ApplyStoredLevels();
}
void SoundManager::ApplyStoredLevels() {
    GameStats* stats = GameStats::Live();
    eng::AudioMix* mix = Mix();
    if (!stats || !mix) return;
    mix->music = stats->MusicVolume();
    mix->effects = stats->EffectsVolume();
}

// Every load builds the sources anew; a run may start without the main menu
// (a restart), so the sources take the stored switch and levels here.
void SoundManager::Start() {
    SetMuted(!StoredSoundOn());
    ApplyStoredLevels();
}
