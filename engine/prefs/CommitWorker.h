#pragma once
// The store's own thread: it runs the store's work a moment after the first write since
// its last turn (so that the writes of those moments join one commit), at once after a
// full group of writes, and now and then when nothing is written. Builds without threads
// have none; their store is pumped.
#include <atomic>
#include <chrono>
#include <functional>

#include "engine/prefs/PrefStore.h"
#ifndef LANES_PREFS_NO_THREADS
#include <condition_variable>
#include <mutex>
#include <thread>
#endif

namespace eng::prefs_detail {

// The log is folded into the table this soon after a write, or after this many writes.
inline constexpr auto kCommitDelay = std::chrono::milliseconds(250);
inline constexpr int kCommitEvery = 256;
// A folder that could not be written is tried again this often.
inline constexpr auto kRetryEvery = std::chrono::seconds(2);

class CommitWorker {
  public:
    CommitWorker() = default;
    ~CommitWorker() { Stop(); }
    CommitWorker(const CommitWorker&) = delete;
    CommitWorker& operator=(const CommitWorker&) = delete;

    void Start(std::function<void()> work);
    // A write was made (cheap: wakes the thread only for the first one and a full group).
    void Wrote();
    // Waits for a turn in progress to end; no turn runs after.
    void Stop();
    bool running() const;

  private:
#ifndef LANES_PREFS_NO_THREADS
    void Loop();
    std::function<void()> work_;
    std::thread thread_;
    std::mutex mu_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::atomic<int> writesSinceWake_{0};
#endif
};

}  // namespace eng::prefs_detail
