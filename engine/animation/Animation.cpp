/*
 * Plays one named clip at a time, kept as an index into `clips` with -1 for none. Play sets the
 * index and rewinds, and Update adds the frame's delta and wraps or stops at the clip's length.
 * Since the index is all that is kept, `clips` must not shrink or be reordered during play.
 */
#include "engine/animation/Animation.h"

#include "engine/core/World.h"

namespace eng {

ENG_DEFINE_COMPONENT(Animation) {}

const AnimationClip* Animation::GetClip(std::string_view clip) const {
    for (auto& c : clips)
        if (c.name == clip) return &c;
    return nullptr;
}

bool Animation::Play(std::string_view clip) {
    for (size_t i = 0; i < clips.size(); ++i)
        if (clips[i].name == clip) {
            current_ = static_cast<int>(i);
            time_ = 0;
            return true;
        }
    return false;
}

void Animation::Stop() {
    current_ = -1;
    time_ = 0;
}

void Animation::Stop(std::string_view clip) {
    if (IsPlaying(clip)) Stop();
}

bool Animation::IsPlaying(std::string_view clip) const {
    return current_ >= 0 && clips[static_cast<size_t>(current_)].name == clip;
}

const std::string& Animation::currentClip() const {
    static const std::string none;
    return current_ >= 0 ? clips[static_cast<size_t>(current_)].name : none;
}

void Animation::Start() {
    if (!playAutomatically.empty() && current_ < 0) Play(playAutomatically);
}

void Animation::Update() {
    if (current_ < 0) return;
    const AnimationClip& c = clips[static_cast<size_t>(current_)];
    time_ += Time::deltaTime();
    if (time_ < c.length) return;
    // Wrapping keeps the overshoot: a 1 s loop at 1.02 s goes on from 0.02 s. A zero-length loop
    // stops instead, as fmod by 0 gives NaN.
    if (c.loop && c.length > 0)
        time_ = std::fmod(time_, c.length);
    else
        Stop();  // a clip that ends is no longer playing
}

}  // namespace eng
