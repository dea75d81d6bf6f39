#pragma once
// The store's two write-log files beside the store file. Each write is appended to the
// active one before it returns; a commit moves later writes to the other file, and a
// file is emptied once the table holds every record in it. Not locked: the store's
// lock is held for every call.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/prefs/PrefLog.h"
#include "engine/prefs/SaveFolder.h"

namespace eng::prefs_detail {

class WriteLogs {
  public:
    explicit WriteLogs(const fs::path& file);

    // The records of both files newer than `folded`, oldest first. A file damaged past
    // its whole records gives those up and is said in `lines` (moved aside when `own`).
    std::vector<preflog::Record> Read(std::uint64_t folded, bool own, const std::string& store,
                                      std::vector<std::string>* lines);

    // Opens both files for appending, the newest record written being `seq`; a file that
    // cannot be opened is said in `lines` (writes then wait for the next commit).
    void Open(std::uint64_t seq, const std::string& store, std::vector<std::string>* lines);
    void Close();

    enum class Appended { Ok, NoFile, Failed };
    // Appends the bytes of record `seq` to the active file; on Failed `*err` says why.
    Appended Append(const std::string& bytes, std::uint64_t seq, int* err);
    // Later records go to the other file, so that this one can be emptied once the
    // table holds everything in it (at the start of a commit).
    void Rotate();
    // The table now holds every record up to `upTo`: files holding no later one are emptied.
    void Folded(std::uint64_t upTo);

    // The files that hold anything (to move aside with a damaged store).
    std::vector<fs::path> NonEmpty() const;
    const fs::path& activePath() const { return paths_[active_]; }

  private:
    fs::path paths_[2];
    Fd fds_[2];
    std::uint64_t lastSeq_[2] = {0, 0};
    std::uint64_t bytes_[2] = {0, 0};
    int active_ = 0;
};

}  // namespace eng::prefs_detail
