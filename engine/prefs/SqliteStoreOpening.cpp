// How the store comes to its file: at start, again after a failure, or taking it over
// from another process; reading what is there, and moving a damaged file aside.
#include "engine/prefs/SqlitePrefStore.h"

namespace eng::prefs_detail {

// The rows are read before mu_ is taken, so the lock is not held during the file read; merging
// into the cache and reporting run under it.
void SqlitePrefStore::LoadRows(sqlite3* db, bool report, Join join) {
    std::vector<Row> rows;
    ReadRows(db, &rows);
    std::vector<const Row*> bad;
    std::lock_guard lock(mu_);
    if (cache_.clearPending()) return;  // everything on file was deleted since
    for (Row& row : rows) {
        if (!row.bad.empty()) bad.push_back(&row);
        // A bad row may still carry a value, which is loaded as well as reported; one without a
        // value is only reported.
        if (!row.value) continue;
        if (join == Join::TakeOver) {
            // Only the value is moved out, because the report below still reads key and bad
            // through the pointers in `bad`.
            cache_.Refresh(row.key, std::move(*row.value));
        } else {
            cache_.Load(row.key, std::move(*row.value));
        }
    }
    if (report && !bad.empty()) {
        std::string line = name_ + ": " + std::to_string(bad.size()) +
                           (bad.size() == 1 ? " entry holds a value" : " entries hold values") +
                           " outside its type, read by the usual rule (zero of the type, or "
                           "missing) and left as stored:";
        // At most five entries are named: seven bad ones give five keys and then ", ...".
        for (std::size_t i = 0; i < bad.size() && i < 5; ++i)
            line += (i ? ", \"" : " \"") + bad[i]->key + "\" (" + bad[i]->bad + ")";
        if (bad.size() > 5) line += ", ...";
        notices_.Say(line);
    }
}

// Applies the log records newer than `folded` to the cache in sequence order and returns the
// highest number seen, or `folded` itself when there are none. With `own` set a damaged log may be
// moved aside, so it is true only where the folder lock is held.
std::uint64_t SqlitePrefStore::ReplayLogs(std::uint64_t folded, bool own, Join join) {
    std::vector<std::string> lines;
    std::vector<preflog::Record> records = logs_.Read(folded, own, file_.string(), &lines);
    for (std::string& line : lines) notices_.Say(std::move(line));
    std::uint64_t newest = folded;
    std::lock_guard lock(mu_);
    for (const preflog::Record& r : records) {
        newest = std::max(newest, r.seq);
        for (const preflog::Change& c : r.changes) {
            if (join == Join::TakeOver) {
                cache_.ApplyUnlessMine(c);
            } else {
                cache_.Apply(c);
            }
        }
    }
    return newest;
}

// Returns the number after which the log replay starts. If the file does not open this is 0, so
// the caller's replay takes every record numbered from 1 up.
std::uint64_t SqlitePrefStore::LoadReadOnly() {
    Db ro;
    if (OpenReadOnly(file_, &ro) != SQLITE_OK) return 0;
    LoadRows(ro.get(), true, Join::First);
    return FoldedSeq(ro.get());
}

// Reads what it can while the table is open, then closes and moves the files, and fills the cache
// only once the move has worked. A false return leaves the cache as it was.
bool SqlitePrefStore::MoveAsideAndReport(const std::string& reason, bool salvage) {
    const std::string unreadable = name_ + " is not readable (" + reason + ")";
    std::vector<Row> rows;
    std::vector<preflog::Record> records;
    // Rows count only when the read ran to its end; after a partial read they are dropped and the
    // logs are not read either.
    if (salvage && table_.open() && ReadRows(table_.db(), &rows) == SQLITE_OK) {
        std::vector<std::string> lines;
        // Passing false for `own` keeps Read from moving a damaged log by itself, as the logs go
        // aside together with the store below.
        records = logs_.Read(FoldedSeq(table_.db()), false, file_.string(), &lines);
    } else {
        rows.clear();
    }
    table_.Close();  // closes the file before it is moved
    // SQLite finds these two by the store's name, so a -wal left behind would be paired with the
    // new file created under that name.
    std::vector<fs::path> parts = {file_, WithSuffix(file_, "-wal"), WithSuffix(file_, "-shm")};
    // Writes logged after the damage go with it; an empty log holds nothing to keep.
    for (fs::path& log : logs_.NonEmpty()) parts.push_back(std::move(log));
    // An open descriptor follows a renamed file, so later appends would land in the log that was
    // moved aside.
    CloseLogs();
    auto moved = MoveAside(parts);
    if (const auto* err = std::get_if<std::string>(&moved)) {
        notices_.Say(unreadable + "; could not move it aside (" + *err +
                     "); left untouched, preferences will not be saved");
        return false;
    }
    std::size_t kept = 0;
    {
        std::lock_guard lock(mu_);
        for (Row& row : rows) {
            if (!row.value) continue;
            // Indexed by the alternative the value holds, so the order must match the variant's:
            // index 2 gives Op::String.
            static constexpr preflog::Op kOps[] = {preflog::Op::Int, preflog::Op::Float,
                                                   preflog::Op::String};
            // Applied as a change, like a log record, because the new table does not have it yet;
            // the Commit ending Attach writes it there.
            cache_.Apply({kOps[row.value->index()], row.key, std::move(*row.value)});
            ++kept;
        }
        for (const preflog::Record& r : records) {
            seq_ = std::max(seq_, r.seq);
            for (const preflog::Change& c : r.changes) cache_.Apply(c);
        }
    }
    notices_.Say(unreadable + "; moved aside to " + std::get<fs::path>(moved).string() +
                 (kept > 0 || !records.empty()
                      ? "; starting with the " + std::to_string(kept) +
                            " entries and the later writes that could be read from it"
                      : std::string("; starting with an empty store")));
    return true;
}

// Goes from folder to lock to table to logs, each step relying on the one before. The early ways
// out skip logs_.Open and Commit. On the first join, those where the file may still be readable
// fill the cache from it read-only; on later joins they do no such read.
void SqlitePrefStore::Attach(Join join) {
    const bool first = join == Join::First;
    const auto fail = [&](Trouble t, bool readWhatIsThere) {
        {
            std::lock_guard lock(mu_);
            NoteTroubleLocked(t);
        }
        CloseLogs();
        table_.Close();
        // The argument is evaluated first, so the rows are in the cache before the log's newer
        // changes are applied over them.
        if (first && readWhatIsThere) ReplayLogs(LoadReadOnly(), false);
    };

    std::error_code ec;
    if (file_.has_parent_path()) fs::create_directories(file_.parent_path(), ec);
    if (ec)
        return fail({PlainCause(ec.value()),
                     "cannot create folder " + file_.parent_path().string() + ": " + ec.message()},
                    false);

    // A file that does not exist yet is not a directory either, so a first start passes on to the
    // lock.
    if (fs::is_directory(file_, ec))
        return fail({PlainCause(EISDIR), file_.string() + " is a folder"}, false);

    // Taken before the table is opened, since the steps after it may move, create or write files
    // in the folder.
    const FolderLock::Result locked = lock_.Take();
    if (locked.outcome == FolderLock::Outcome::Failed)
        return fail({PlainCause(locked.err),
                     "cannot create " + lock_.path().string() + ": " + std::strerror(locked.err)},
                    true);
    if (locked.outcome == FolderLock::Outcome::OwnedByAnother) {
        {
            std::lock_guard lock(mu_);
            mode_ = Mode::NotOwner;
            nextRetry_ = Now() + kRetryEvery;
        }
        notices_.SetStatus(false,
                           "Another copy of the game is using these saves:\nthis one plays "
                           "without saving.");
        notices_.Say(name_ + ": another process owns this save folder (" + lock_.path().string() +
                     " is locked); playing on without saving, so that nothing of its is "
                     "overwritten");
        if (first) ReplayLogs(LoadReadOnly(), false);
        return;
    }

    // A reason found here means SQLite does not open the file at all, and salvage is then turned
    // off below.
    const std::optional<std::string> visible = VisiblyUnreadable(file_);
    PrefTable::OpenOutcome o =
        visible ? PrefTable::OpenOutcome{PrefTable::OpenResult::Unreadable, *visible}
                : table_.Open();
    if (o.result == PrefTable::OpenResult::Newer) {
        table_.Close();
        {
            std::lock_guard lock(mu_);
            // Unlike the case of a locked folder, this one sets no retry time.
            mode_ = Mode::Newer;
        }
        notices_.SetStatus(false,
                           "These saves are from a newer version of the game:\nthis one plays "
                           "without saving.");
        notices_.Say(name_ + ": the save file is of a newer version of the game (" + o.reason +
                     "); read and left untouched, playing on without saving");
        if (first) ReplayLogs(LoadReadOnly(), false);
        return;
    }
    if (o.result == PrefTable::OpenResult::Unreadable) {
        if (!MoveAsideAndReport(o.reason, !visible))
            return fail({"the save file cannot be read", o.reason}, false);
        o = table_.Open();
        if (o.result != PrefTable::OpenResult::Ok) {
            table_.Close();
            return fail({o.cause, "an empty store cannot be created: " + o.reason}, false);
        }
    }
    if (o.result == PrefTable::OpenResult::Failed) {
        table_.Close();
        // A store that fails to open here may still open read-only, hence the true.
        return fail({o.cause, o.reason}, true);
    }

    // The table holds everything up to `folded`; the log files may hold newer writes. After
    // a failure the cache holds every write this process made, the logged ones too.
    std::uint64_t folded = FoldedSeq(table_.db());
    // Records up to seq_ are already in the cache. With the table folded up to 40 and seq_ at 55,
    // replay starts at 56 and does not apply 41 to 55 a second time.
    if (join == Join::Again) {
        std::lock_guard lock(mu_);
        folded = std::max(folded, seq_);
    }
    // Replayed before the rows load, so that LoadRows checks for a pending clear after the log's
    // changes have been applied.
    const std::uint64_t newest = ReplayLogs(folded, true, join);
    LoadRows(table_.db(), first, join);
    {
        std::lock_guard lock(mu_);
        // Covers both this process's records and those found on file, so logs_.Open gets the
        // highest number either log can hold.
        seq_ = std::max(seq_, newest);
        std::vector<std::string> lines;
        logs_.Open(seq_, file_.string(), &lines);
        for (std::string& line : lines) notices_.Say(std::move(line));
    }
    // Whatever came from the log is in the table before the game runs; after a failure
    // this is the commit that says the store saves again.
    Commit();
}

}  // namespace eng::prefs_detail
