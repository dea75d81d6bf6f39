/*
 * Keeps preferences in a sorted map for as long as the store object lives. The typed getters and
 * setters funnel into the two templates Get and Set, which pick the variant alternative from the
 * argument's type. Every operation written here takes the one mutex once, so a single call is
 * atomic, but a check followed by a write is two separate steps.
 */
#include <map>
#include <mutex>

#include "engine/prefs/PrefRead.h"
#include "engine/prefs/PrefStore.h"

namespace eng {
namespace {

class MemoryPrefStore final : public PrefStore {
  public:
    int GetInt(std::string_view key, int def) override { return Get(key, def); }
    float GetFloat(std::string_view key, float def) override { return Get(key, def); }
    std::string GetString(std::string_view key, std::string_view def) override {
        return Get(key, std::string(def));
    }
    void SetInt(std::string_view key, int v) override { Set(key, v); }
    void SetFloat(std::string_view key, float v) override { Set(key, v); }
    void SetString(std::string_view key, std::string_view v) override { Set(key, std::string(v)); }
    bool HasKey(std::string_view key) override { return TypeOf(key) != PrefType::Missing; }
    PrefType TypeOf(std::string_view key) override {
        std::lock_guard lock(mu_);
        auto it = entries_.find(key);
        // The variant's index order matches PrefType shifted by one because Missing is 0: a float
        // has index 1, and 1 + 1 is PrefType::Float.
        return it == entries_.end() ? PrefType::Missing
                                    : static_cast<PrefType>(it->second.index() + 1);
    }
    void DeleteKey(std::string_view key) override {
        std::lock_guard lock(mu_);
        if (auto it = entries_.find(key); it != entries_.end()) entries_.erase(it);
    }
    void DeleteAll() override {
        std::lock_guard lock(mu_);
        entries_.clear();
    }
    std::vector<PrefEntry> All() override {
        std::lock_guard lock(mu_);
        std::vector<PrefEntry> out;
        out.reserve(entries_.size());
        for (const auto& [key, value] : entries_) out.push_back({key, value});
        return out;
    }

  private:
    template <class T>
    T Get(std::string_view key, T def) {
        std::lock_guard lock(mu_);
        auto it = entries_.find(key);
        // Null stands for a missing key. The value is copied out while the lock is held, since
        // another thread could change the entry afterwards.
        return prefs_detail::ValueOr(it == entries_.end() ? nullptr : &it->second, std::move(def));
    }

    template <class T>
    void Set(std::string_view key, T v) {
        std::lock_guard lock(mu_);
        auto it = entries_.find(key);
        if (it == entries_.end()) {
            entries_.emplace(std::string(key), std::move(v));
        } else {
            // Assigning the variant replaces the type too: an int set over a stored string leaves
            // an int.
            it->second = std::move(v);
        }
    }

    std::mutex mu_;
    // std::less<> so lookups by string_view need no temporary string; std::string
    // compares bytes as unsigned, the same order the SQLite store returns.
    std::map<std::string, PrefValue, std::less<>> entries_;
};

}  // namespace

std::unique_ptr<PrefStore> MakeMemoryPrefStore() {
    return std::make_unique<MemoryPrefStore>();
}

}  // namespace eng
