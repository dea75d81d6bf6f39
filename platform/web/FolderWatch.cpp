#include "platform/web/FolderWatch.h"

#include <system_error>
#include <utility>

namespace web {

FolderWatch::FolderWatch(std::filesystem::path folder)
    : folder_(std::move(folder)), last_(Signature()) {}

bool FolderWatch::Changed() {
    const uint64_t now = Signature();
    if (now == last_) return false;
    last_ = now;
    return true;
}

// A hash of every file's name, size and time of last write: a handful of
// files in memory, cheap enough to look at every frame.
uint64_t FolderWatch::Signature() const {
    uint64_t h = 1469598103934665603ull;
    const auto mix = [&h](uint64_t v) {
        h ^= v;
        h *= 1099511628211ull;
    };
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder_, ec), end; !ec && it != end;
         it.increment(ec)) {
        std::error_code e;
        for (char c : it->path().filename().string()) mix(static_cast<unsigned char>(c));
        mix(static_cast<uint64_t>(it->file_size(e)));
        mix(static_cast<uint64_t>(it->last_write_time(e).time_since_epoch().count()));
    }
    return h;
}

}  // namespace web
