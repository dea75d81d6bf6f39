/*
 * Appends numbered records to one of two files and empties a file once its highest number has been
 * folded into the table. The descriptors, sizes and last numbers are arrays indexed like the
 * paths, and active_ picks the entry that Append uses. Read and NonEmpty work from the paths
 * alone, while Append and Folded need the descriptors and sizes that Open sets up.
 */
#include "engine/prefs/WriteLogs.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace eng::prefs_detail {

WriteLogs::WriteLogs(const fs::path& file)
    : paths_{WithSuffix(file, "-log1"), WithSuffix(file, "-log2")} {}

std::vector<preflog::Record> WriteLogs::Read(std::uint64_t folded, bool own,
                                             const std::string& store,
                                             std::vector<std::string>* lines) {
    std::vector<preflog::Record> records;
    for (const fs::path& path : paths_) {
        const std::string bytes = ReadFile(path);
        preflog::ParseResult parsed = preflog::Parse(bytes);
        // A torn tail is passed over without a message; only other damage is reported.
        if (parsed.goodBytes < bytes.size() && !parsed.torn) {
            // The good records are taken; the file, damage and all, goes aside when it is ours.
            std::string where = "left as it is";
            if (own) {
                auto moved = MoveAside({path});
                if (const auto* to = std::get_if<fs::path>(&moved))
                    where = "moved aside to " + to->string();
            }
            lines->push_back("preference store " + store + ": the write log " + path.string() +
                             " is damaged after " + std::to_string(parsed.records.size()) +
                             " whole records; they are taken, the rest is ignored, the file " +
                             where);
        }
        for (preflog::Record& r : parsed.records)
            if (r.seq > folded) records.push_back(std::move(r));
    }
    // Either file may hold the older records: with 8 and 9 in the first and 5 to 7 in the second,
    // sorting gives 5 to 9.
    std::stable_sort(records.begin(), records.end(),
                     [](const auto& a, const auto& b) { return a.seq < b.seq; });
    return records;
}

void WriteLogs::Open(std::uint64_t seq, const std::string& store, std::vector<std::string>* lines) {
    for (std::size_t f = 0; f < 2; ++f) {
        // O_APPEND makes each write land at the current end, so after a truncation no stale offset
        // leaves a gap.
        fds_[f] = Fd(open(paths_[f].c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
        if (!fds_[f])
            lines->push_back("preference store " + store + ": cannot open " + paths_[f].string() +
                             " (" + std::strerror(errno) +
                             "); writes are saved a moment after they are made");
        bytes_[f] = SizeOrZero(paths_[f]);
        // Leftover records may go up to seq in either file, so both are marked with it: at 55,
        // Folded(54) empties neither.
        lastSeq_[f] = seq;
    }
}

void WriteLogs::Close() {
    for (Fd& fd : fds_) fd.Reset();
}

WriteLogs::Appended WriteLogs::Append(const std::string& bytes, std::uint64_t seq, int* err) {
    Fd& fd = fds_[active_];
    if (!fd) return Appended::NoFile;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    // The size grows only by whole records, which makes it the length to cut back to: with 200
    // bytes logged and 30 of 50 written, the file returns to 200.
    if (done == bytes.size()) {
        lastSeq_[active_] = seq;
        bytes_[active_] += bytes.size();
        return Appended::Ok;
    }
    *err = errno;
    // A part written stays as a torn tail, which a reader skips; cut it off so that later
    // records stay readable.
    if (done > 0) (void)ftruncate(fd.get(), static_cast<off_t>(bytes_[active_]));
    return Appended::Failed;
}

void WriteLogs::Rotate() {
    // An empty active file stays active. The other one may still hold unfolded records; new ones
    // then go behind them and raise its last number.
    if (bytes_[active_] > 0) active_ ^= 1;
}

void WriteLogs::Folded(std::uint64_t upTo) {
    for (int f = 0; f < 2; ++f) {
        // If truncation fails the size stays, so the next call tries again.
        if (bytes_[f] > 0 && lastSeq_[f] <= upTo && fds_[f] && ftruncate(fds_[f].get(), 0) == 0)
            bytes_[f] = 0;
    }
}

// Asks the disk rather than bytes_, so it also works before Open.
std::vector<fs::path> WriteLogs::NonEmpty() const {
    std::vector<fs::path> out;
    for (const fs::path& p : paths_)
        if (SizeOrZero(p) > 0) out.push_back(p);
    return out;
}

}  // namespace eng::prefs_detail
