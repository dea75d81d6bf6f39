#include "game/progression/AlphabetsTouchHurdle.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "engine/physics/Collider.h"
#include "game/core/ContactKinds.h"

ENG_DEFINE_COMPONENT(AlphabetsTouchHurdle) {}

void AlphabetsTouchHurdle::OnTriggerEnter(eng::GameObject& other) {
    if (!other.CompareTag(TagOf(ContactKind::Train))) return;
    float nose = std::numeric_limits<float>::infinity();
    for (const auto& c : other.components())
        if (c->GetType().IsA(eng::Collider::StaticType()) && c->isActiveAndEnabled()) {
            const auto& volume = static_cast<const eng::Collider&>(*c);
            nose = std::min(
                nose,
                volume.WorldShape(eng::physics::WorldAffine(other.transform())).Bounds().lo.z);
        }
    if (nose == std::numeric_limits<float>::infinity()) return;
    eng::Vec3 p = transform().position();
    p.z = nose - kBeforeNose;
    transform().SetPosition(p);
    // Put there, not moved: switched off and on, the letter's volumes are
    // read afresh at the new place instead of swept across what lies between
    // (a barricade there would clear the letter). A train behind another one
    // sends the letter on in front of that one in turn.
    volumes_.list.clear();  // kept: a letter moved again allocates nothing
    gameObject().GetComponentsInChildren<eng::Collider>(volumes_.list);
    for (eng::Collider* v : volumes_.list)
        if (v->enabled()) {
            v->SetEnabled(false);
            v->SetEnabled(true);
        }
}
