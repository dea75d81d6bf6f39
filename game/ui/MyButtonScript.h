#pragma once
#include "engine/audio/Audio.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/Type.h"

// An object in the 3D scene that a finger presses: a ray from the main
// camera through the press meets its collider first. It calls an operation
// of `scriptToCall` 0.2 s later, on unscaled time, so the paused game's
// board still answers.
class MyButtonScript : public eng::Component {
    ENG_COMPONENT(MyButtonScript, eng::Component)
  public:
    static constexpr float kCallDelay = 0.2f;

    eng::Ref<eng::Component> scriptToCall;
    eng::MethodKey methodToInvoke;  // checked against the target's class by Bind
    eng::Ref<eng::AudioSource> soundOnClick;

    // Bind<&PauseScreenScript::ResumeButtonClicked>(board).
    template <auto M, class T>
    void Bind(T* target) {
        using C = typename eng::detail::MemberTraits<decltype(M)>::Class;
        static_assert(std::is_base_of_v<C, T>, "the target has no such operation");
        scriptToCall = eng::Ref<eng::Component>(target);
        methodToInvoke = eng::MethodKeyOf<M>();
    }

    void Update() override;
    // What a press does (also for a press found by other means).
    void Press();

  private:
    eng::Routine CallLater(eng::Ref<eng::Component> target, eng::MethodKey method);
};
