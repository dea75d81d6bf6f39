#pragma once
// The SQLite store: the cache answers reads, each write goes to the write log before it
// returns, and a commit (on the worker, or when pumped) moves what is pending into the
// table. Its parts: PrefCache, WriteLogs, PrefTable, FolderLock, CommitWorker, PrefNotices.
// SqlitePrefStore.cpp holds the commits and the worker's turn, SqliteStoreOpening.cpp how
// the store comes to its file.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>

#include "engine/prefs/CommitWorker.h"
#include "engine/prefs/PrefCache.h"
#include "engine/prefs/PrefLog.h"
#include "engine/prefs/PrefNotices.h"
#include "engine/prefs/PrefRead.h"
#include "engine/prefs/PrefStore.h"
#include "engine/prefs/PrefTable.h"
#include "engine/prefs/SaveFolder.h"
#include "engine/prefs/WriteLogs.h"

namespace eng::prefs_detail {

using Clock = std::chrono::steady_clock;

// Without writes for this long, what the table holds is folded into the file itself.
inline constexpr auto kFoldWhenIdle = std::chrono::seconds(60);
// A notice that things are well again stays this long.
inline constexpr auto kPassingNotice = std::chrono::seconds(5);

class SqlitePrefStore final : public PrefStore {
  public:
    SqlitePrefStore(fs::path file, PrefStoreOptions options)
        : file_(std::move(file)),
          name_("preference store " + file_.string()),
          notices_(std::move(options.onError)),
          now_(std::move(options.now)),
          table_(file_),
          logs_(file_),
          lock_(file_) {
#ifndef LANES_PREFS_NO_THREADS
        threaded_ = options.worker == PrefWorker::Thread;
#endif
        // Room for a session's changes up front, so that steady play allocates nothing
        // on either thread: buffers are reused from write to write and commit to commit.
        staged_.resize(128);
        for (Staged& st : staged_) st.key.reserve(48);
        log_.Reserve(4096);
    }

    ~SqlitePrefStore() override {
        worker_.Stop();
        std::lock_guard db(dbMu_);
        Commit();
        Fold();
        notices_.Deliver();
    }

    // First open; after it the store is usable whatever happened.
    void Start() {
        {
            std::lock_guard db(dbMu_);
            Attach(Join::First);
        }
        notices_.Deliver();
        if (threaded_)
            worker_.Start([this] {
                std::lock_guard db(dbMu_);
                Work();
            });
    }

    int GetInt(std::string_view key, int def) override {
        return Get(key, def);
    }
    float GetFloat(std::string_view key, float def) override {
        return Get(key, def);
    }
    std::string GetString(std::string_view key, std::string_view def) override {
        return Get(key, std::string(def));
    }

    void SetInt(std::string_view key, int v) override {
        Set(key, preflog::Op::Int, v);
    }
    void SetFloat(std::string_view key, float v) override {
        Set(key, preflog::Op::Float, v);
    }
    void SetString(std::string_view key, std::string_view v) override {
        Set(key, preflog::Op::String, v);
    }
    void DeleteKey(std::string_view key) override {
        Set(key, preflog::Op::Delete, 0);
    }

    void DeleteAll() override {
        {
            std::lock_guard lock(mu_);
            cache_.Clear();
            lastWrite_ = Now();
            if (batchDepth_ > 0) {
                batchClear_ = true;
            } else {
                log_.Begin(++seq_);
                log_.Add(preflog::Op::Clear, {}, nullptr);
                log_.Finish();
                AppendLog();
            }
        }
        AfterWrite();
    }

    bool HasKey(std::string_view key) override {
        return TypeOf(key) != PrefType::Missing;
    }

    PrefType TypeOf(std::string_view key) override {
        std::lock_guard lock(mu_);
        return cache_.TypeOf(key);
    }

    std::vector<PrefEntry> All() override {
        std::lock_guard lock(mu_);
        return cache_.All();
    }

    // An explicit flush also looks at the folder, and tries one that failed (or that
    // another process owned) again at once.
    bool Flush() override {
        bool ok;
        {
            std::lock_guard db(dbMu_);
            Rejoin(true);
            ok = Commit();
        }
        notices_.Deliver();
        return ok;
    }

    void Settle() override {
        {
            std::lock_guard db(dbMu_);
            Rejoin(true);
            Commit();
            Fold();
        }
        notices_.Deliver();
    }

    // With a worker there is nothing to do here; without one, the worker's work when it
    // is due: a commit a moment after the first pending write (or after a full group), a
    // try at a folder that failed, a checkpoint. Cheap when nothing is due, so a front end
    // may call it every frame.
    void Pump() override {
        notices_.Deliver();
        if (threaded_) return;
        {
            std::lock_guard lock(mu_);
            const auto now = Now();
            const bool due = cache_.pending() &&
                             (now - firstPending_ >= kCommitDelay ||
                              cache_.pendingCount() >= static_cast<std::size_t>(kCommitEvery));
            if (!due && now < nextLook_) return;
        }
        {
            std::lock_guard db(dbMu_);
            Work();
        }
        notices_.Deliver();
    }

    PrefStatus Status() override {
        notices_.Deliver();
        return notices_.status();
    }
    std::uint32_t StatusSerial() override {
        notices_.Deliver();
        return notices_.serial();
    }

  protected:
    void BeginBatch() override {
        std::lock_guard lock(mu_);
        ++batchDepth_;
    }

    // The batch goes to the write log as one record (all or none), then into the table in
    // one transaction before the call returns.
    bool EndBatch() override {
        bool logged = false;
        {
            std::lock_guard lock(mu_);
            if (--batchDepth_ > 0) return true;
            bool any = batchClear_;
            log_.Begin(seq_ + 1);
            if (batchClear_) log_.Add(preflog::Op::Clear, {}, nullptr);
            cache_.EndBatch([&](const PrefCache::Entry& e) {
                any = true;
                PrefCache::AddToLog(log_, e);
            });
            if (any) {
                ++seq_;
                log_.Finish();
                logged = AppendLog();
            } else {
                log_.Clear();
            }
            batchClear_ = false;
        }
        const bool committed = Flush();
        return committed || logged;
    }

  private:
    // Saving and Unwritable own the folder; NotOwner plays on while another process owns
    // it, Newer leaves a newer version's saves alone.
    enum class Mode { Saving, Unwritable, NotOwner, Newer };
    bool Owns() const {
        return mode_ == Mode::Saving || mode_ == Mode::Unwritable;
    }
    Clock::time_point Now() const {
        return now_ ? now_() : Clock::now();
    }

    template <class T>
    T Get(std::string_view key, T def) {
        notices_.Deliver();
        std::lock_guard lock(mu_);
        return prefs_detail::ValueOr(cache_.Find(key), std::move(def));
    }

    template <class T>
    void Set(std::string_view key, preflog::Op op, T v) {
        {
            std::lock_guard lock(mu_);
            const bool wasClean = cache_.pendingCount() == 0;
            const PrefCache::Entry* e = cache_.Write(key, op, v, batchDepth_ > 0);
            if (e == nullptr) return;
            lastWrite_ = Now();
            if (wasClean) firstPending_ = lastWrite_;
            if (batchDepth_ == 0) {
                log_.Begin(++seq_);
                PrefCache::AddToLog(log_, *e);
                log_.Finish();
                AppendLog();
            }
        }
        AfterWrite();
    }

    // Appends the record in log_ to the active log file (mu_ held). False when it is not
    // durable: no log here, or the write failed (the change stays pending in memory).
    bool AppendLog() {
        bool ok = false;
        if (Owns()) {
            int err = 0;
            switch (logs_.Append(log_.bytes(), seq_, &err)) {
                case WriteLogs::Appended::Ok:
                    ok = true;
                    break;
                case WriteLogs::Appended::NoFile:
                    break;
                case WriteLogs::Appended::Failed:
                    NoteTroubleLocked({PlainCause(err), "cannot append to " +
                                                            logs_.activePath().string() + ": " +
                                                            std::strerror(err)});
                    break;
            }
        }
        log_.Clear();
        return ok;
    }

    void AfterWrite() {
        notices_.Deliver();
        worker_.Wrote();
    }

    // --- Commits (dbMu_ held) ---------------------------------------------------------------

    // Writes every pending change to the table in one transaction. False when they stay
    // pending (no writable file now, or the commit failed).
    bool Commit();

    // Folds the write-ahead log into the file (after a commit has emptied the write logs).
    void Fold();

    // What the worker (or Pump) does: now and then look at the folder and try one that
    // failed (or that another process owned) again; commit what is pending; fold the
    // table into the file when the game has not written for a while.
    void Work();

    // Looks at the folder: a store file that vanished is let go (its saves stay in memory),
    // a deleted lock file is made again; then a folder that failed, or that another process
    // owned, is tried again (at once when `now`, else when the retry is due).
    void Rejoin(bool now);

    // The store file is gone from under the game (deleted, or its folder was).
    void Detach();

    // Another process owned the folder; if it let go, this one takes the saves over: the
    // file's newer values for keys this one never wrote, and this one's own writes.
    void TakeOver();

    // --- Opening (dbMu_ held) ---------------------------------------------------------------

    // How the store comes to a file: at start; again after a failure (the cache holds
    // everything); or taking over from another process (the file is newer, but for what
    // this one wrote).
    enum class Join { First, Again, TakeOver };
    // Takes the folder and its file: lock, open, replay the log, read every entry into the
    // cache (keys the cache already has keep their values). On failure the store keeps
    // playing from memory and says why; at start it also reads what it can.
    void Attach(Join join);
    // Moves the damaged file aside. Before that, when SQLite can still read its table
    // whole, its entries and the logged writes since are kept (pending, for the new file).
    bool MoveAsideAndReport(const std::string& reason, bool salvage);
    // Reads what a file that cannot be written holds, for playing on from memory. Returns
    // the number of the last log record it holds.
    std::uint64_t LoadReadOnly();
    void LoadRows(sqlite3* db, bool report, Join join);
    // Applies the records of both log files newer than `folded` to the cache, as pending
    // changes (the next commit writes them to the table). Returns the newest record number.
    std::uint64_t ReplayLogs(std::uint64_t folded, bool own, Join join = Join::First);
    void CloseLogs() {
        std::lock_guard lock(mu_);
        logs_.Close();
    }

    // --- Status and messages (mu_ held) -----------------------------------------------------

    void NoteTroubleLocked(const Trouble& t) {
        // Said once: the first trouble of a spell speaks, until the store saves again.
        if (mode_ != Mode::Saving) return;
        nextRetry_ = Now() + kRetryEvery;
        mode_ = Mode::Unwritable;
        notices_.SetStatus(false,
                           "Progress is not being saved: " + t.cause +
                               ".\nIt is kept while the game runs and saved when it can be.");
        notices_.Say(name_ + ": cannot save (" + t.cause + "; " + t.detail +
                     "); playing on with the saves in memory, written as soon as the folder "
                     "can be written");
    }

    void NoteRecoveredLocked() {
        if (mode_ != Mode::Unwritable || !table_.open()) return;
        mode_ = Mode::Saving;
        notices_.SetStatus(true, {});
        notices_.Say(name_ + ": saving again");
    }

    fs::path file_;
    std::string name_;  // for the log lines
    PrefNotices notices_;
    std::function<Clock::time_point()> now_;
    bool threaded_ = false;  // always false without threads

    // dbMu_ before mu_ when both are taken. dbMu_: the table.
    std::mutex dbMu_;
    PrefTable table_;
    std::vector<Staged> staged_;
    bool unfolded_ = false;  // commits since the last fold into the file

    // mu_: the cache, the write logs, the mode.
    std::mutex mu_;
    PrefCache cache_;
    bool batchClear_ = false;
    int batchDepth_ = 0;
    std::uint64_t seq_ = 0;
    preflog::Writer log_;
    WriteLogs logs_;
    FolderLock lock_;
    Mode mode_ = Mode::Saving;
    Clock::time_point nextRetry_{};
    Clock::time_point nextLook_{};
    Clock::time_point firstPending_{};
    Clock::time_point lastWrite_{};
    std::optional<Clock::time_point> noticeUntil_;

    CommitWorker worker_;  // last: it stops before the rest goes
};

}  // namespace eng::prefs_detail
