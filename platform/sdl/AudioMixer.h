#pragma once
// Mixes the engine's audio sources: each source's main clip (looping or
// not) and its one-shots, at the source's volume times the player's level
// for its bus (music or effects), silent while muted. Mixing
// follows real time, so sound goes on while the game's time scale is 0.
#include <string>
#include <vector>

namespace eng {
class World;
class AudioSource;
}  // namespace eng

namespace sdl {

class AudioMixer {
  public:
    explicit AudioMixer(int rate = 44100) : rate_(rate) {}
    int rate() const { return rate_; }
    // Adds `frames` mono samples of every sounding source of `world` to
    // `out` and moves the sources on by as much. Allocates nothing.
    void Mix(eng::World& world, float* out, int frames);
    // The same for one source, heard at `level` (its bus's, 0..1).
    void MixSource(eng::AudioSource& s, float* out, int frames, float level = 1);

  private:
    int rate_;
};

// The SDL audio device fed from the main thread, a little ahead of time.
class AudioDevice {
  public:
    AudioDevice() = default;
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // False with `error` when there is no audio device; the game then runs
    // silently (sources still move on with time).
    bool Open(std::string& error);
    bool isOpen() const { return device_ != 0; }
    // Keeps the device fed for the frame of `dt` seconds; in the background
    // (AudioMix::heard false) silent at once, and resting.
    void Pump(eng::World& world, float dt);

  private:
    unsigned device_ = 0;
    AudioMixer mixer_;
    std::vector<float> buffer_;
    double owed_ = 0;  // samples of time not yet mixed while silent
    bool heard_ = true;
};

}  // namespace sdl
