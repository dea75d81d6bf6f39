/*
 * Gathers log lines under a mutex until Deliver passes them to the sink, and keeps the latest
 * status with a serial for polling.
 */
#include "engine/prefs/PrefNotices.h"

namespace eng::prefs_detail {

void PrefNotices::Say(std::string line) {
    std::lock_guard lock(mu_);
    lines_.push_back(std::move(line));
    hasLines_.store(true, std::memory_order_release);
}

void PrefNotices::SetStatus(bool saving, std::string notice) {
    std::lock_guard lock(mu_);
    status_.saving = saving;
    status_.notice = std::move(notice);
    serial_.fetch_add(1, std::memory_order_release);
}

PrefStatus PrefNotices::status() {
    std::lock_guard lock(mu_);
    return status_;
}

void PrefNotices::Deliver() {
    if (!hasLines_.load(std::memory_order_acquire)) return;
    std::vector<std::string> lines;
    {
        std::lock_guard lock(mu_);
        // Taken out first so that the sink runs unlocked and may itself call Say.
        lines.swap(lines_);
        // Cleared under the lock, or a line from a concurrent Say could lose its flag and wait.
        hasLines_.store(false, std::memory_order_release);
    }
    if (sink_)
        for (const std::string& line : lines) sink_(line);
}

}  // namespace eng::prefs_detail
