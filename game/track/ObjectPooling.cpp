#include "game/track/ObjectPooling.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "game/track/MainCamera.h"

ENG_DEFINE_COMPONENT(ObjectPooling) {}

void ObjectPooling::Awake() {
    if (pooledAmount <= 0 || objectToPool.empty()) return;
    objectArrayList.reserve(static_cast<size_t>(pooledAmount) * 2);
    // Made inside one build scope and switched off before it closes: they
    // wake when first handed out, as a copy made then would.
    eng::World::BuildScope scope(world());
    for (int i = 0; i < pooledAmount; ++i) {
        const eng::GameObject* original =
            objectToPool[static_cast<size_t>(i) % objectToPool.size()].get();
        if (!original) continue;
        eng::GameObject& copy = world().Instantiate(*original, &gameObject());
        copy.SetActive(false);
        copy.transform().SetPosition(eng::Vec3::zero());
        copy.transform().SetRotation(eng::Quat::identity());
        objectArrayList.emplace_back(copy);
    }
}

eng::GameObject* ObjectPooling::GetObject() {
    // The objects already seen active are skipped: a block asks for its coins
    // one after another, and the first free one is far down the list.
    // Counted before anything runs: a switch-off while a copy is made is seen.
    const uint64_t switchOffs = world().switchOffCount();
    size_t i = 0;
    if (switchOffs == seenSwitchOffs_ && objectArrayList.size() == seenLength_) i = seenActive_;
    auto seen = [&](size_t upTo) {
        seenActive_ = upTo;
        seenLength_ = objectArrayList.size();
        seenSwitchOffs_ = switchOffs;
    };
    while (i < objectArrayList.size()) {
        eng::GameObject* o = objectArrayList[i].get();
        if (!o || o->destroyPending()) {
            // Someone destroyed a pooled object; forget it rather than hand it out.
            objectArrayList.erase(objectArrayList.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (!o->activeSelf()) {
            seen(i);
            return o;
        }
        ++i;
    }
    if (objectToPool.empty()) {
        eng::Log::Error("object pool '" + gameObject().name + "': no template to copy");
        return nullptr;
    }
    int r = eng::Random::Range(0, static_cast<int>(objectToPool.size()));
    const eng::GameObject* original = objectToPool[static_cast<size_t>(r)].get();
    if (!original) {
        eng::Log::Error("object pool '" + gameObject().name + "': template " + std::to_string(r) +
                        " is missing");
        return nullptr;
    }
    eng::GameObject& copy = world().Instantiate(*original, &gameObject());
    copy.transform().SetPosition(eng::Vec3::zero());
    copy.transform().SetRotation(eng::Quat::identity());
    objectArrayList.emplace_back(copy);
    seen(objectArrayList.size() - 1);
    return &copy;
}

ENG_DEFINE_COMPONENT(ObjectPoolingManager) {}

void ObjectPoolingManager::Awake() {
    instance_ = this;
}

namespace {
// Whether `marker` lies behind the main camera; false without a camera.
bool BehindCamera(const eng::Component& marker) {
    float camZ;
    if (!MainCameraZ(camZ)) return false;
    return marker.transform().position().z < camZ;
}
}  // namespace

ENG_DEFINE_COMPONENT(DestroyObstacle) {
    ENG_METHOD(CheckForCameraPosition);
}

void DestroyObstacle::OnEnable() {
    InvokeRepeating<&DestroyObstacle::CheckForCameraPosition>(1, 2);
}

void DestroyObstacle::OnDisable() {
    // Each reuse starts its own check; a check left running would double up.
    CancelInvoke<&DestroyObstacle::CheckForCameraPosition>();
}

void DestroyObstacle::CheckForCameraPosition() {
    eng::Transform* parent = transform().parent();
    if (!parent || !gameObject().activeInHierarchy()) return;
    if (BehindCamera(*this)) parent->gameObject().SetActive(false);
}

ENG_DEFINE_COMPONENT(DestroyPowerUp) {
    ENG_METHOD(CheckForCameraPosition);
}

void DestroyPowerUp::Start() {
    InvokeRepeating<&DestroyPowerUp::CheckForCameraPosition>(1, 1);
}

void DestroyPowerUp::CheckForCameraPosition() {
    if (!BehindCamera(*this)) return;
    eng::Transform* parent = transform().parent();
    GiveBack(parent ? parent->gameObject() : gameObject());
}

ENG_DEFINE_COMPONENT(PooledCopy) {}

void GiveBack(eng::GameObject& o) {
    if (o.GetComponent<PooledCopy>())
        o.SetActive(false);
    else
        o.world().Destroy(o);
}

eng::GameObject& CopyPool::Take(eng::World& w, const eng::GameObject& tmpl, eng::Vec3 at,
                                eng::Quat rotation) {
    for (size_t i = 0; i < kept_.size();) {
        eng::GameObject* copy = kept_[i].copy.get();
        if (!copy || copy->destroyPending()) {
            kept_.erase(kept_.begin() + static_cast<std::ptrdiff_t>(i));  // gone with a scene
            continue;
        }
        if (kept_[i].tmpl == &tmpl && !copy->activeSelf()) {
            copy->transform().SetPosition(at);
            copy->transform().SetRotation(rotation);
            copy->SetActive(true);
            return *copy;
        }
        ++i;
    }
    eng::GameObject& copy = w.Instantiate(tmpl, at, rotation);
    copy.AddComponent<PooledCopy>();
    kept_.push_back({&tmpl, &copy});
    return copy;
}

void CopyPool::Keep(eng::World& w, const eng::GameObject& tmpl) {
    for (const Kept& k : kept_)
        if (k.tmpl == &tmpl && k.copy) return;
    // Switched off before the scope closes: it wakes when first taken.
    eng::World::BuildScope scope(w);
    eng::GameObject& copy =
        w.Instantiate(tmpl, tmpl.transform().position(), tmpl.transform().rotation());
    copy.AddComponent<PooledCopy>();
    copy.SetActive(false);
    kept_.push_back({&tmpl, &copy});
}

eng::GameObject& CopyPool::Take(eng::World& w, const eng::GameObject& tmpl) {
    return Take(w, tmpl, tmpl.transform().position(), tmpl.transform().rotation());
}

ENG_DEFINE_COMPONENT(DestroyOnStart) {}

void DestroyOnStart::Awake() {
    world().Destroy(gameObject());
}
