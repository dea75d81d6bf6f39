#pragma once
#include <vector>

#include "engine/core/Object.h"

namespace eng {
class Collider;
}

// On each letter of the daily word dropped on the track: a letter that lands
// in a train goes to the train's lane in front of its nose, where the runner
// takes it with time left to swerve.
class AlphabetsTouchHurdle : public eng::Component {
    ENG_COMPONENT(AlphabetsTouchHurdle, eng::Component)
  public:
    // From the nose to the letter. Clear of a barricade in the cell before
    // the train (its middle lies 13 before the nose), and at full speed the
    // runner still has a third of a second to change lane after the letter.
    static constexpr float kBeforeNose = 16;

    void OnTriggerEnter(eng::GameObject& other) override;

  private:
    // Room for a letter's volumes, made with the component (copies too).
    struct Volumes {
        std::vector<eng::Collider*> list;
        Volumes() { list.reserve(4); }
        Volumes(const Volumes&) : Volumes() {}
        Volumes& operator=(const Volumes&) = delete;
    } volumes_;
};
