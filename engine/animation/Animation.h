#pragma once
// One animation player per model, with named clips.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"

namespace eng {

struct AnimationClip {
    std::string name;
    float length = 1;  // seconds
    bool loop = false;
};

class Animation : public Component {
    ENG_COMPONENT(Animation, Component)
  public:
    std::vector<AnimationClip> clips;
    std::string playAutomatically;  // clip started when the model first shows

    // Starts the clip from its beginning, stopping the others; false when the
    // model has no clip of that name.
    bool Play(std::string_view clip);
    void Stop();
    void Stop(std::string_view clip);
    bool IsPlaying(std::string_view clip) const;
    bool isPlaying() const { return current_ >= 0; }
    // The clip now playing, or "" for none.
    const std::string& currentClip() const;
    // The clip now playing, or nothing.
    const AnimationClip* current() const {
        return current_ >= 0 ? &clips[static_cast<size_t>(current_)] : nullptr;
    }
    float time() const { return time_; }
    const AnimationClip* GetClip(std::string_view clip) const;

    void Start() override;
    void Update() override;

  private:
    int current_ = -1;
    float time_ = 0;
};

}  // namespace eng
