#pragma once
// What the store's tests share: scratch folders, the lines a store says, files as bytes.
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "engine/prefs/PrefStore.h"
#include "platform/headless/TempFolder.h"

namespace pref_testing {

namespace fs = std::filesystem;

struct Said {
    std::vector<std::string> lines;
    std::function<void(const std::string&)> Sink() {
        return [this](const std::string& line) { lines.push_back(line); };
    }
    bool Has(std::string_view part) const {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }
    std::string All() const {
        std::string out;
        for (const std::string& l : lines) out += l + "\n";
        return out;
    }
};

inline std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const fs::path& p, std::string_view bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<std::string> MovedAside(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find(".unreadable-") != std::string::npos)
            names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// A store committed only when pumped or flushed, so that a test sees each step.
inline std::unique_ptr<eng::PrefStore> OpenPumped(const fs::path& file, Said& said) {
    eng::PrefStoreOptions options;
    options.onError = said.Sink();
    options.worker = eng::PrefWorker::Pump;
    return eng::OpenSqlitePrefStore(file, options);
}

// Writes to a file beyond this size fail as on a full disk; undone at scope end.
class FullDisk {
  public:
    explicit FullDisk(rlim_t limit) {
        signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit now = old_;
        now.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &now);
    }
    ~FullDisk() { End(); }
    void End() {
        if (ended_) return;
        ended_ = true;
        setrlimit(RLIMIT_FSIZE, &old_);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

  private:
    rlimit old_{};
    bool ended_ = false;
};

}  // namespace pref_testing
