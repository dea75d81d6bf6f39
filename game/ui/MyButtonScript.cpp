/*
 * Turns a press on a scene object into a delayed call of a registered method. Update finds a press
 * and casts a ray, Press plays the sound and starts CallLater, and CallLater looks the method up
 * by its key and runs it.
 */
#include "game/ui/MyButtonScript.h"

#include <string>

#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderData.h"

ENG_DEFINE_COMPONENT(MyButtonScript) {}

namespace {
// Where the pointer or a finger went down this frame, if anywhere.
bool PressedAt(eng::Vec2& at) {
    // The mouse is tried first, then the fingers in order; only one point is reported per frame.
    // `at` is written only when the result is true.
    if (eng::Input::GetMouseButtonDown(0)) {
        at = eng::Input::mousePosition();
        return true;
    }
    for (int i = 0; i < eng::Input::touchCount(); ++i) {
        const eng::Touch& t = eng::Input::GetTouch(i);
        if (t.phase == eng::TouchPhase::Began && !t.fromKeys) {
            at = t.position;
            return true;
        }
    }
    return false;
}
}  // namespace

void MyButtonScript::Update() {
    eng::Vec2 at;
    if (!PressedAt(at)) return;
    eng::Camera* cam = eng::Camera::main();
    eng::World* w = eng::World::Current();
    auto* physics = w ? w->GetSystem<eng::PhysicsWorld>() : nullptr;
    if (!cam || !physics) return;
    const eng::Vec3 from = cam->gameObject().transform().position();
    const eng::Vec3 way = cam->ScreenPointToRay(at, eng::Screen::width(), eng::Screen::height());
    eng::RaycastHit hit;
    // The far clip plane limits the ray, so an object too far to be drawn cannot be pressed.
    if (physics->Raycast(from, way, cam->farClipPlane, &hit) && hit.object.get() == &gameObject())
        Press();
}

void MyButtonScript::Press() {
    if (!scriptToCall.get()) return;
    if (eng::AudioSource* s = soundOnClick.get()) s->Play();
    // Target and method are copied into the routine, so binding again during the wait does not
    // redirect this call. Nothing merges presses: two made 0.1 s apart give two calls 0.1 s apart.
    StartCoroutine(CallLater(scriptToCall, methodToInvoke));
}

eng::Routine MyButtonScript::CallLater(eng::Ref<eng::Component> target, eng::MethodKey method) {
    co_await eng::WaitForSecondsRealtime(kCallDelay);
    // The target may have gone during the wait, so it is fetched again here.
    eng::Component* c = target.get();
    if (!c) co_return;
    const eng::MethodInfo* m = c->GetType().FindMethod(method.invoke);
    if (!m) {
        eng::Log::Error("pressed object " + gameObject().name + ": " + c->GetType().name +
                        " has no registered operation " + std::string(method.member));
        co_return;
    }
    std::string error;
    if (!m->invoke(*c, {}, &error))
        eng::Log::Error("pressed object " + gameObject().name + ": " + error);
}
