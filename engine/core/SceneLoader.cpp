/*
 * Keeps scenes by build index and replaces the one on show: objects not kept are destroyed, then
 * the scene's builder fills the world.
 */
#include "engine/core/SceneLoader.h"

#include "engine/core/Log.h"
#include "engine/core/ObjectStore.h"

namespace eng {

void SceneLoader::Register(int buildIndex, std::string name, Builder build) {
    for (auto& s : scenes_)
        if (s.index == buildIndex) {
            s = {buildIndex, std::move(name), std::move(build)};
            return;
        }
    scenes_.push_back({buildIndex, std::move(name), std::move(build)});
}

const SceneLoader::Scene* SceneLoader::Find(int buildIndex) const {
    for (auto& s : scenes_)
        if (s.index == buildIndex) return &s;
    return nullptr;
}

bool SceneLoader::Known(int buildIndex) const {
    if (Find(buildIndex)) return true;
    Log::Error("scene " + std::to_string(buildIndex) + " is not registered; load ignored");
    return false;
}

const std::string& SceneLoader::activeName() const {
    static const std::string none;
    const Scene* s = Find(active_);
    return s ? s->name : none;
}

// The index must be one that Known accepts, as both of World's load paths make sure beforehand.
void SceneLoader::Load(int buildIndex, World& w, ObjectStore& objects) {
    objects.DestroyUnkept();
    objects.Flush();
    const Scene* scene = Find(buildIndex);
    active_ = buildIndex;
    ObjectStore::BuildScope scope(objects);
    // Run from a copy, because a builder that calls Register could replace or move the stored one
    // while it executes.
    Builder build = scene->build;
    build(w);
}

}  // namespace eng
