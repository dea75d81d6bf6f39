#include "engine/prefs/SqlitePrefStore.h"

namespace eng {
namespace prefs_detail {

// Writes every pending change to the table in one transaction. False when they stay
// pending (no writable file now, or the commit failed).
bool SqlitePrefStore::Commit() {
    std::uint64_t upTo = 0;
    bool clear = false;
    std::size_t count = 0;
    {
        std::lock_guard lock(mu_);
        if (!Owns() || !table_.open()) return !cache_.pending();
        if (!cache_.pending()) return true;
        // Half a batch never reaches the table; the batch commits when it ends.
        if (batchDepth_ > 0) return false;
        count = cache_.Stage(&staged_, &clear);
        upTo = seq_;
        logs_.Rotate();
    }

    Trouble trouble;
    const bool ok = table_.Commit(clear, staged_, count, upTo, &trouble);

    std::lock_guard lock(mu_);
    if (!ok) {
        cache_.Unstage(staged_, count, clear);
        NoteTroubleLocked(trouble);
        return false;
    }
    cache_.Committed(staged_, count);
    logs_.Folded(upTo);
    unfolded_ = true;
    NoteRecoveredLocked();
    return true;
}

// Folds the write-ahead log into the file (after a commit has emptied the write logs).
void SqlitePrefStore::Fold() {
    if (unfolded_ && table_.open() && table_.Fold()) unfolded_ = false;
}

// What the worker (or Pump) does: now and then look at the folder and try one that
// failed (or that another process owned) again; commit what is pending; fold the
// table into the file when the game has not written for a while.
void SqlitePrefStore::Work() {
    const auto now = Now();
    bool look;
    {
        std::lock_guard lock(mu_);
        look = now >= nextLook_;
        if (look) nextLook_ = now + kRetryEvery;
    }
    if (look) Rejoin(false);
    Commit();
    table_.Checkpoint();
    bool idle;
    {
        std::lock_guard lock(mu_);
        idle = now - lastWrite_ >= kFoldWhenIdle;
        // Under the lock, so that no trouble said meanwhile is cleared with it.
        if (noticeUntil_ && now >= *noticeUntil_) {
            noticeUntil_.reset();
            if (mode_ == Mode::Saving) notices_.SetStatus(true, {});
        }
    }
    if (idle) Fold();
}

// Looks at the folder: a store file that vanished is let go (its saves stay in memory),
// a deleted lock file is made again; then a folder that failed, or that another process
// owned, is tried again (at once when `now`, else when the retry is due).
void SqlitePrefStore::Rejoin(bool now) {
    if (table_.open()) {
        if (table_.Vanished()) {
            Detach();
        } else {
            lock_.Mend();
        }
    }
    if (table_.open()) return;
    Mode m;
    {
        std::lock_guard lock(mu_);
        if (!now && Now() < nextRetry_) return;
        nextRetry_ = Now() + kRetryEvery;
        m = mode_;
    }
    if (m == Mode::Unwritable) Attach(Join::Again);
    if (m == Mode::NotOwner) TakeOver();
}

// The store file is gone from under the game (deleted, or its folder was).
void SqlitePrefStore::Detach() {
    std::error_code ec;
    const bool folderGone = file_.has_parent_path() && !fs::is_directory(file_.parent_path(), ec);
    table_.Close();
    lock_.Release();
    std::lock_guard lock(mu_);
    logs_.Close();
    // A new file takes everything.
    cache_.MarkAllPending();
    NoteTroubleLocked({folderGone ? "the save folder was deleted" : "the save file was deleted",
                       file_.string() + " is gone"});
}

// Another process owned the folder; if it let go, this one takes the saves over: the
// file's newer values for keys this one never wrote, and this one's own writes.
void SqlitePrefStore::TakeOver() {
    if (lock_.Take().outcome != FolderLock::Outcome::Owned) return;
    {
        std::lock_guard lock(mu_);
        mode_ = Mode::Saving;
    }
    Attach(Join::TakeOver);
    {
        std::lock_guard lock(mu_);
        if (!table_.open() || mode_ != Mode::Saving) return;
        noticeUntil_ = Now() + kPassingNotice;
        notices_.SetStatus(true, "The other copy of the game has closed:\nthis one saves again.");
    }
    notices_.Say(name_ +
                 ": the other process let the save folder go; this one took the save folder "
                 "over and saves again");
}

}  // namespace prefs_detail

using prefs_detail::SqlitePrefStore;
namespace fs = std::filesystem;

std::unique_ptr<PrefStore> OpenSqlitePrefStore(const fs::path& file, PrefStoreOptions options) {
    auto store = std::make_unique<SqlitePrefStore>(file, std::move(options));
    store->Start();
    return store;
}

std::unique_ptr<PrefStore> OpenSqlitePrefStore(
    const fs::path& file, const std::function<void(const std::string&)>& onError) {
    PrefStoreOptions options;
    options.onError = onError;
    return OpenSqlitePrefStore(file, std::move(options));
}

}  // namespace eng
