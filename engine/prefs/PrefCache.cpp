/*
 * Holds the newest value of each key in memory and tracks which keys still have to be committed.
 * Changes go through Apply, which updates a slot and lists it as dirty; Stage copies the dirty
 * slots out and empties the list. After that, Committed drops the deleted keys that are finished
 * with, or Unstage makes the staged ones pending again. A pending clear travels beside the list as
 * a flag.
 */
#include "engine/prefs/PrefCache.h"

namespace eng::prefs_detail {

PrefCache::PrefCache() {
    // Room for a session's changes up front, so that steady play allocates nothing.
    constexpr std::size_t kRoom = 128;
    dirty_.reserve(kRoom);
    batchKeys_.reserve(kRoom);
}

const PrefValue* PrefCache::Find(std::string_view key) const {
    auto it = map_.find(key);
    return it != map_.end() && it->second.present ? &it->second.value : nullptr;
}

PrefType PrefCache::TypeOf(std::string_view key) const {
    const PrefValue* v = Find(key);
    return v ? static_cast<PrefType>(v->index() + 1) : PrefType::Missing;
}

std::vector<PrefEntry> PrefCache::All() const {
    std::vector<PrefEntry> out;
    out.reserve(map_.size());
    for (const auto& [key, slot] : map_)
        if (slot.present) out.push_back({key, slot.value});
    return out;
}

void PrefCache::MarkDirty(Map::iterator it) {
    // The flag keeps a key in the list at most once: three changes to one key before a Stage leave
    // one entry, staged with the last value.
    if (it->second.dirty) return;
    it->second.dirty = true;
    dirty_.push_back(it);
}

void PrefCache::Clear() {
    map_.clear();
    // The list holds iterators into the map, so it must be emptied whenever the map is.
    dirty_.clear();
    batchKeys_.clear();
    clearPending_ = true;
}

void PrefCache::Apply(const preflog::Change& c) {
    if (c.op == preflog::Op::Clear) {
        map_.clear();
        dirty_.clear();
        clearPending_ = true;
        return;
    }
    auto it = map_.find(c.key);
    if (it == map_.end()) it = map_.emplace(c.key, Slot{}).first;
    // A deleted key keeps its slot, marked as not present, so that the deletion itself can be
    // staged; Find treats it as missing.
    it->second.present = c.op != preflog::Op::Delete;
    if (it->second.present) it->second.value = c.value;
    MarkDirty(it);
}

void PrefCache::Load(std::string key, PrefValue v) {
    // A key already here wins over the loaded value, even when its slot records a deletion. Loaded
    // values are not marked dirty.
    if (!map_.contains(key)) map_.emplace(std::move(key), Slot{std::move(v)});
}

void PrefCache::Refresh(std::string key, PrefValue v) {
    if (clearPending_) return;  // this process deleted everything: that stands
    auto it = map_.find(key);
    if (it == map_.end()) {
        map_.emplace(std::move(key), Slot{std::move(v)});
    } else if (!it->second.mine) {
        it->second.value = std::move(v);
        it->second.present = true;
    }
}

void PrefCache::ApplyUnlessMine(const preflog::Change& c) {
    if (clearPending_ || c.op == preflog::Op::Clear) return;
    auto it = map_.find(c.key);
    if (it != map_.end() && it->second.mine) return;
    Apply(c);
}

void PrefCache::MarkAllPending() {
    for (auto it = map_.begin(); it != map_.end(); ++it) MarkDirty(it);
}

void PrefCache::AddToLog(preflog::Writer& log, const Entry& entry) {
    const Slot& slot = entry.second;
    if (!slot.present) return log.Add(preflog::Op::Delete, entry.first, nullptr);
    static constexpr preflog::Op kOps[] = {preflog::Op::Int, preflog::Op::Float,
                                           preflog::Op::String};
    // The table follows the order of the variant's alternatives, so the two must change together.
    log.Add(kOps[slot.value.index()], entry.first, &slot.value);
}

std::size_t PrefCache::Stage(std::vector<Staged>* staged, bool* clear) {
    *clear = clearPending_;
    clearPending_ = false;
    std::size_t count = 0;
    for (auto it : dirty_) {
        // The vector grows but never shrinks here, so its strings can reuse their memory. Only the
        // returned count is valid: five entries staged, then two, leaves three old ones at the
        // end.
        if (count == staged->size()) staged->emplace_back();
        Staged& st = (*staged)[count++];
        const Slot& slot = it->second;
        st.key.assign(it->first);
        st.present = slot.present;
        st.type = static_cast<PrefType>(slot.value.index() + 1);
        if (const int* i = std::get_if<int>(&slot.value)) st.i = *i;
        if (const float* f = std::get_if<float>(&slot.value)) st.f = *f;
        if (const std::string* s = std::get_if<std::string>(&slot.value)) st.s.assign(*s);
        it->second.dirty = false;
    }
    dirty_.clear();
    return count;
}

void PrefCache::Unstage(const std::vector<Staged>& staged, std::size_t count, bool clear) {
    // Everything stays pending: the cache holds the newest value of each key.
    if (clear) clearPending_ = true;
    for (std::size_t n = 0; n < count; ++n) {
        auto it = map_.find(staged[n].key);
        if (it != map_.end()) MarkDirty(it);
    }
}

void PrefCache::Committed(const std::vector<Staged>& staged, std::size_t count) {
    for (std::size_t n = 0; n < count; ++n) {
        if (staged[n].present) continue;
        auto it = map_.find(staged[n].key);
        // A key set or deleted again since it was staged must stay: it holds a newer state, and if
        // dirty the list still points at its slot.
        if (it != map_.end() && !it->second.present && !it->second.dirty) map_.erase(it);
    }
}

}  // namespace eng::prefs_detail
