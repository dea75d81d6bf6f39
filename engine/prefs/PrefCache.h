#pragma once
// What the store holds in memory: every entry by key, which of them changed since the
// last commit, and which the open batch wrote. Not locked: the store's lock is held for
// every call.
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/prefs/PrefLog.h"
#include "engine/prefs/PrefStore.h"

namespace eng::prefs_detail {

// A change copied out for a commit; kept between commits so that its strings keep
// their buffers.
struct Staged {
    std::string key;
    bool present = true;
    PrefType type = PrefType::Int;
    int i = 0;
    float f = 0;
    std::string s;
};

class PrefCache {
  public:
    struct Slot {
        PrefValue value;
        bool present = true;   // false: deleted, the delete not committed yet
        bool dirty = false;    // changed since the last commit
        bool inBatch = false;  // written by the open batch
        bool mine = false;     // written by this process (not read from the file)
    };
    using Map = std::map<std::string, Slot, std::less<>>;
    using Entry = Map::value_type;

    PrefCache();

    // The value of `key`, or nullptr when there is none.
    const PrefValue* Find(std::string_view key) const;
    PrefType TypeOf(std::string_view key) const;
    std::vector<PrefEntry> All() const;

    // Sets (Int, Float, String with `v` of that type) or deletes `key` and marks it
    // pending, and written by the batch when `inBatch`. nullptr for the delete of a key
    // that is not there (the cache holds every stored key).
    template <class T>
    const Entry* Write(std::string_view key, preflog::Op op, T v, bool inBatch);
    // Everything deleted.
    void Clear();
    // A change read from the write log, pending until the next commit.
    void Apply(const preflog::Change& c);
    // A row read from the table; a key already here keeps its (newer) value.
    void Load(std::string key, PrefValue v);
    // The file's value for a key this process has not written (when another process
    // let the saves go and this one takes them over).
    void Refresh(std::string key, PrefValue v);
    // A change another process logged, unless this one wrote that key since.
    void ApplyUnlessMine(const preflog::Change& c);
    // Every entry pending again (for a new file: the old one is gone).
    void MarkAllPending();
    // Adds the change of `entry` to a log record.
    static void AddToLog(preflog::Writer& log, const Entry& entry);

    bool pending() const { return !dirty_.empty() || clearPending_; }
    std::size_t pendingCount() const { return dirty_.size(); }
    // Everything on file was deleted since it was read, and not committed yet.
    bool clearPending() const { return clearPending_; }

    // The keys the batch wrote, once each, the batch over.
    template <class F>
    void EndBatch(F&& each) {
        for (auto it : batchKeys_) {
            it->second.inBatch = false;
            each(*it);
        }
        batchKeys_.clear();
    }

    // Copies the pending changes out for a commit, as no longer pending; returns their
    // count and whether everything is deleted first.
    std::size_t Stage(std::vector<Staged>* staged, bool* clear);
    // The commit of `count` staged changes failed: they are pending again.
    void Unstage(const std::vector<Staged>& staged, std::size_t count, bool clear);
    // The commit landed: deleted keys leave the cache.
    void Committed(const std::vector<Staged>& staged, std::size_t count);

  private:
    void MarkDirty(Map::iterator it);

    Map map_;
    std::vector<Map::iterator> dirty_;
    std::vector<Map::iterator> batchKeys_;
    bool clearPending_ = false;
};

template <class T>
const PrefCache::Entry* PrefCache::Write(std::string_view key, preflog::Op op, T v, bool inBatch) {
    auto it = map_.find(key);
    if (it == map_.end()) {
        if (op == preflog::Op::Delete) return nullptr;
        it = map_.emplace(std::string(key), Slot{}).first;
    }
    Slot& slot = it->second;
    slot.present = op != preflog::Op::Delete;
    if constexpr (std::is_same_v<T, std::string_view>) {
        if (std::string* s = std::get_if<std::string>(&slot.value))
            s->assign(v.data() != nullptr ? v.data() : "", v.size());
        else
            slot.value = std::string(v);
    } else if (slot.present) {
        slot.value = v;
    }
    slot.mine = true;
    MarkDirty(it);
    if (inBatch && !slot.inBatch) {
        slot.inBatch = true;
        batchKeys_.push_back(it);
    }
    return &*it;
}

}  // namespace eng::prefs_detail
