/*
 * Takes components from being switched on to their ticks. Enroll queues one that has not started;
 * RunStarts calls its Start and enrolls it again, which puts it in adds_, and the merge moves it
 * into the sorted lists that Dispatch walks. Leaving only clears a flag until compaction, so
 * handlers can switch components on and off while a list is being walked.
 */
#include "engine/core/TickLists.h"

#include <algorithm>

namespace eng {

TickLists::TickLists() {
    updates_.reserve(1024);
    lateUpdates_.reserve(256);
    fixedUpdates_.reserve(256);
    mergeScratch_.reserve(256);
}

void TickLists::Enroll(Component& c) {
    if (!c.started_) {
        if (!c.startQueued_) {
            c.startQueued_ = true;
            startQueue_.push_back(Ref<Component>(&c));
        }
        return;
    }
    const TypeInfo& t = c.GetType();
    if (!t.hasUpdate && !t.hasLateUpdate && !t.hasFixedUpdate) return;
    c.SetTicking(true);
    // listed_ means already in adds_ or in a list. A component that left and came back before
    // compaction still has its entry, and a second one would tick it twice.
    if (!c.listed_) {
        c.listed_ = true;
        adds_.push_back(&c);
    }
}

void TickLists::RunStarts() {
    while (!startQueue_.empty()) {
        startBatch_.swap(startQueue_);
        startQueue_.clear();
        std::sort(startBatch_.begin(), startBatch_.end(),
                  [](const Ref<Component>& a, const Ref<Component>& b) {
                      Component* x = a.get();
                      Component* y = b.get();
                      // Dead references sort last; the comparisons below need both components.
                      if (!x || !y) return x != nullptr && y == nullptr;
                      int ox = x->GetType().executionOrder, oy = y->GetType().executionOrder;
                      return ox != oy ? ox < oy : x->seq_ < y->seq_;
                  });
        for (auto& r : startBatch_) {
            Component* c = r.get();
            if (!c) continue;
            c->startQueued_ = false;
            if (c->started_ || !c->enabledCalled_ || c->owner_->destroyPending()) continue;
            // Set before Start, so a component switched off and on inside its own Start goes to
            // adds_ and not back to the queue.
            c->started_ = true;
            c->Start();
            if (c->enabledCalled_ && !c->owner_->destroyPending()) Enroll(*c);
        }
        startBatch_.clear();
    }
}

void TickLists::MergeAdds() {
    auto less = [](const Entry& a, const Entry& b) {
        return a.order != b.order ? a.order < b.order : a.seq < b.seq;
    };
    // The lists stay sorted: the few new entries are sorted and merged in
    // from the back, in place.
    auto merge = [&](std::vector<Entry>& list, bool TypeInfo::*has) {
        mergeScratch_.clear();
        for (Component* c : adds_)
            if (c->ticking_) {
                const TypeInfo& t = c->GetType();
                if (t.*has) mergeScratch_.push_back({t.executionOrder, c->seq_, c});
            }
        if (mergeScratch_.empty()) return;
        std::sort(mergeScratch_.begin(), mergeScratch_.end(), less);
        size_t i = list.size(), j = mergeScratch_.size();
        list.resize(i + j);
        // Filling from the back overwrites no unread entry. With orders 0, 5 and a new 3, the 5
        // moves to slot 2, the 3 lands in slot 1, and the 0 stays put.
        for (size_t k = list.size(); j > 0;) {
            if (i > 0 && less(mergeScratch_[j - 1], list[i - 1]))
                list[--k] = list[--i];
            else
                list[--k] = mergeScratch_[--j];
        }
    };
    merge(updates_, &TypeInfo::hasUpdate);
    merge(lateUpdates_, &TypeInfo::hasLateUpdate);
    merge(fixedUpdates_, &TypeInfo::hasFixedUpdate);
    // One that left before this merge got no entry; clearing listed_ lets it enroll again.
    for (Component* c : adds_)
        if (!c->ticking_) c->listed_ = false;
    adds_.clear();
}

// Entries are raw pointers that this reads, so a component must exist until its entry is gone.
void TickLists::CompactLists() {
    auto gone = [](Component* c) {
        if (c->ticking_) return false;
        c->listed_ = false;
        return true;
    };
    for (auto* list : {&updates_, &lateUpdates_, &fixedUpdates_})
        std::erase_if(*list, [&](const Entry& e) { return gone(e.c); });
    std::erase_if(adds_, gone);
    dirty_ = false;
}

void TickLists::Dispatch(std::vector<Entry>& list, void (Component::*fn)()) {
    // Entries added meanwhile wait in adds_; removals only clear ticking_.
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = list[i].c;
        if (c->runs_) (c->*fn)();
    }
}

}  // namespace eng
