#pragma once
// The scenes by build index, the one on show, and the load asked for.
#include <functional>
#include <string>
#include <vector>

namespace eng {

class World;
class ObjectStore;

class SceneLoader {
  public:
    using Builder = std::function<void(World&)>;

    void Register(int buildIndex, std::string name, Builder build);
    // Whether a scene has that index; when none has, an error line says the
    // load is ignored.
    bool Known(int buildIndex) const;
    // A load at the end of the frame.
    void Request(int buildIndex) {
        if (Known(buildIndex)) pending_ = buildIndex;
    }
    // The load asked for, now taken; -1 when none is.
    int TakeRequest() {
        int s = pending_;
        pending_ = -1;
        return s;
    }
    // Every object not kept across loads goes, then the scene builds, its
    // objects waking together once it is done.
    void Load(int buildIndex, World& w, ObjectStore& objects);

    int active() const { return active_; }
    const std::string& activeName() const;

  private:
    struct Scene {
        int index;
        std::string name;
        Builder build;
    };
    const Scene* Find(int buildIndex) const;

    std::vector<Scene> scenes_;
    int active_ = -1;
    int pending_ = -1;
};

}  // namespace eng
