#pragma once
#include <memory>

#include "engine/audio/Audio.h"
#include "engine/core/Object.h"

// The game's three sources (music, effects, looped effect) and its clips.
class SoundManager : public eng::Component {
    ENG_COMPONENT(SoundManager, eng::Component)
  public:
    static SoundManager* Instance();
    using Clip = std::shared_ptr<eng::AudioClip>;

    eng::Ref<eng::AudioSource> BGM, oneshot, otherLoop;
    Clip bgm, _buttonClickSound, _coinsPickUp, _jumpSound, _highScoreSound, _Slide,
        unicornPowerUpSound, alphabetSound;
    Clip _deathSound, _objectPickUp, _SlideSound, _hitCar, _Running;

    void Play_BGM(const Clip& clip);
    void Play_OtherLoop(const Clip& clip);
    void Play_OneShot(const Clip& clip);

    // The direct source uses of the other screens, null-safe.
    void SetBGMVolume(float v);
    void StopOtherLoop();
    void PlayOtherLoop();
    void StopOneShot();
    void SetMuted(bool muted);
    // The player's stored sound switch, as it stands now.
    static bool StoredSoundOn();
    // The player's music and effects levels (0..1): stored, and heard at once
    // (the sound switch still silences both).
    static void SetMusicLevel(float v);
    static void SetEffectsLevel(float v);
    // The stored levels, to the world's mix.
    static void ApplyStoredLevels();

    void Start() override;

  private:
    static inline eng::Ref<SoundManager> instance;
};
