/*
 * Moves, turns and animates single objects, each component working on its own. The movers change
 * their transform on every frame or physics tick, while the picture animation and the timed
 * removal of an item run as routines that wait between steps.
 */
#include "game/track/Movers.h"

#include <cmath>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/render/RenderData.h"
#include "engine/ui/Widgets.h"

ENG_DEFINE_COMPONENT(TranslationScript) {}

void TranslationScript::Start() {
    if (randomDirection && eng::Random::value() < 0.5f) direction = -direction;
    const eng::Vec3 p = transform().localPosition();
    initialPoint = {p.x, p.y};
    // Degrees to radians with the sign turned: 90 becomes about -1.57, so a positive radius then
    // points down. Done once, so an angle set later must already be in this form.
    angle = angle * -0.017453292f;
}

void TranslationScript::FixedUpdate() {
    if (!translate) return;
    // Single precision on purpose: the turn falls where the authored values
    // put it (100 steps of 0.01 stay short of 1).
    radius += static_cast<float>(direction) * speed / 300.0f;
    // At speed 3 a tick adds 0.01 to the radius; reaching the distance on either side turns the
    // swing round.
    if (std::fabs(radius) >= distance) {
        counter = eng::SaturatingAdd(counter, 1);
        if (startFromBeginning) {
            // A visible object is hidden at the next turn and shown again when the count reaches a
            // multiple of 6: hidden at turn 1, shown at 6, hidden at 7, shown at 12.
            if (auto* r = GetComponent<eng::MeshRenderer>()) {
                if (r->enabled())
                    r->SetEnabled(false);
                else
                    r->SetEnabled(counter % 6 == 0);
            }
        }
        direction = -direction;
    }
    const eng::Vec2 d = TranslatePoint({});
    eng::Transform& t = transform();
    // x and y are set from the start point, so other changes to them are lost; z is read afresh
    // and kept.
    t.SetLocalPosition({initialPoint.x + d.x, initialPoint.y + d.y, t.localPosition().z});
}

eng::Vec2 TranslationScript::TranslatePoint(eng::Vec2) const {
    return {radius * std::cos(angle), radius * std::sin(angle)};
}

ENG_DEFINE_COMPONENT(SimpleTranslation) {}

void SimpleTranslation::Update() {
    // The direction is not normalised, so its length scales the speed.
    transform().Translate(direction * (speed * eng::Time::deltaTime()));
}

ENG_DEFINE_COMPONENT(CowTranslate) {}

void CowTranslate::Update() {
    const eng::Vec3 back = transform().rotation().Rotate({0, 0, -1});
    transform().Translate(back * (static_cast<float>(speed) * eng::Time::deltaTime()));
}

ENG_DEFINE_COMPONENT(RotationScript) {}

void RotationScript::FixedUpdate() {
    if (!rotate) return;
    eng::Transform& t = transform();
    t.SetLocalRotation(t.localRotation() * eng::Quat::Euler(0, 0, speed));
}

ENG_DEFINE_COMPONENT(SpriteAnimation) {}

void SpriteAnimation::OnEnable() {
    // Deactivation ends the routine; each activation starts from picture 0.
    StartCoroutine(Animate());
}

eng::Routine SpriteAnimation::Animate() {
    do {
        for (size_t i = 0; i < sprites.size(); ++i) {
            if (eng::Image* img = image.get()) img->sprite = sprites[i];
            // The wait also runs without an image, so the timing holds. When not looping, the last
            // picture stays.
            co_await eng::WaitForSeconds(animationSpeed);
        }
        // An empty loop would spin forever within one frame.
    } while (isLoop && !sprites.empty());
}

ENG_DEFINE_COMPONENT(AnimParticleScript) {
    ENG_METHOD(animParticleFunc);
}

void AnimParticleScript::animParticleFunc() {
    if (eng::GameObject* p = particleObj.get()) {
        p->SetActive(true);
    } else {
        eng::Log::Error("particle animation on '" + gameObject().name + "': no particle object");
    }
}

ENG_DEFINE_COMPONENT(ItemControl) {
    ENG_METHOD(InitBullet);
    ENG_METHOD(DestroyItem);
    ENG_METHOD(ChangeTexture);
    ENG_METHOD(ChangeTextureRandom);
}

void ItemControl::InitBullet() {
    if (eng::Component* c = coll.get()) c->SetEnabled(true);
    StartCoroutine(DestroySelf(waitTime));
}

// Each call starts a wait of its own, beside the one from InitBullet; the shortest ends the item.
void ItemControl::DestroyItem(float wait) {
    StartCoroutine(DestroySelf(wait));
}

eng::Routine ItemControl::DestroySelf(float wait) {
    co_await eng::WaitForSeconds(wait);
    // The collider goes off first, so it is already out of play when the object is destroyed.
    if (eng::Component* c = coll.get()) c->SetEnabled(false);
    world().Destroy(gameObject());
}

void ItemControl::ChangeTexture(int idx) {
    eng::MeshRenderer* r = mat.get();
    if (!r || tex.empty()) {
        eng::Log::Error("item '" + gameObject().name + "': no renderer or no textures to show");
        return;
    }
    // Index 0 exists here, because an empty list has returned above.
    if (idx < 0 || static_cast<size_t>(idx) >= tex.size()) idx = 0;
    r->material().mainTexture = tex[static_cast<size_t>(idx)];
}

// With no textures the drawn index does not matter: ChangeTexture reports the empty list before
// using it.
void ItemControl::ChangeTextureRandom() {
    ChangeTexture(eng::Random::Range(0, static_cast<int>(tex.size())));
}
