/*
 * Declares a sound component with three sources and one parameterless operation for nearly every
 * sound, so that a control needs no clip of its own. The clips and sources are public fields that
 * the operations read at the moment of the call.
 */
#pragma once
#include <memory>

#include "engine/audio/Audio.h"
#include "engine/core/Object.h"

// A self-contained set of named sound operations for scene controls.
class _SoundManager : public eng::Component {
    ENG_COMPONENT(_SoundManager, eng::Component)
  public:
    using Clip = std::shared_ptr<eng::AudioClip>;
    // There is no search behind this: it yields nothing until Awake has set instance_, so callers
    // must check for null.
    static _SoundManager* Instance() { return instance_.get(); }

    eng::Ref<eng::AudioSource> _audioSource, BG_Source, TickAudioSource;
    Clip _gameplaySounds, MenuSounds, _buttonClickSound, _deathSound, _objectPickUp, _coinsPickIp,
        _SlideSound, _jumpSound, _flying, _hitCar, _WaterFall, _Running, _FallScreaming, tickSound;

    void MenuSound();
    void Play_Gameplay_Sound();
    void Play_ButtonClick_Sound();
    void Play_LevelComplete_Sound();
    void Pause_Resume_GameplaySounds(bool isPaused);
    void JumpSound();
    void SlideSound();
    void DeathSound();
    void FlyingSound();
    void HitCarSound();
    void ObjectPickUp();
    void CoinPickUp();
    void FallingSound();
    void WaterFall();
    void TickSound();

    void SetMuted(bool muted);

    void Awake() override;
    void Start() override;

  private:
    bool isSoundOn = true;
    static inline eng::Ref<_SoundManager> instance_;
};
