// Arbitrary bytes as a save file: the store opens it (or moves it aside and
// starts empty), and every entry it then holds reads back in every type.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/prefs/PrefStore.h"
#include "fuzz/FuzzSupport.h"
#include "platform/headless/TempFolder.h"

namespace {
std::unique_ptr<headless::TempFolder> g_folder;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_support::QuietAndFast();
    g_folder = std::make_unique<headless::TempFolder>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace fs = std::filesystem;
    const fs::path file = g_folder->path() / eng::kPrefFileName;
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    {
        eng::PrefStoreOptions options;
        options.onError = [](const std::string&) {};
        options.worker = eng::PrefWorker::Pump;
        std::unique_ptr<eng::PrefStore> store = eng::OpenSqlitePrefStore(file, options);
        if (!store) return 0;
        for (const eng::PrefEntry& e : store->All()) {
            (void)store->GetInt(e.key, 7);
            (void)store->GetFloat(e.key, 7.0f);
            (void)store->GetString(e.key, "seven");
            (void)store->TypeOf(e.key);
            if (!store->HasKey(e.key)) __builtin_trap();  // listed but not there
        }
        // A write on top of whatever was read.
        store->SetInt("coins", 1);
        if (store->GetInt("coins") != 1) __builtin_trap();
    }
    // The next input starts on an empty folder (a moved-aside file stays otherwise).
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(g_folder->path(), ec))
        fs::remove_all(entry.path(), ec);
    return 0;
}
