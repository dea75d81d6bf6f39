#pragma once
#include <vector>

#include "engine/core/Object.h"

// A pool of one kind of object. An object of the list is free while it is
// inactive; it is given back by deactivating it. The list only grows.
class ObjectPooling : public eng::Component {
    ENG_COMPONENT(ObjectPooling, eng::Component)
  public:
    std::vector<eng::ObjectRef> objectToPool;     // templates, copied at random when growing
    std::vector<eng::ObjectRef> objectArrayList;  // every object made, in creation order
    // Copies made up front, switched off, so that a run does not have to.
    int pooledAmount = 0;

    // The first free object in creation order, or a new copy of a random
    // template (as the template is: the caller places and activates it).
    // Nothing, with an error line, when the pool has no template to copy.
    eng::GameObject* GetObject();

    void Awake() override;

  private:
    // Every object before `seenActive_` was active when last looked at; that
    // holds while nothing was switched off and the list kept its length.
    size_t seenActive_ = 0;
    size_t seenLength_ = 0;
    uint64_t seenSwitchOffs_ = 0;
};

// The pools of a run.
class ObjectPoolingManager : public eng::Component {
    ENG_COMPONENT(ObjectPoolingManager, eng::Component)
  public:
    static ObjectPoolingManager* instance() { return instance_.get(); }

    eng::Ref<ObjectPooling> coinPool;
    eng::Ref<ObjectPooling> redTrainPool;
    eng::Ref<ObjectPooling> greenTrainPool;
    eng::Ref<ObjectPooling> slantTrainPool;
    eng::Ref<ObjectPooling> smallBarigadePool;
    eng::Ref<ObjectPooling> largeBarigadePool;

    void Awake() override;

  private:
    static inline eng::Ref<ObjectPoolingManager> instance_;
};

// On a child of a pooled object: gives the object back to its pool once the
// camera has passed it.
class DestroyObstacle : public eng::Component {
    ENG_COMPONENT(DestroyObstacle, eng::Component)
  public:
    void CheckForCameraPosition();

    void OnEnable() override;
    void OnDisable() override;
};

// On a copy a CopyPool made: given back, it is switched off for the next
// Take instead of being destroyed.
class PooledCopy : public eng::Component {
    ENG_COMPONENT(PooledCopy, eng::Component)
};

// Ends a pickup's part in the run: a pooled copy goes back to its pool
// (switched off), anything else is destroyed.
void GiveBack(eng::GameObject& o);

// Copies of templates made on request (the drops of a run) and handed out
// again once given back, so that a drop allocates nothing after the first
// few. A copy of the pool starts empty.
class CopyPool {
  public:
    CopyPool() { kept_.reserve(16); }
    CopyPool(const CopyPool&) : CopyPool() {}
    CopyPool& operator=(const CopyPool&) = delete;

    // A copy of `tmpl` at `at`, active: one given back earlier, or a new one.
    eng::GameObject& Take(eng::World& w, const eng::GameObject& tmpl, eng::Vec3 at,
                          eng::Quat rotation);
    // The same where the template itself stands.
    eng::GameObject& Take(eng::World& w, const eng::GameObject& tmpl);
    // A switched-off copy made now for the first Take of its kind, unless
    // the pool has one of that kind already.
    void Keep(eng::World& w, const eng::GameObject& tmpl);

  private:
    struct Kept {
        eng::ObjectRef tmpl, copy;
    };
    std::vector<Kept> kept_;
};

// On a child of a dropped pickup, a car or a moving train: gives the object
// back (GiveBack) once the camera has passed it.
class DestroyPowerUp : public eng::Component {
    ENG_COMPONENT(DestroyPowerUp, eng::Component)
  public:
    void CheckForCameraPosition();

    void Start() override;
};

// On objects that exist only while authoring: removes its own object.
class DestroyOnStart : public eng::Component {
    ENG_COMPONENT(DestroyOnStart, eng::Component)
  public:
    void Awake() override;
};
