// The SQLite store: the cache answers reads, each write goes to the write log before it
// returns, and a commit (on the worker, or when pumped) moves what is pending into the
// table. The parts: PrefCache, WriteLogs, PrefTable, FolderLock, CommitWorker, PrefNotices.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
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

namespace eng {
namespace {

using namespace prefs_detail;
using ErrorSink = std::function<void(const std::string&)>;
using Clock = std::chrono::steady_clock;

class SqlitePrefStore final : public PrefStore {
  public:
    SqlitePrefStore(fs::path file, PrefStoreOptions options)
        : file_(std::move(file)),
          name_("preference store " + file_.string()),
          notices_(std::move(options.onError)),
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
        notices_.Deliver();
    }

    // First open; after it the store is usable whatever happened.
    void Start() {
        {
            std::lock_guard db(dbMu_);
            Attach(true);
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

    // An explicit flush also tries a folder that failed again at once.
    bool Flush() override {
        bool ok;
        {
            std::lock_guard db(dbMu_);
            if (!table_.open() && Unwritable()) Attach(false);
            ok = Commit();
        }
        notices_.Deliver();
        return ok;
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
            const auto now = Clock::now();
            const bool due = cache_.pending() &&
                             (now - firstPending_ >= kCommitDelay ||
                              cache_.pendingCount() >= static_cast<std::size_t>(kCommitEvery));
            const bool retry = mode_ == Mode::Unwritable && now >= nextRetry_;
            if (!due && !retry) return;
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
    enum class Mode { Saving, Unwritable, NotOwner };
    bool Unwritable() {
        std::lock_guard lock(mu_);
        return mode_ == Mode::Unwritable;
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
            if (wasClean) firstPending_ = Clock::now();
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
        if (mode_ != Mode::NotOwner) {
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
    bool Commit() {
        std::uint64_t upTo = 0;
        bool clear = false;
        std::size_t count = 0;
        {
            std::lock_guard lock(mu_);
            if (mode_ == Mode::NotOwner || !table_.open()) return !cache_.pending();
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
        NoteRecoveredLocked();
        return true;
    }

    // What the worker (or Pump) does: try a folder that failed again now and then, and
    // commit what is pending.
    void Work() {
        bool retry;
        {
            std::lock_guard lock(mu_);
            retry = mode_ == Mode::Unwritable && Clock::now() >= nextRetry_;
            if (retry) nextRetry_ = Clock::now() + kRetryEvery;
        }
        if (retry && !table_.open()) Attach(false);
        Commit();
        table_.Checkpoint();
    }

    // --- Opening (dbMu_ held) ---------------------------------------------------------------

    // Takes the folder and its file: lock, open, replay the log, read every entry into the
    // cache (keys the cache already has keep their values). On failure the store keeps
    // playing from memory and says why; on the first attempt it also reads what it can.
    void Attach(bool first);
    bool MoveAsideAndReport(const std::string& reason);
    // Reads what a file that cannot be written holds, for playing on from memory. Returns
    // the number of the last log record it holds.
    std::uint64_t LoadReadOnly();
    void LoadRows(sqlite3* db, bool report);
    // Applies the records of both log files newer than `folded` to the cache, as pending
    // changes (the next commit writes them to the table). Returns the newest record number.
    std::uint64_t ReplayLogs(std::uint64_t folded, bool own);
    void CloseLogs() {
        std::lock_guard lock(mu_);
        logs_.Close();
    }

    // --- Status and messages (mu_ held) -----------------------------------------------------

    void NoteTroubleLocked(const Trouble& t) {
        // Said once: the first trouble of a spell speaks, until the store saves again.
        if (mode_ != Mode::Saving) return;
        nextRetry_ = Clock::now() + kRetryEvery;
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
    bool threaded_ = false;  // always false without threads

    // dbMu_ before mu_ when both are taken. dbMu_: the table.
    std::mutex dbMu_;
    PrefTable table_;
    std::vector<Staged> staged_;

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
    Clock::time_point firstPending_{};

    CommitWorker worker_;  // last: it stops before the rest goes
};

void SqlitePrefStore::LoadRows(sqlite3* db, bool report) {
    std::vector<Row> rows;
    ReadRows(db, &rows);
    std::vector<const Row*> bad;
    std::lock_guard lock(mu_);
    if (cache_.clearPending()) return;  // everything on file was deleted since
    for (Row& row : rows) {
        if (!row.bad.empty()) bad.push_back(&row);
        if (row.value) cache_.Load(row.key, std::move(*row.value));
    }
    if (report && !bad.empty()) {
        std::string line = name_ + ": " + std::to_string(bad.size()) +
                           (bad.size() == 1 ? " entry holds a value" : " entries hold values") +
                           " outside its type, read by the usual rule (zero of the type, or "
                           "missing) and left as stored:";
        for (std::size_t i = 0; i < bad.size() && i < 5; ++i)
            line += (i ? ", \"" : " \"") + bad[i]->key + "\" (" + bad[i]->bad + ")";
        if (bad.size() > 5) line += ", ...";
        notices_.Say(line);
    }
}

std::uint64_t SqlitePrefStore::ReplayLogs(std::uint64_t folded, bool own) {
    std::vector<std::string> lines;
    std::vector<preflog::Record> records = logs_.Read(folded, own, file_.string(), &lines);
    for (std::string& line : lines) notices_.Say(std::move(line));
    std::uint64_t newest = folded;
    std::lock_guard lock(mu_);
    for (const preflog::Record& r : records) {
        newest = std::max(newest, r.seq);
        for (const preflog::Change& c : r.changes) cache_.Apply(c);
    }
    return newest;
}

std::uint64_t SqlitePrefStore::LoadReadOnly() {
    Db ro;
    if (OpenReadOnly(file_, &ro) != SQLITE_OK) return 0;
    LoadRows(ro.get(), true);
    return FoldedSeq(ro.get());
}

bool SqlitePrefStore::MoveAsideAndReport(const std::string& reason) {
    const std::string unreadable = name_ + " is not readable (" + reason + ")";
    std::vector<fs::path> parts = {file_, WithSuffix(file_, "-wal"), WithSuffix(file_, "-shm")};
    // Writes logged after the damage go with it; an empty log holds nothing to keep.
    for (fs::path& log : logs_.NonEmpty()) parts.push_back(std::move(log));
    CloseLogs();
    auto moved = MoveAside(parts);
    if (const auto* err = std::get_if<std::string>(&moved)) {
        notices_.Say(unreadable + "; could not move it aside (" + *err +
                     "); left untouched, preferences will not be saved");
        return false;
    }
    notices_.Say(unreadable + "; moved aside to " + std::get<fs::path>(moved).string() +
                 "; starting with an empty store");
    return true;
}

void SqlitePrefStore::Attach(bool first) {
    const auto fail = [&](Trouble t, bool readWhatIsThere) {
        {
            std::lock_guard lock(mu_);
            NoteTroubleLocked(t);
        }
        CloseLogs();
        table_.Close();
        if (first && readWhatIsThere) ReplayLogs(LoadReadOnly(), false);
    };

    std::error_code ec;
    if (file_.has_parent_path()) fs::create_directories(file_.parent_path(), ec);
    if (ec)
        return fail({PlainCause(ec.value()),
                     "cannot create folder " + file_.parent_path().string() + ": " + ec.message()},
                    false);

    if (fs::is_directory(file_, ec))
        return fail({PlainCause(EISDIR), file_.string() + " is a folder"}, false);

    const FolderLock::Result locked = lock_.Take();
    if (locked.outcome == FolderLock::Outcome::Failed)
        return fail({PlainCause(locked.err),
                     "cannot create " + lock_.path().string() + ": " + std::strerror(locked.err)},
                    true);
    if (locked.outcome == FolderLock::Outcome::OwnedByAnother) {
        {
            std::lock_guard lock(mu_);
            mode_ = Mode::NotOwner;
        }
        notices_.SetStatus(false,
                           "Another copy of the game is using these saves:\nthis one plays "
                           "without saving.");
        notices_.Say(name_ + ": another process owns this save folder (" + lock_.path().string() +
                     " is locked); playing on without saving, so that nothing of its is "
                     "overwritten");
        ReplayLogs(LoadReadOnly(), false);
        return;
    }

    const std::optional<std::string> visible = VisiblyUnreadable(file_);
    PrefTable::OpenOutcome o =
        visible ? PrefTable::OpenOutcome{PrefTable::OpenResult::Unreadable, *visible}
                : table_.Open();
    if (o.result == PrefTable::OpenResult::Unreadable) {
        table_.Close();  // closes the file before it is moved
        if (!MoveAsideAndReport(o.reason))
            return fail({"the save file cannot be read", o.reason}, false);
        o = table_.Open();
        if (o.result != PrefTable::OpenResult::Ok) {
            table_.Close();
            return fail({o.cause, "an empty store cannot be created: " + o.reason}, false);
        }
    }
    if (o.result == PrefTable::OpenResult::Failed) {
        table_.Close();
        return fail({o.cause, o.reason}, true);
    }

    // The table holds everything up to `folded`; the log files may hold newer writes.
    const std::uint64_t newest = ReplayLogs(FoldedSeq(table_.db()), true);
    LoadRows(table_.db(), first);
    {
        std::lock_guard lock(mu_);
        seq_ = std::max(seq_, newest);
        std::vector<std::string> lines;
        logs_.Open(seq_, file_.string(), &lines);
        for (std::string& line : lines) notices_.Say(std::move(line));
    }
    // Whatever came from the log is in the table before the game runs; after a failure
    // this is the commit that says the store saves again.
    Commit();
}

}  // namespace

std::unique_ptr<PrefStore> OpenSqlitePrefStore(const fs::path& file, PrefStoreOptions options) {
    auto store = std::make_unique<SqlitePrefStore>(file, std::move(options));
    store->Start();
    return store;
}

std::unique_ptr<PrefStore> OpenSqlitePrefStore(const fs::path& file, const ErrorSink& onError) {
    PrefStoreOptions options;
    options.onError = onError;
    return OpenSqlitePrefStore(file, std::move(options));
}

}  // namespace eng
