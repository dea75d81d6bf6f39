#pragma once
#include "engine/core/World.h"

namespace eng {

// The game's singleton convention: the cached instance, or when it is empty
// or its object is gone, the one live component of the type in the scene
// (cached again; nothing when the scene has none).
template <class T>
T* LookUpInstance(Ref<T>& cache) {
    if (T* t = cache.get()) return t;
    T* found = FindObjectOfType<T>();
    cache = Ref<T>(found);
    return found;
}

}  // namespace eng
