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

// On a child of a dropped pickup (not pooled): destroys the pickup once the
// camera has passed it.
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
