/*
 * Plays a named sound for each operation that scene controls can call by name. Music goes to
 * BG_Source, the tick to TickAudioSource and the remaining effects to _audioSource. Awake
 * publishes the instance and starts the menu music; Start then sets the mute flags from the switch
 * that SoundManager reads.
 */
#include "game/audio/_SoundManager.h"

#include "game/audio/SoundManager.h"

ENG_DEFINE_COMPONENT(_SoundManager) {
    ENG_METHOD(MenuSound);
    ENG_METHOD(Play_Gameplay_Sound);
    ENG_METHOD(Play_ButtonClick_Sound);
    ENG_METHOD(Play_LevelComplete_Sound);
    ENG_METHOD(Pause_Resume_GameplaySounds);
    ENG_METHOD(JumpSound);
    ENG_METHOD(SlideSound);
    ENG_METHOD(DeathSound);
    ENG_METHOD(FlyingSound);
    ENG_METHOD(HitCarSound);
    ENG_METHOD(ObjectPickUp);
    ENG_METHOD(CoinPickUp);
    ENG_METHOD(FallingSound);
    ENG_METHOD(WaterFall);
    ENG_METHOD(TickSound);
}

namespace {
// Replaces the clip of the source, so whatever it was playing as its main clip gives way; OneShot
// below leaves that clip assigned.
void AssignAndPlay(const eng::Ref<eng::AudioSource>& r, const _SoundManager::Clip& c) {
    if (eng::AudioSource* s = r.get()) {
        s->clip = c;
        s->Play();
    }
}
void OneShot(const eng::Ref<eng::AudioSource>& r, const _SoundManager::Clip& c) {
    if (eng::AudioSource* s = r.get()) s->PlayOneShot(c);
}
}  // namespace

void _SoundManager::Awake() {
    instance_ = this;
    (void)isSoundOn;
    MenuSound();
}

void _SoundManager::Start() {
    // The music assigned in Awake is already playing here; muting silences it without stopping it.
    SetMuted(!SoundManager::StoredSoundOn());
}

void _SoundManager::SetMuted(bool muted) {
    for (auto* s : {_audioSource.get(), BG_Source.get(), TickAudioSource.get()})
        if (s) s->mute = muted;
}

void _SoundManager::MenuSound() {
    AssignAndPlay(BG_Source, MenuSounds);
}
void _SoundManager::Play_Gameplay_Sound() {
    AssignAndPlay(BG_Source, _gameplaySounds);
}
void _SoundManager::Play_ButtonClick_Sound() {
    OneShot(_audioSource, _buttonClickSound);
}
void _SoundManager::Play_LevelComplete_Sound() {
    if (eng::AudioSource* s = _audioSource.get()) s->Stop();
    AssignAndPlay(_audioSource, _jumpSound);
}
// Works through the mute flag, so the clips stay assigned and no Play call is needed on resume.
// The tick source is left out and keeps its own mute state.
void _SoundManager::Pause_Resume_GameplaySounds(bool isPaused) {
    for (auto* s : {_audioSource.get(), BG_Source.get()})
        if (s) s->mute = isPaused;
}
void _SoundManager::JumpSound() {
    AssignAndPlay(_audioSource, _jumpSound);
}
void _SoundManager::SlideSound() {
    AssignAndPlay(_audioSource, _SlideSound);
}
void _SoundManager::DeathSound() {
    OneShot(_audioSource, _deathSound);
}
void _SoundManager::FlyingSound() {
    OneShot(_audioSource, _flying);
}
void _SoundManager::HitCarSound() {
    OneShot(_audioSource, _hitCar);
}
void _SoundManager::ObjectPickUp() {
    OneShot(_audioSource, _objectPickUp);
}
void _SoundManager::CoinPickUp() {
    OneShot(_audioSource, _coinsPickIp);
}
void _SoundManager::FallingSound() {
    OneShot(_audioSource, _FallScreaming);
}
void _SoundManager::WaterFall() {
    // Both clips are started as one-shots on the same source, so they sound together.
    OneShot(_audioSource, _FallScreaming);
    OneShot(_audioSource, _WaterFall);
}
void _SoundManager::TickSound() {
    OneShot(TickAudioSource, tickSound);
}
