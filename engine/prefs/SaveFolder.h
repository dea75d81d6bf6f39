#pragma once
// The save folder around the store file: its owner's lock, the files beside the store,
// and moving damaged files aside (never deleting them).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace eng::prefs_detail {

namespace fs = std::filesystem;

// A cause in the player's words, and the detail for the log line.
struct Trouble {
    std::string cause;
    std::string detail;
    bool operator==(const Trouble&) const = default;
};

// Why a folder cannot take the saves, in the player's words, from the system's error.
std::string PlainCause(int err);

fs::path WithSuffix(const fs::path& p, const std::string& suffix);
std::uintmax_t SizeOrZero(const fs::path& p);
std::string ReadFile(const fs::path& p);

// Damage visible without SQLite. Handing such a file to SQLite would let it rewrite or
// drop the companions before it notices, and those are what gets moved aside.
std::optional<std::string> VisiblyUnreadable(const fs::path& file);

// Renames the given files to "<name>.unreadable-<local time>[-N]", one suffix for all of
// them. Returns the new name of the first file moved, or the error.
std::variant<fs::path, std::string> MoveAside(const std::vector<fs::path>& parts);

class Fd {
  public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { Reset(); }
    Fd(Fd&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
    Fd& operator=(Fd&& o) noexcept;
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    void Reset();

  private:
    int fd_ = -1;
};

// One owner per save folder, however the process ends: the folder itself is locked, so
// that deleting a file steals nothing, and so is the lock file beside the store, which
// is all that earlier builds look at.
class FolderLock {
  public:
    enum class Outcome { Owned, OwnedByAnother, Failed };
    struct Result {
        Outcome outcome = Outcome::Owned;
        int err = 0;  // for Failed
    };
    explicit FolderLock(const fs::path& file);
    // Takes the lock unless it is held already.
    Result Take();
    void Release();
    // A lock file deleted or replaced under the owner is made again and locked.
    void Mend();
    bool held() const { return static_cast<bool>(fd_); }
    const fs::path& path() const { return path_; }

  private:
    fs::path folder_;
    fs::path path_;
    Fd folderFd_;
    Fd fd_;
};

}  // namespace eng::prefs_detail
