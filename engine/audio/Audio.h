#pragma once
// Audio model: clips and sources. A backend mixes the playing sources.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/MadeOnce.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"

namespace eng {

struct AudioClip {
    std::string name;
    int sampleRate = 44100;
    std::vector<float> samples;  // mono, -1..1
    // A clip made in code may be synthesised only when first heard: until
    // then `samples` is empty and `synthesize` fills it, once. Readers of
    // the samples call Synthesize() first.
    std::function<void(AudioClip&)> synthesize;
    void Synthesize() { MakeOnce(synthesize, *this); }
    float length() const {
        return sampleRate > 0 ? static_cast<float>(samples.size()) / static_cast<float>(sampleRate)
                              : 0;
    }
};

// What a source was told to do, for tools that watch the game's sound.
struct SoundEvent {
    std::string source, clip, mode;  // mode: "play", "oneshot", "stop"
};

// Which of the player's two levels a source is heard at.
enum class AudioBus : int32_t { Effects = 0, Music = 1 };

// The player's levels over every source of a world, music and effects
// apart, on top of each source's own volume (which the game sets as it
// plays). They outlast scene loads; a backend's mixer multiplies them in.
// In the background (the application without focus: a window left or
// minimised, a hidden page, a phone's app behind another) nothing is heard
// and nothing moves on: every sound comes back where it was.
class AudioMix : public WorldSystem {
  public:
    // The world's, made on first use.
    static AudioMix& Of(World& w);
    float music = 1, effects = 1;  // 0..1
    bool heard = true;             // false in the background
    float Level(AudioBus bus) const { return bus == AudioBus::Music ? music : effects; }
    void FocusChanged(bool hasFocus) override { heard = hasFocus; }
};

class AudioSource : public Component {
    ENG_COMPONENT(AudioSource, Component)
  public:
    std::shared_ptr<AudioClip> clip;
    float volume = 1;
    bool mute = false;
    bool loop = false;
    AudioBus bus = AudioBus::Effects;

    // Starts `clip` from its beginning (cutting what it played).
    void Play();
    // Plays `c` once over whatever the source plays, keeping its clip.
    void PlayOneShot(const std::shared_ptr<AudioClip>& c, float volumeScale = 1);
    void Stop();
    bool isPlaying() const { return playing_; }

    // Voices now sounding on this source, for the mixer: the main clip at
    // `mainPosition` samples, and one-shots.
    struct Voice {
        std::shared_ptr<AudioClip> clip;
        size_t position = 0;
        float gain = 1;
    };
    size_t mainPosition = 0;
    std::vector<Voice> oneShots;
    void MarkFinished() { playing_ = false; }

    // The mixer would add something of this source now: its clip or a
    // one-shot still sounds, and it is neither muted nor at volume 0.
    bool Sounding() const;
    // Moves the clip and the one-shots on by `seconds` as a mixer would that
    // plays them nowhere: where no mixer runs, sounds still end.
    void MoveOn(double seconds);
    // Any source of `w` that the mixer plays (enabled, on an active object)
    // is sounding, at a level above 0, with the world heard (AudioMix).
    static bool AnySounding(World& w);
    // MoveOn for every source of `w` that the mixer plays; nothing in the
    // background.
    static void MoveAllOn(World& w, double seconds);
    // Mixed while enabled: on the world's list of sources (SceneList).
    void OnEnable() override;
    void OnDisable() override;

    // Every instruction to every source goes here while recording is on; the latest
    // kSoundJournal of them wait to be taken, and the older ones are counted.
    static constexpr std::size_t kSoundJournal = 1000;
    static void SetRecording(bool on);
    static std::vector<SoundEvent> TakeEvents();
    // How many instructions were let go since this was last asked.
    static std::size_t TakeDroppedEvents();

  private:
    void Record(const std::string& clipName, const char* mode);
    bool playing_ = false;
};

}  // namespace eng
