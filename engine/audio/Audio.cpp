#include "engine/audio/Audio.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/SceneList.h"

namespace eng {

namespace {
bool g_recording = false;

// Recorded instructions keep their names once, in a table that only grows
// with names not seen before, so that recording allocates nothing in play.
struct Recorded {
    const std::string* source;
    const std::string* clip;
    const char* mode;
};
// The latest instructions since they were last taken, in a ring: a game that runs
// for hours between looks keeps a bounded journal and counts what it let go.
struct Journal {
    std::vector<Recorded> ring;  // kSoundJournal entries once recording
    std::size_t start = 0, count = 0;
    std::size_t dropped = 0;
    void Clear() { start = count = 0; }
    void Add(const Recorded& r) {
        if (ring.size() < AudioSource::kSoundJournal) ring.resize(AudioSource::kSoundJournal);
        if (count == ring.size()) {
            ring[start] = r;
            start = (start + 1) % ring.size();
            ++dropped;
        } else {
            ring[(start + count++) % ring.size()] = r;
        }
    }
};
Journal& Events() {
    static Journal journal;
    return journal;
}
const std::string* Intern(const std::string& name) {
    static std::vector<std::unique_ptr<std::string>> names;
    for (const auto& n : names)
        if (*n == name) return n.get();
    names.push_back(std::make_unique<std::string>(name));
    return names.back().get();
}
}  // namespace

AudioMix& AudioMix::Of(World& w) {
    if (AudioMix* m = w.GetSystem<AudioMix>()) return *m;
    AudioMix& m = w.AddSystem<AudioMix>();
    m.heard = w.applicationFocused();
    return m;
}

ENG_DEFINE_COMPONENT(AudioSource) {
    ENG_METHOD(Play);
    ENG_METHOD(Stop);
}

void AudioSource::OnEnable() {
    SceneList::Of<AudioSource>(world()).Add(*this);
}
void AudioSource::OnDisable() {
    SceneList::Of<AudioSource>(world()).Remove(*this);
}

void AudioSource::SetRecording(bool on) {
    g_recording = on;
    if (on) Events().ring.resize(kSoundJournal);
    if (!on) {
        Events().Clear();
        Events().dropped = 0;
    }
}

std::vector<SoundEvent> AudioSource::TakeEvents() {
    Journal& j = Events();
    std::vector<SoundEvent> out;
    out.reserve(j.count);
    for (std::size_t i = 0; i < j.count; ++i) {
        const Recorded& e = j.ring[(j.start + i) % j.ring.size()];
        out.push_back({*e.source, *e.clip, e.mode});
    }
    j.Clear();
    return out;
}

std::size_t AudioSource::TakeDroppedEvents() {
    return std::exchange(Events().dropped, 0);
}

void AudioSource::Record(const std::string& clipName, const char* mode) {
    if (g_recording) Events().Add({Intern(gameObject().name), Intern(clipName), mode});
}

void AudioSource::Play() {
    mainPosition = 0;
    // With no clip nothing plays, yet the instruction is still recorded, under an empty clip name.
    playing_ = clip != nullptr;
    Record(clip ? clip->name : "", "play");
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& c, float volumeScale) {
    if (!c) return;
    oneShots.push_back({c, 0, volumeScale});
    Record(c->name, "oneshot");
}

bool AudioSource::Sounding() const {
    if (mute || volume <= 0) return false;
    if (playing_ && clip) return true;
    return std::any_of(oneShots.begin(), oneShots.end(),
                       [](const Voice& v) { return v.clip && v.gain > 0; });
}

namespace {
// Where a voice of `clip` at `position` is `seconds` later; false once it
// has ended. As the mixer: a clip with no samples ends at once, and one that
// has just reached its last sample ends on the next move.
bool Ahead(AudioClip& clip, size_t& position, double seconds, bool loop) {
    clip.Synthesize();
    const size_t n = clip.samples.size();
    if (n == 0 || clip.sampleRate <= 0) return false;
    const auto step = static_cast<size_t>(std::llround(std::max(0.0, seconds) * clip.sampleRate));
    if (loop) {
        position = (position % n + step) % n;
        return true;
    }
    if (position >= n || position + step > n) return false;
    position += step;
    return true;
}
}  // namespace

void AudioSource::MoveOn(double seconds) {
    if (playing_ && clip && !Ahead(*clip, mainPosition, seconds, loop)) {
        mainPosition = 0;
        playing_ = false;
    }
    std::erase_if(oneShots,
                  [&](Voice& v) { return !v.clip || !Ahead(*v.clip, v.position, seconds, false); });
}

bool AudioSource::AnySounding(World& w) {
    const AudioMix& mix = AudioMix::Of(w);
    if (!mix.heard) return false;
    for (Component* c : SceneList::Of<AudioSource>(w).Ordered()) {
        auto* s = static_cast<AudioSource*>(c);
        if (s->Sounding() && mix.Level(s->bus) > 0) return true;
    }
    return false;
}

void AudioSource::MoveAllOn(World& w, double seconds) {
    // In the background every sound waits where it is.
    if (!AudioMix::Of(w).heard) return;
    for (Component* c : SceneList::Of<AudioSource>(w).Ordered())
        static_cast<AudioSource*>(c)->MoveOn(seconds);
}

void AudioSource::Stop() {
    playing_ = false;
    mainPosition = 0;
    oneShots.clear();
    Record(clip ? clip->name : "", "stop");
}

}  // namespace eng
