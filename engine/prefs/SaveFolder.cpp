/*
 * Guards the folder around a SQLite save file using POSIX calls and std::filesystem. One group of
 * functions reads the file's header for damage and renames a damaged file together with its
 * companions under one shared suffix. FolderLock holds advisory flock locks through Fd owners, so
 * ownership lasts exactly as long as the descriptors stay open. Take must succeed before Mend does
 * anything, and Release may be followed by another Take. Errors come back as values: an errno, a
 * sentence or an empty optional.
 */
#include "engine/prefs/SaveFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string_view>
#include <system_error>

namespace eng::prefs_detail {

std::string PlainCause(int err) {
    switch (err) {
        case EROFS:
            return "the save folder is on a read-only disk";
        case EACCES:
        case EPERM:
            return "the save folder is read-only";
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return "the disk is full";
        case ENOTDIR:
        case EEXIST:
            return "the save folder's path is taken by a file";
        case EISDIR:
            return "the save file's name is taken by a folder";
        case 0:
            return "the save folder cannot be written";
        default:
            return std::string("the save folder cannot be written (") + std::strerror(err) + ")";
    }
}

fs::path WithSuffix(const fs::path& p, const std::string& suffix) {
    fs::path out = p;
    out += suffix;
    return out;
}

// A missing file and an empty one both give 0, so callers cannot tell them apart here.
std::uintmax_t SizeOrZero(const fs::path& p) {
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(p, ec);
    return ec ? 0 : size;
}

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Returns the reason, or nullopt when nothing is visibly wrong, which does not prove the file
// sound.
std::optional<std::string> VisiblyUnreadable(const fs::path& file) {
    if (SizeOrZero(file) == 0) {
        // SQLite discards a log whose database is empty; that log may be all that is left.
        if (SizeOrZero(WithSuffix(file, "-wal")) > 0) {
            return "empty database file next to a non-empty -wal";
        }
        return std::nullopt;
    }
    // The explicit length keeps the terminating zero byte, which is part of the 16-byte signature.
    constexpr std::string_view kMagic("SQLite format 3\0", 16);
    constexpr std::size_t kHeaderSize = 100;
    std::ifstream in(file, std::ios::binary);
    std::string header(kHeaderSize, '\0');
    in.read(header.data(), static_cast<std::streamsize>(header.size()));
    const auto got = static_cast<std::size_t>(in.gcount());
    if (got == 0) return std::nullopt;  // not readable as a file at all: let SQLite say why
    if (!header.starts_with(kMagic)) return "file is not a database";
    if (got < kHeaderSize) return "file is shorter than a database header";
    // Fields whose every valid value is known. Any other is damage (no such file format
    // exists), which SQLite would take for a format it lacks and never write.
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(header[at]); };
    // Header fields are big-endian: bytes 0, 0, 1, 2 give 258. Widening before the shift keeps a
    // high first byte out of the sign bit of an int.
    const auto word = [&](std::size_t at) {
        return (std::uint32_t{byte(at)} << 24) | (std::uint32_t{byte(at + 1)} << 16) |
               (std::uint32_t{byte(at + 2)} << 8) | byte(at + 3);
    };
    const unsigned readVersion = byte(19);
    if (readVersion != 1 && readVersion != 2)
        return "its header is damaged: file format version " + std::to_string(readVersion);
    const std::uint32_t schemaFormat = word(44), encoding = word(56);
    if (schemaFormat > 4)
        return "its header is damaged: schema format " + std::to_string(schemaFormat);
    if (encoding > 3) return "its header is damaged: text encoding " + std::to_string(encoding);
    return std::nullopt;
}

namespace {

bool Occupied(const fs::path& p) {
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link still counts as taken.
    return fs::exists(fs::symlink_status(p, ec));
}

std::string LocalTimestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
    return buf;
}

}  // namespace

std::variant<fs::path, std::string> MoveAside(const std::vector<fs::path>& parts) {
    const std::string stamp = ".unreadable-" + LocalTimestamp();
    std::string suffix;
    for (int n = 1;; ++n) {
        // A bare literal would convert equally well to path or string, so the variant needs the
        // type named.
        if (n > 1000) return std::string("no free name to move it to");
        suffix = n == 1 ? stamp : stamp + "-" + std::to_string(n);
        bool free = true;
        // The suffix must be free for every part, even one that does not exist, so the set stays
        // matched. If the stamp is taken for just one part, all of them get stamp-2.
        for (const fs::path& p : parts) free = free && !Occupied(WithSuffix(p, suffix));
        if (free) break;
    }
    std::optional<fs::path> first;
    for (const fs::path& p : parts) {
        if (!Occupied(p)) continue;
        const fs::path target = WithSuffix(p, suffix);
        std::error_code ec;
        fs::rename(p, target, ec);
        if (ec) return "cannot rename " + p.string() + ": " + ec.message();
        if (!first) first = target;
    }
    if (!first) return std::string("the file vanished");
    return *first;
}

Fd& Fd::operator=(Fd&& o) noexcept {
    // Without this check a self-move would close the descriptor it is meant to keep.
    if (this != &o) {
        Reset();
        fd_ = std::exchange(o.fd_, -1);
    }
    return *this;
}

void Fd::Reset() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}

namespace {

// False only when another process holds the lock; a file system without locks (some
// web and network folders) lets the store go on alone.
bool Lock(const Fd& fd) {
    return flock(fd.get(), LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
}

}  // namespace

// A bare file name has an empty parent path, which open would reject, hence ".".
FolderLock::FolderLock(const fs::path& file)
    : folder_(file.has_parent_path() ? file.parent_path() : fs::path(".")),
      path_(WithSuffix(file, ".lock")) {}

FolderLock::Result FolderLock::Take() {
    // flock belongs to each separate open, so opening again here would collide with our own lock
    // and report another owner.
    if (fd_) return {};
    Fd folder(open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // A folder that cannot be opened does not end the attempt; the lock file then decides alone.
    if (folder && !Lock(folder)) return {Outcome::OwnedByAnother, 0};
    Fd fd(open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
    if (!fd) return {Outcome::Failed, errno};
    if (!Lock(fd)) return {Outcome::OwnedByAnother, 0};
    // The members change only after both steps passed; on an early return the locals close and
    // drop whatever they had locked.
    folderFd_ = std::move(folder);
    fd_ = std::move(fd);
    return {};
}

void FolderLock::Release() {
    fd_.Reset();
    folderFd_.Reset();
}

void FolderLock::Mend() {
    if (!fd_) return;
    struct stat held {
    }, there{};
    // Device and inode together identify a file, so a lock file recreated under the same name is
    // told apart from the one held.
    if (fstat(fd_.get(), &held) == 0 && stat(path_.c_str(), &there) == 0 &&
        held.st_dev == there.st_dev && held.st_ino == there.st_ino)
        return;
    Fd fd(open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
    // The old descriptor is replaced only once the new lock is won, so held() stays true if this
    // fails.
    if (fd && flock(fd.get(), LOCK_EX | LOCK_NB) == 0) fd_ = std::move(fd);
}

}  // namespace eng::prefs_detail
