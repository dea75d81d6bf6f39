#pragma once
#include <cstddef>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

class StackedNotice;

// The run's short notices ("MAGNET!", "2X COINS!", "LETTER FOUND!") share one
// place on the HUD. One shown while another is up goes beneath it, in the
// first free row, and keeps that row until it is hidden: two are never drawn
// on the same spot, and none moves while it is read.
class NoticeStack : public eng::Component {
    ENG_COMPONENT(NoticeStack, eng::Component)
  public:
    float pitch = 90;  // canvas units from one row down to the next

    // The row `n` now holds; row 0 is the notices' own place.
    size_t Take(StackedNotice& n);
    void Leave(const StackedNotice& n);

  private:
    std::vector<eng::Ref<StackedNotice>> rows_;  // an empty reference: a free row
};

// A notice that takes a row of its stack while it is shown.
class StackedNotice : public eng::Component {
    ENG_COMPONENT(StackedNotice, eng::Component)
  public:
    eng::Ref<NoticeStack> stack;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    eng::Vec2 home_;  // where the scene put it: row 0
};
