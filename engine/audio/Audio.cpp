#include "engine/audio/Audio.h"

namespace eng {

namespace {
bool g_recording = false;
std::vector<SoundEvent>& Events() {
    static std::vector<SoundEvent> events;
    return events;
}
}  // namespace

ENG_DEFINE_COMPONENT(AudioSource) {
    ENG_METHOD(Play);
    ENG_METHOD(Stop);
}

void AudioSource::SetRecording(bool on) {
    g_recording = on;
    if (!on) Events().clear();
}

std::vector<SoundEvent> AudioSource::TakeEvents() {
    std::vector<SoundEvent> out;
    out.swap(Events());
    return out;
}

void AudioSource::Record(const std::string& clipName, const char* mode) {
    if (g_recording) Events().push_back({gameObject().name, clipName, mode});
}

void AudioSource::Play() {
    mainPosition = 0;
    playing_ = clip != nullptr;
    Record(clip ? clip->name : "", "play");
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& c, float volumeScale) {
    if (!c) return;
    oneShots.push_back({c, 0, volumeScale});
    Record(c->name, "oneshot");
}

void AudioSource::Stop() {
    playing_ = false;
    mainPosition = 0;
    oneShots.clear();
    Record(clip ? clip->name : "", "stop");
}

}  // namespace eng
