#include "engine/prefs/CommitWorker.h"

namespace eng::prefs_detail {

#ifndef LANES_PREFS_NO_THREADS

void CommitWorker::Start(std::function<void()> work) {
    work_ = std::move(work);
    thread_ = std::thread([this] { Loop(); });
}

void CommitWorker::Wrote() {
    if (!thread_.joinable()) return;
    const int n = ++writesSinceWake_;
    if (n == 1 || n == kCommitEvery) {
        // The count rises outside the mutex, so taking it here keeps the signal from falling
        // between Loop's check of the count and its sleep.
        std::lock_guard lock(mu_);
        wake_.notify_one();
    }
}

void CommitWorker::Loop() {
    std::unique_lock lock(mu_);
    while (!stopping_) {
        wake_.wait_for(lock, kRetryEvery, [this] { return stopping_ || writesSinceWake_ > 0; });
        if (stopping_) break;
        if (writesSinceWake_ > 0) {
            // Let the writes of the next moments join this commit.
            wake_.wait_for(lock, kCommitDelay,
                           [this] { return stopping_ || writesSinceWake_ >= kCommitEvery; });
        }
        // Reset before the work runs, so a write made during it counts as 1 and starts another
        // turn.
        writesSinceWake_ = 0;
        lock.unlock();
        work_();
        lock.lock();
    }
}

void CommitWorker::Stop() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard lock(mu_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

bool CommitWorker::running() const {
    return thread_.joinable();
}

#else

void CommitWorker::Start(std::function<void()>) {}
void CommitWorker::Wrote() {}
void CommitWorker::Stop() {}
bool CommitWorker::running() const {
    return false;
}

#endif

}  // namespace eng::prefs_detail
