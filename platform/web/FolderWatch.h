#pragma once
// The page's saves: the data folder lives in the browser's IndexedDB, which
// the page reads before the game starts. This notices when the store has
// changed any file of the folder (a write, a commit, a checkpoint), so that
// the page can write the folder back soon after.
#include <cstdint>
#include <filesystem>
#include <string>

namespace web {

class FolderWatch {
  public:
    explicit FolderWatch(std::filesystem::path folder);
    // True when a file of the folder was added, removed or written since the
    // last call (or since the watch began).
    bool Changed();

  private:
    uint64_t Signature() const;
    std::filesystem::path folder_;
    uint64_t last_;
};

}  // namespace web
