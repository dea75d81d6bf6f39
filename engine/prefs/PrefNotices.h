#pragma once
// What the store says: error lines for the log, handed over on the thread that uses the
// store (never on its worker), and the status a screen shows.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "engine/prefs/PrefStore.h"

namespace eng::prefs_detail {

class PrefNotices {
  public:
    explicit PrefNotices(std::function<void(const std::string&)> sink) : sink_(std::move(sink)) {}

    // A line for the log, handed over by the next Deliver.
    void Say(std::string line);
    void SetStatus(bool saving, std::string notice);
    PrefStatus status();
    std::uint32_t serial() const { return serial_.load(std::memory_order_acquire); }
    // Hands the lines said so far to the sink (cheap when there are none).
    void Deliver();

  private:
    std::function<void(const std::string&)> sink_;
    std::mutex mu_;
    std::vector<std::string> lines_;
    std::atomic<bool> hasLines_{false};
    PrefStatus status_;
    std::atomic<std::uint32_t> serial_{0};
};

}  // namespace eng::prefs_detail
