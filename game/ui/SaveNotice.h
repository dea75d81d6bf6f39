#pragma once
// A line on the screen that says why progress is not being saved, while it is not (and,
// for a moment, that it is saved again); hidden the rest of the time.
#include <cstdint>

#include "engine/core/Object.h"
#include "engine/ui/Widgets.h"

class SaveNotice : public eng::Component {
    ENG_COMPONENT(SaveNotice, eng::Component)
  public:
    eng::ObjectRef box;        // shown only while there is a notice
    eng::Ref<eng::Text> text;  // inside the box

    void Start() override;
    void Update() override;

  private:
    void Show();
    std::uint32_t seen_ = 0;
};
