#include "platform/sdl/AudioMixer.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/Audio.h"
#include "engine/core/SceneList.h"
#include "engine/core/World.h"

namespace sdl {

namespace {

// Adds `frames` samples of `clip` from `pos` (in clip samples) at `gain`;
// returns the position after them. With `loop` it wraps.
size_t AddVoice(const eng::AudioClip& clip, size_t pos, float gain, bool loop, float* out,
                int frames, int rate, bool& ended) {
    ended = false;
    const size_t n = clip.samples.size();
    if (n == 0 || clip.sampleRate <= 0) {
        ended = true;
        return 0;
    }
    if (pos >= n) {
        if (!loop) {
            ended = true;
            return pos;
        }
        pos %= n;
    }
    // Clip samples per output sample: a 22050 Hz clip at a rate of 44100 steps by 0.5, so every
    // second output falls halfway between two clip samples.
    const double step = static_cast<double>(clip.sampleRate) / static_cast<double>(rate);
    double p = static_cast<double>(pos);
    for (int i = 0; i < frames; ++i) {
        if (p >= static_cast<double>(n)) {
            if (!loop) {
                ended = true;
                break;
            }
            p = std::fmod(p, static_cast<double>(n));
        }
        const size_t a = static_cast<size_t>(p);
        // The last sample blends towards the first when looping and towards itself otherwise, so
        // the read stays in range.
        const size_t b = a + 1 < n ? a + 1 : (loop ? 0 : a);
        const float t = static_cast<float>(p - static_cast<double>(a));
        // At zero gain only the adding is skipped; p still advances, so a muted source keeps its
        // place in time.
        if (gain != 0) out[i] += (clip.samples[a] * (1 - t) + clip.samples[b] * t) * gain;
        p += step;
    }
    if (loop && p >= static_cast<double>(n)) p = std::fmod(p, static_cast<double>(n));
    // Rounding can give n itself, as 99.5 does in a 100-sample clip. The check at the top of the
    // next call then wraps it or ends the voice.
    return static_cast<size_t>(p + 0.5);
}

}  // namespace

void AudioMixer::MixSource(eng::AudioSource& s, float* out, int frames, float level) {
    const float gain = s.mute ? 0.0f : std::max(0.0f, s.volume) * std::clamp(level, 0.0f, 1.0f);
    if (s.isPlaying() && s.clip) {
        s.clip->Synthesize();
        bool ended = false;
        size_t next = AddVoice(*s.clip, s.mainPosition, gain, s.loop, out, frames, rate_, ended);
        if (ended) {
            s.mainPosition = 0;
            s.MarkFinished();
        } else {
            s.mainPosition = next;
        }
    }
    // One-shots that end leave; the rest move on.
    size_t kept = 0;
    for (size_t i = 0; i < s.oneShots.size(); ++i) {
        eng::AudioSource::Voice& v = s.oneShots[i];
        bool ended = !v.clip;
        if (v.clip) v.clip->Synthesize();
        if (v.clip)
            v.position =
                AddVoice(*v.clip, v.position, gain * v.gain, false, out, frames, rate_, ended);
        if (!ended) {
            if (kept != i) s.oneShots[kept] = std::move(v);
            ++kept;
        }
    }
    while (s.oneShots.size() > kept) s.oneShots.pop_back();
}

void AudioMixer::Mix(eng::World& world, float* out, int frames) {
    const eng::AudioMix& mix = eng::AudioMix::Of(world);
    // In the background: silence, and every sound waits where it is.
    if (!mix.heard) return;
    for (eng::Component* c : eng::SceneList::Of<eng::AudioSource>(world).Ordered()) {
        auto& s = static_cast<eng::AudioSource&>(*c);
        MixSource(s, out, frames, mix.Level(s.bus));
    }
}

AudioDevice::~AudioDevice() {
    if (device_) SDL_CloseAudioDevice(device_);
    if (device_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool AudioDevice::Open(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("no audio: ") + SDL_GetError();
        return false;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = mixer_.rate();
    // With no format changes allowed in the open call, SDL converts for the hardware itself, so
    // samples stay mono floats at the mixer's rate and have need not be read.
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 512;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device_) {
        error = std::string("no audio device: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    buffer_.resize(static_cast<size_t>(mixer_.rate()));  // a second at most per pump
    // SDL opens devices paused, so playback must be started.
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void AudioDevice::Pump(eng::World& world, float dt) {
    const int rate = mixer_.rate();
    // Gone to the background: what is queued goes unheard (silent within a
    // frame), and the device rests until the game is in front again.
    const bool heard = eng::AudioMix::Of(world).heard;
    if (device_ && heard != heard_) {
        if (!heard) SDL_ClearQueuedAudio(device_);
        SDL_PauseAudioDevice(device_, heard ? 0 : 1);
    }
    heard_ = heard;
    if (!heard) {
        owed_ = 0;
        return;
    }
    int frames = 0;
    if (device_) {
        // Keep about 70 ms queued: enough to ride out a slow frame.
        const int queued = static_cast<int>(SDL_GetQueuedAudioSize(device_) / sizeof(float));
        const int target = rate * 7 / 100;
        frames = std::max(0, target - queued);
    } else {
        // No device: the sources still move on with time.
        owed_ += static_cast<double>(dt) * rate;
        frames = static_cast<int>(owed_);
        owed_ -= frames;
        if (buffer_.empty()) buffer_.resize(static_cast<size_t>(rate));
    }
    frames = std::min(frames, static_cast<int>(buffer_.size()));
    if (frames <= 0) return;
    std::fill(buffer_.begin(), buffer_.begin() + frames, 0.0f);
    mixer_.Mix(world, buffer_.data(), frames);
    if (!device_) return;
    for (int i = 0; i < frames; ++i) {
        // A soft limit keeps a pile of effects from clipping harshly.
        float& s = buffer_[static_cast<size_t>(i)];
        s = std::tanh(s * 0.9f);
    }
    SDL_QueueAudio(device_, buffer_.data(), static_cast<Uint32>(frames * sizeof(float)));
}

}  // namespace sdl
