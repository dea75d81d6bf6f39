#pragma once
// The components that tick: three lists (frame, late, fixed), each sorted by
// execution order and then by creation, and the starts waiting for a pass.
#include <cstdint>
#include <vector>

#include "engine/core/Object.h"

namespace eng {

class TickLists {
  public:
    TickLists();

    // A component switched on: a new one waits for its Start, a started one
    // joins the lists of the ticks its type has (at the next Merge).
    void Enroll(Component& c);
    // No more ticks from now; it leaves the lists at the next Compact.
    void Leave(Component& c) {
        c.SetTicking(false);
        dirty_ = true;
    }
    void MarkDirty() { dirty_ = true; }
    bool dirty() const { return dirty_; }

    // Starts every component waiting for its first tick, in execution order;
    // those that start meanwhile join this pass.
    void RunStarts();
    // Components enrolled since the last merge take their places.
    void Merge() {
        if (!adds_.empty()) MergeAdds();
    }
    // Components that left drop out of the lists.
    void Compact() {
        if (dirty_) CompactLists();
    }

    void RunUpdates() { Dispatch(updates_, &Component::Update); }
    void RunLateUpdates() { Dispatch(lateUpdates_, &Component::LateUpdate); }
    void RunFixedUpdates() { Dispatch(fixedUpdates_, &Component::FixedUpdate); }

  private:
    struct Entry {
        int order;
        uint64_t seq;
        Component* c;
    };
    void MergeAdds();
    void CompactLists();
    void Dispatch(std::vector<Entry>& list, void (Component::*fn)());

    std::vector<Ref<Component>> startQueue_, startBatch_;
    std::vector<Component*> adds_;
    std::vector<Entry> updates_, lateUpdates_, fixedUpdates_;
    std::vector<Entry> mergeScratch_;  // the new entries of one list, sorted
    bool dirty_ = false;
};

}  // namespace eng
