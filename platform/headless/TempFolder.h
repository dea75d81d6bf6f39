#pragma once
#include <filesystem>

namespace headless {

// A fresh private folder under the system's temporary directory, removed
// with everything in it when this object goes.
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace headless
