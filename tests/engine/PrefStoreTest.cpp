/*
 * Checks that values written through a PrefStore come back unchanged, and what happens when its
 * file is damaged, read-only, on a full disk, held by another process or left by a killed one. The
 * PrefStoreTest fixture runs the same tests on the memory and the SQLite store, with Reopen
 * showing what reached the file. The SQLite tests open stores in a TempDir, collect messages in an
 * ErrorLog and look at the files themselves. Several fork a child that uses the store and ends by
 * exit code or SIGKILL, after which the parent opens the same folder and compares.
 */
#include "engine/prefs/PrefStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <algorithm>
#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <regex>

#include "engine/prefs/PrefLog.h"
#include "tests/engine/PrefTesting.h"
#include "tests/support/KillChild.h"

namespace {

namespace fs = std::filesystem;
using eng::PrefEntry;
using eng::PrefStore;
using eng::PrefType;
using eng::PrefValue;

// A fresh folder under the system temp folder, removed with its contents.
class TempDir {
  public:
    // The process id and a random number keep test processes that run side by side out of each
    // other's folders.
    TempDir() {
        std::random_device rd;
        path_ = fs::temp_directory_path() /
                ("lanes-prefs-" + std::to_string(getpid()) + "-" + std::to_string(rd()));
        fs::create_directories(path_);
    }
    ~TempDir() {
        // With an error_code, a failed removal is ignored; an exception leaving a destructor would
        // end the test process.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    // Two copies would own one folder, and the first to go would delete it under the other.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

// Collects what a store reports, one entry per message. The callback from Sink holds this object's
// address, so the log must stay where it is for as long as a store may call it.
struct ErrorLog {
    std::vector<std::string> lines;
    std::function<void(const std::string&)> Sink() {
        return [this](const std::string& line) { lines.push_back(line); };
    }
};

// "k12"-style names. (Built by append: GCC 12 warns falsely on literal + to_string.)
std::string Numbered(std::string_view prefix, long long n) {
    std::string s(prefix);
    s += std::to_string(n);
    return s;
}

std::string ReadBytes(const fs::path& p) {
    // A file that cannot be opened gives an empty string, the same as an empty file, so tests that
    // care must check that it exists.
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& p, std::string_view bytes) {
    // Replaces what was there. The length comes from the view, so zero bytes are written like
    // others.
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> FileNames(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
    // Directory order is unspecified; sorting lets two listings be compared directly.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> MovedAside(const fs::path& dir) {
    std::vector<std::string> names = FileNames(dir);
    // Keeps the names that carry the mark the store gives to files it moves aside.
    std::erase_if(names,
                  [](const std::string& n) { return n.find(".unreadable-") == std::string::npos; });
    return names;
}

// Same type and same bits (any NaN matches any NaN, -0.0f does not match 0.0f).
bool SameValue(const PrefValue& a, const PrefValue& b) {
    // The type is compared first because std::get<float>(b) throws when b holds something else.
    // Plain == would not do for floats: it calls two NaNs different and -0.0f equal to 0.0f.
    if (a.index() != b.index()) return false;
    if (const float* fa = std::get_if<float>(&a)) {
        const float fb = std::get<float>(b);
        return (std::isnan(*fa) && std::isnan(fb)) ||
               std::bit_cast<std::uint32_t>(*fa) == std::bit_cast<std::uint32_t>(fb);
    }
    return a == b;
}

std::string Describe(const PrefValue& v) {
    return std::visit(
        [](const auto& x) -> std::string {
            // std::to_string takes no strings, so this branch is chosen while compiling, and the
            // other one is not compiled for them.
            if constexpr (std::is_same_v<std::decay_t<decltype(x)>, std::string>) {
                return "\"" + x + "\"";
            } else {
                return std::to_string(x);
            }
        },
        v);
}

void Set(PrefStore& store, std::string_view key, const PrefValue& v) {
    std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            // With a plain if, all three calls would have to compile for each type, and SetInt
            // does not take a string.
            if constexpr (std::is_same_v<T, int>) store.SetInt(key, x);
            if constexpr (std::is_same_v<T, float>) store.SetFloat(key, x);
            if constexpr (std::is_same_v<T, std::string>) store.SetString(key, x);
        },
        v);
}

std::unique_ptr<PrefStore> OpenIn(const fs::path& dir, ErrorLog& errors) {
    return eng::OpenSqlitePrefStore(dir / eng::kPrefFileName, errors.Sink());
}

// --- Behaviour shared by every store -------------------------------------------------------

enum class Backend { Memory, Sqlite };

class PrefStoreTest : public ::testing::TestWithParam<Backend> {
  protected:
    // A fatal failure here makes GoogleTest skip the test's body, so the tests use store_ without
    // checking it for null.
    void SetUp() override {
        Reopen();
        ASSERT_NE(store_, nullptr);
    }
    // Turns each reported line into a failure, so the shared tests need not look at the log: none
    // of them expects the store to complain.
    void TearDown() override {
        for (const auto& line : errors_.lines) ADD_FAILURE() << "unexpected error: " << line;
    }

    // The SQLite store is closed and opened again; the memory store has nothing to reopen.
    void Reopen() {
        if (GetParam() == Backend::Memory) {
            if (!store_) store_ = eng::MakeMemoryPrefStore();
            return;
        }
        // The assignment alone would open the new store while the old one is still alive. Closing
        // first also means that the new store reads what the old one left on disk.
        store_.reset();
        store_ = OpenIn(dir_.path(), errors_);
    }

    // Members are destroyed in reverse order, so the store closes first, while its folder and its
    // log still exist.
    TempDir dir_;
    ErrorLog errors_;
    std::unique_ptr<PrefStore> store_;
};

// The lambda names the runs, so a failure reads "Sqlite" instead of an index.
INSTANTIATE_TEST_SUITE_P(Backends, PrefStoreTest,
                         ::testing::Values(Backend::Memory, Backend::Sqlite), [](const auto& p) {
                             return p.param == Backend::Memory ? "Memory" : "Sqlite";
                         });

TEST_P(PrefStoreTest, TypedReadsGiveValueDefaultOrZero) {
    store_->SetInt("int", 7);
    store_->SetFloat("float", 2.5f);
    store_->SetString("string", "hi");

    struct Case {
        const char* key;
        PrefType type;
        int wantInt;
        float wantFloat;
        const char* wantString;
    };
    // Every read passes a default of 5 / 5.5f / "dflt"; only a missing key may return it.
    const Case cases[] = {
        {"int", PrefType::Int, 7, 0.0f, ""},
        {"float", PrefType::Float, 0, 2.5f, ""},
        {"string", PrefType::String, 0, 0.0f, "hi"},
        {"missing", PrefType::Missing, 5, 5.5f, "dflt"},
    };
    // Pass 0 reads the store that took the writes, pass 1 the reopened one. A key of another type
    // gives the zero of the type asked for, not the default: GetFloat("int", 5.5f) is 0.0f.
    for (int pass = 0; pass < 2; ++pass) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.key) + (pass == 0 ? "" : " after reopening"));
            EXPECT_EQ(store_->GetInt(c.key, 5), c.wantInt);
            EXPECT_EQ(store_->GetFloat(c.key, 5.5f), c.wantFloat);
            EXPECT_EQ(store_->GetString(c.key, "dflt"), c.wantString);
            EXPECT_STREQ(eng::PrefTypeName(store_->TypeOf(c.key)), eng::PrefTypeName(c.type));
            EXPECT_EQ(store_->HasKey(c.key), c.type != PrefType::Missing);
        }
        EXPECT_EQ(store_->GetInt("missing"), 0);
        EXPECT_EQ(store_->GetFloat("missing"), 0.0f);
        EXPECT_EQ(store_->GetString("missing"), "");
        Reopen();
    }
}

TEST_P(PrefStoreTest, OverwriteAndDeleteChangeWhatIsStored) {
    store_->SetInt("x", 1);
    store_->SetString("x", "now text");
    EXPECT_EQ(store_->TypeOf("x"), PrefType::String);
    // Neither the old 1 nor the default 9: the key exists, but now as a string.
    EXPECT_EQ(store_->GetInt("x", 9), 0);
    EXPECT_EQ(store_->GetString("x"), "now text");

    store_->SetInt("kept", 3);
    store_->DeleteKey("x");
    // Deleting a key that does not exist is allowed and must not be reported, or TearDown would
    // fail the test.
    store_->DeleteKey("never set");
    EXPECT_FALSE(store_->HasKey("x"));
    EXPECT_EQ(store_->GetString("x", "gone"), "gone");
    Reopen();
    EXPECT_FALSE(store_->HasKey("x"));
    EXPECT_EQ(store_->GetInt("kept"), 3);

    store_->DeleteAll();
    EXPECT_TRUE(store_->All().empty());
    store_->SetFloat("after", 1.5f);
    Reopen();
    // One entry: what was deleted must not come back from the file when it is opened again.
    ASSERT_EQ(store_->All().size(), 1u);
    EXPECT_EQ(store_->GetFloat("after"), 1.5f);
}

TEST_P(PrefStoreTest, BatchWritesAreSeenInsideAndKeptTogether) {
    store_->SetInt("coins", 500);
    const bool committed = store_->Batch([&] {
        // Reads inside a batch see the batch's own writes, so 500 - 300 reads as 200 before the
        // batch has ended.
        store_->SetInt("coins", store_->GetInt("coins") - 300);
        EXPECT_EQ(store_->GetInt("coins"), 200);
        // A batch may be started inside another; its write has to be there with the outer one's
        // afterwards.
        store_->Batch([&] { store_->SetFloat("magnetValue", 0.167f); });
        store_->SetInt("magnetpowerupclickCount", 1);
        store_->SetString("note", "bought");
        store_->DeleteKey("coins.old");
    });
    EXPECT_TRUE(committed);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "before reopening" : "after reopening");
        EXPECT_EQ(store_->GetInt("coins"), 200);
        EXPECT_EQ(store_->GetFloat("magnetValue"), 0.167f);
        EXPECT_EQ(store_->GetInt("magnetpowerupclickCount"), 1);
        EXPECT_EQ(store_->GetString("note"), "bought");
        Reopen();
    }
    // A clear inside a batch goes with the batch.
    EXPECT_TRUE(store_->Batch([&] {
        store_->DeleteAll();
        // Order inside a batch counts: set after the clear, this key is the one that remains.
        store_->SetInt("fresh", 1);
    }));
    Reopen();
    ASSERT_EQ(store_->All().size(), 1u);
    EXPECT_EQ(store_->GetInt("fresh"), 1);
}

TEST_P(PrefStoreTest, KeysAndValuesComeBackVerbatimInKeyOrder) {
    // Keys and values that quoting, text encoding, zero-terminated strings or printing floats as
    // text could change. The lengths 10 and 3 are given because a string built from the bare
    // literal would end at its \0.
    const std::vector<std::pair<std::string, PrefValue>> entries = {
        {"it's; DROP TABLE prefs;--", PrefValue(1)},
        {"金币", PrefValue(INT_MAX)},
        {"", PrefValue(std::string("empty key"))},
        {"Key", PrefValue(INT_MIN)},
        {"key", PrefValue(-1)},
        {"quote\"back\\slash", PrefValue(std::string("'; DELETE FROM prefs; --"))},
        {"%_*?", PrefValue(std::string("金币 ×3"))},
        {std::string("nul\0inside", 10), PrefValue(std::string("a\0b", 3))},
        {"f.tenth", PrefValue(0.1f)},
        {"f.negzero", PrefValue(-0.0f)},
        {"f.max", PrefValue(FLT_MAX)},
        {"f.tiny", PrefValue(std::numeric_limits<float>::denorm_min())},
        {"f.inf", PrefValue(-std::numeric_limits<float>::infinity())},
        {"f.nan", PrefValue(std::numeric_limits<float>::quiet_NaN())},
        {"s.empty", PrefValue(std::string())},
        {"s.long", PrefValue(std::string(100000, 'x'))},
    };
    for (const auto& [key, value] : entries) Set(*store_, key, value);
    // A view without storage is still the empty string, not an absent value.
    store_->SetString("s.emptyview", std::string_view());
    // A default string_view has a null pointer and length 0, and must still find the entry stored
    // under the empty key.
    EXPECT_EQ(store_->GetString(std::string_view()), "empty key");

    auto expected = entries;
    expected.emplace_back("s.emptyview", PrefValue(std::string()));
    // std::string compares bytes as unsigned values, so "Key" comes before "key" and the UTF-8 key
    // comes last. All has to return this same order, since the loop compares by position.
    std::sort(expected.begin(), expected.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "before reopening" : "after reopening");
        const std::vector<PrefEntry> all = store_->All();
        ASSERT_EQ(all.size(), expected.size());
        for (std::size_t i = 0; i < all.size(); ++i) {
            EXPECT_EQ(all[i].key, expected[i].first);
            EXPECT_TRUE(SameValue(all[i].value, expected[i].second))
                << all[i].key << ": " << Describe(all[i].value);
        }
        Reopen();
    }
}

// --- SQLite file handling ------------------------------------------------------------------

TEST(SqlitePrefStore, CreatesMissingFolders) {
    TempDir dir;
    const fs::path nested = dir.path() / "a" / "b";
    ErrorLog errors;
    auto store = OpenIn(nested, errors);
    ASSERT_NE(store, nullptr);
    store->SetInt("coins", 12);
    // Closing and opening again shows that the value went into a file in the new folders and was
    // not just held in memory.
    store.reset();
    store = OpenIn(nested, errors);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->GetInt("coins"), 12);
    EXPECT_TRUE(errors.lines.empty());
}

// Runs sql on the file through SQLite itself, past the store, to make contents the store would not
// write. It returns void because ASSERT_EQ needs that; a fatal failure leaves this helper, not the
// test that called it.
void MakeSqliteFile(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// A folder that cannot hold the saves: the game still gets a store, which keeps its saves
// in memory, says once and plainly why, touches nothing, and saves once the way is clear.
TEST(SqlitePrefStore, UnwritableFolderPlaysFromMemorySaysWhyOnceAndSavesLater) {
    struct Case {
        const char* name;
        bool blockerIsFile;  // else the store path itself is a folder
        const char* cause;
    };
    const Case cases[] = {
        {"folder is a file", true, "the save folder's path is taken by a file"},
        {"store is a folder", false, "the save file's name is taken by a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path blocker = dir.path() / "blocker";
        fs::path file;
        // In the first case the folder for the saves cannot be made because a plain file has its
        // name. In the second the store's own path is a folder, with something inside that must
        // survive.
        if (c.blockerIsFile) {
            WriteBytes(blocker, "keep me");
            file = blocker / eng::kPrefFileName;
        } else {
            fs::create_directories(blocker / "inside");
            file = blocker;
        }
        ErrorLog errors;
        eng::PrefStoreOptions options;
        options.onError = errors.Sink();
        // With Pump the test decides when the store does its background work, so the messages can
        // be counted at known points.
        options.worker = eng::PrefWorker::Pump;
        auto store = eng::OpenSqlitePrefStore(file, options);
        ASSERT_NE(store, nullptr);
        ASSERT_EQ(errors.lines.size(), 1u);
        EXPECT_NE(errors.lines[0].find(file.string()), std::string::npos) << errors.lines[0];
        EXPECT_NE(errors.lines[0].find(c.cause), std::string::npos) << errors.lines[0];
        const eng::PrefStatus status = store->Status();
        EXPECT_FALSE(status.saving);
        EXPECT_NE(status.notice.find(c.cause), std::string::npos) << status.notice;

        // Fifteen changes, each followed by a Pump, must not bring a second message; the count is
        // checked below.
        for (int coins = 1; coins <= 15; ++coins) {
            store->SetInt("coins", coins);
            store->Pump();
        }
        EXPECT_FALSE(store->Flush());
        // False says that the batch did not reach the disk. Its write is kept in memory all the
        // same, and is saved with the rest once the folder can be made.
        EXPECT_TRUE(store->Batch([&] { store->SetInt("bought", 1); }) == false);
        EXPECT_EQ(store->GetInt("coins"), 15);
        EXPECT_EQ(errors.lines.size(), 1u) << errors.lines.back();
        // Nothing may appear beside the blocker: no lock, no log, no file moved aside.
        EXPECT_EQ(FileNames(dir.path()), std::vector<std::string>{"blocker"});
        if (c.blockerIsFile) {
            EXPECT_EQ(ReadBytes(blocker), "keep me");
        } else {
            EXPECT_TRUE(fs::is_directory(blocker / "inside"));
        }

        // The way clears: the next flush saves everything kept, and says so.
        fs::remove_all(blocker);
        if (!c.blockerIsFile) file = blocker / eng::kPrefFileName;
        if (c.blockerIsFile) {
            // The blocker is gone, so this flush can make the folder and write what was kept:
            // coins 15 and bought 1. Nothing has to be set again.
            EXPECT_TRUE(store->Flush());
            EXPECT_TRUE(store->Status().saving);
            EXPECT_EQ(store->Status().notice, "");
            ASSERT_EQ(errors.lines.size(), 2u);
            EXPECT_NE(errors.lines[1].find("saving again"), std::string::npos) << errors.lines[1];
            store.reset();
            ErrorLog later;
            store = eng::OpenSqlitePrefStore(file, later.Sink());
            EXPECT_EQ(store->GetInt("coins"), 15);
            EXPECT_EQ(store->GetInt("bought"), 1);
            EXPECT_TRUE(later.lines.empty()) << later.lines.front();
        }
    }
}

using pref_testing::FullDisk;

// Read-only saves (the folder, or the file alone): the game reads them, plays from memory
// and says why once. Checked in a child that is not root, since root may write anyway.
TEST(SqlitePrefStore, ReadOnlyFolderOrFileIsReadAndPlayedFromMemory) {
    struct Case {
        const char* name;
        fs::perms folder, file;
        const char* cause;
    };
    const Case cases[] = {
        {"read-only folder", fs::perms(0555), fs::perms(0644), "the save folder is read-only"},
        {"read-only file", fs::perms(0777), fs::perms(0444), "the save file is read-only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path folder = dir.path() / "saves";
        {
            // The first store closes at the end of this block, before the permissions change, and
            // leaves 8 coins in the file.
            ErrorLog errors;
            auto store = OpenIn(folder, errors);
            store->SetInt("coins", 8);
        }
        // Without the old lock file, the child would have to create one, which a read-only folder
        // does not allow.
        fs::remove(folder / (std::string(eng::kPrefFileName) + ".lock"));
        fs::permissions(folder / eng::kPrefFileName, c.file);
        fs::permissions(folder, c.folder);
        const std::string before = ReadBytes(folder / eng::kPrefFileName);

        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            constexpr uid_t kNobody = 65534;
            // Root would pass the permission checks, so the child becomes another user. The group
            // must change first, because after setuid the process no longer has the right to do
            // it. Exit code 77 tells the parent to skip the test.
            if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(77);
            std::string said;
            eng::PrefStoreOptions options;
            options.onError = [&](const std::string& line) { said += line + "\n"; };
            options.worker = eng::PrefWorker::Pump;
            auto store = eng::OpenSqlitePrefStore(folder / eng::kPrefFileName, options);
            // 8 + 4 = 12, which must be readable in the child although it cannot be saved.
            store->SetInt("coins", store->GetInt("coins") + 4);
            store->Pump();
            const bool flushed = store->Flush();
            const eng::PrefStatus status = store->Status();
            // Counted before the notice is appended, so the number covers the onError messages
            // alone.
            const auto lines = std::count(said.begin(), said.end(), '\n');
            said += status.notice;
            (void)!write(fds[1], said.data(), said.size());
            // Each check has its own bit, so one exit code can name several failures: 5 means a
            // wrong value and a missing cause.
            int code = 0;
            if (store->GetInt("coins") != 12) code |= 1;
            if (status.saving || flushed) code |= 2;
            if (status.notice.find(c.cause) == std::string::npos) code |= 4;
            if (lines != 1) code |= 8;
            // _exit ends the child on the spot. Returning into the test would run TempDir's
            // destructor and delete the folder the parent still needs.
            _exit(code);
        }
        // While the parent holds its own copy of the write end, read would never see the end of
        // the pipe. The pipe is emptied before waitpid, so that a long message cannot block the
        // child while the parent waits for it.
        close(fds[1]);
        std::string said;
        char buf[512];
        for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
            said.append(buf, static_cast<std::size_t>(n));
        close(fds[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // The folder gets its write permission back before the child's result is judged, so that
        // TempDir can empty it even when the test stops or skips there.
        fs::permissions(folder, fs::perms(0755));
        ASSERT_TRUE(WIFEXITED(status)) << status;
        if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "cannot drop root to check permissions";
        EXPECT_EQ(WEXITSTATUS(status), 0) << "1 value, 2 saved, 4 cause, 8 lines; it said:\n"
                                          << said;
        // Compared inside EXPECT_TRUE, so that a failure does not print a whole binary file.
        EXPECT_TRUE(ReadBytes(folder / eng::kPrefFileName) == before) << "the save file changed";
        ErrorLog errors;
        fs::permissions(folder / eng::kPrefFileName, fs::perms(0644));
        // Still 8: the child's four extra coins lived in its memory and ended with it.
        EXPECT_EQ(OpenIn(folder, errors)->GetInt("coins"), 8);
    }
}

TEST(SqlitePrefStore, WritesThatFailStayPendingAndAreSavedWhenTheDiskHasRoom) {
    for (const bool atStartUp : {false, true}) {
        SCOPED_TRACE(atStartUp ? "disk full at start-up" : "disk fills mid-run");
        TempDir dir;
        ErrorLog errors;
        eng::PrefStoreOptions options;
        options.onError = errors.Sink();
        options.worker = eng::PrefWorker::Pump;
        std::unique_ptr<PrefStore> store;
        std::optional<FullDisk> full;
        // For the mid-run case a value is saved while there is still room, so the later failures
        // meet a store that already has its file.
        if (!atStartUp) {
            store = eng::OpenSqlitePrefStore(dir.path() / eng::kPrefFileName, options);
            store->SetInt("coins", 0);
            ASSERT_TRUE(store->Flush());
        }
        // The disk counts as full from here until End: after the first save in one round, before
        // the store is opened in the other.
        full.emplace(0);
        if (atStartUp) store = eng::OpenSqlitePrefStore(dir.path() / eng::kPrefFileName, options);
        for (int coins = 1; coins <= 15; ++coins) {
            store->SetInt("coins", coins);
            store->Pump();
        }
        EXPECT_FALSE(store->Batch([&] {
            store->SetInt("magnetpowerupclickCount", 1);
            store->SetInt("coins", store->GetInt("coins") - 10);
        }));
        // 15 - 10 = 5: the batch reported false, but its writes hold in memory.
        EXPECT_EQ(store->GetInt("coins"), 5);
        EXPECT_FALSE(store->Status().saving);
        EXPECT_NE(store->Status().notice.find("the disk is full"), std::string::npos)
            << store->Status().notice;
        // One message covers the fifteen pumps and the batch; the store does not repeat itself
        // while the cause stays the same.
        ASSERT_EQ(errors.lines.size(), 1u) << errors.lines.back();
        EXPECT_NE(errors.lines[0].find("the disk is full"), std::string::npos) << errors.lines[0];

        full->End();
        // One flush after the room is back has to save all that was waiting, the batch included,
        // without the game setting anything again.
        ASSERT_TRUE(store->Flush());
        EXPECT_TRUE(store->Status().saving);
        ASSERT_EQ(errors.lines.size(), 2u);
        EXPECT_NE(errors.lines[1].find("saving again"), std::string::npos) << errors.lines[1];
        store.reset();
        store = OpenIn(dir.path(), errors);
        EXPECT_EQ(store->GetInt("coins"), 5);
        EXPECT_EQ(store->GetInt("magnetpowerupclickCount"), 1);
        EXPECT_EQ(errors.lines.size(), 2u) << errors.lines.back();
    }
}

// Values a hand-edited or foreign-built file may hold: the read rule stands, and one line
// says which entries it changed.
TEST(SqlitePrefStore, ValuesOutsideTheirTypeReadByTheRuleAndAreNamedInOneLine) {
    TempDir dir;
    const fs::path file = dir.path() / eng::kPrefFileName;
    {
        // Opening the store once and closing it makes the file with the store's own prefs table,
        // which the inserts below then fill.
        ErrorLog errors;
        ASSERT_NE(OpenIn(dir.path(), errors), nullptr);
    }
    // Each row is a key, a type (1 int, 2 float, 3 string) and one value column for each of these.
    // 4294967296 is 2^32, too large for an int, 1e300 is too large for a float, and 9 is none of
    // the three types. The last two rows are acceptable and must read normally.
    MakeSqliteFile(file,
                   "INSERT INTO prefs VALUES ('big', 1, 4294967296, NULL, NULL);"
                   "INSERT INTO prefs VALUES ('textint', 1, 'abc', NULL, NULL);"
                   "INSERT INTO prefs VALUES ('hugefloat', 2, NULL, 1e300, NULL);"
                   "INSERT INTO prefs VALUES ('blobstring', 3, NULL, NULL, x'00ff');"
                   "INSERT INTO prefs VALUES ('strange', 9, 1, NULL, NULL);"
                   "INSERT INTO prefs VALUES ('fine', 1, 5, NULL, NULL);"
                   "INSERT INTO prefs VALUES ('wholefloat', 2, NULL, 3, NULL);");
    ErrorLog errors;
    auto store = OpenIn(dir.path(), errors);
    ASSERT_EQ(errors.lines.size(), 1u);
    const std::string& line = errors.lines[0];
    for (const char* key : {"\"big\"", "\"textint\"", "\"hugefloat\"", "\"blobstring\"",
                            "\"strange\"", "4294967296"}) {
        EXPECT_NE(line.find(key), std::string::npos) << key << " in " << line;
    }
    // An entry that reads as stored must not be named in the message.
    EXPECT_EQ(line.find("\"fine\""), std::string::npos) << line;
    // A value that does not fit its type reads as zero, not as the default 7, because the key
    // exists and keeps its type. An entry whose type is unknown counts as missing instead.
    EXPECT_EQ(store->GetInt("big", 7), 0);
    EXPECT_EQ(store->TypeOf("big"), PrefType::Int);
    EXPECT_EQ(store->GetInt("textint", 7), 0);
    EXPECT_EQ(store->GetFloat("hugefloat", 7), 0.0f);
    EXPECT_EQ(store->GetString("blobstring", "x"), "");
    EXPECT_FALSE(store->HasKey("strange"));
    EXPECT_EQ(store->GetInt("fine"), 5);
    EXPECT_EQ(store->GetFloat("wholefloat"), 3.0f);
    // Closed first, so that the query below sees what the store leaves in the file: still 2^32,
    // not the 0 that GetInt gave.
    store.reset();

    // Left as stored.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(
        sqlite3_prepare_v2(db, "SELECT ivalue FROM prefs WHERE key = 'big'", -1, &st, nullptr),
        SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int64(st, 0), 4294967296LL);
    sqlite3_finalize(st);
    sqlite3_close(db);
}

// The file's write-ahead log is folded back into it as the game plays: it stays small
// however many writes are made, also when the process is killed after them.
TEST(SqlitePrefStore, WriteAheadLogStaysSmallOverManyWrites) {
    TempDir dir;
    const fs::path file = dir.path() / eng::kPrefFileName;
    constexpr std::uintmax_t kMax = 4u << 20;
    // Gives the size of the largest log beside the store, not their sum. A log that does not exist
    // sets ec and is passed over.
    const auto sizes = [&] {
        std::uintmax_t total = 0;
        for (const char* part : {"-wal", "-log1", "-log2"}) {
            std::error_code ec;
            const auto n = fs::file_size(file.string() + part, ec);
            if (!ec) total = std::max(total, n);
        }
        return total;
    };
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A message from the store ends the child with code 3, which the parent can tell from the
        // kill it expects.
        auto store = eng::OpenSqlitePrefStore(file, [](const std::string&) { _exit(3); });
        std::uintmax_t largest = 0;
        for (int i = 0; i < 50'000; ++i) {
            // 50,000 writes go to 2,000 keys, so the data stays small while the number of writes
            // grows; a log that was never folded back would show.
            store->SetInt(Numbered("k", i % 2000), i);
            if (i % 500 == 0) largest = std::max(largest, sizes());
        }
        if (largest > kMax) _exit(4);
        // SIGKILL cannot be caught, so the store gets no chance to close or to tidy its log.
        kill(getpid(), SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status))
        << "the log grew past 4 MB or the writer failed: status " << WEXITSTATUS(status);
    EXPECT_LE(sizes(), kMax);
    ErrorLog errors;
    auto store = OpenIn(dir.path(), errors);
    // The last round of writes has i from 48,000 to 49,999, so key k ends at 48,000 + k; k0 holds
    // 48,000 and k1999 holds 49,999.
    for (int k = 0; k < 2000; ++k) ASSERT_EQ(store->GetInt(Numbered("k", k)), 48'000 + k);
    EXPECT_LE(sizes(), kMax);
    EXPECT_TRUE(errors.lines.empty()) << errors.lines.front();
}

// Gives n bytes that look random but are the same on each run for the same seed, because the
// sequence of mt19937 is fixed by the standard.
std::string Garbage(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& ch : s) ch = static_cast<char>(rng());
    return s;
}

// A store with enough entries to span several pages.
std::string ValidStoreBytes() {
    TempDir dir;
    ErrorLog errors;
    auto store = OpenIn(dir.path(), errors);
    // 200 strings of 200 bytes make at least 40,000 bytes, well past the 8192 at which a case
    // below cuts the file.
    for (int i = 0; i < 200; ++i) store->SetString(Numbered("k", i), std::string(200, 'v'));
    // Closed before the bytes are read, so that they are those of a finished file and not of one
    // still in use.
    store.reset();
    return ReadBytes(dir.path() / eng::kPrefFileName);
}

TEST(SqlitePrefStore, UnreadableFileIsMovedAsideWithCompanionsAndStoreStartsEmpty) {
    const std::string valid = ValidStoreBytes();
    ASSERT_GT(valid.size(), 8192u);
    struct Case {
        const char* name;
        std::string main;  // bytes of the store file, written as is
        const char* sql;   // or, when set, a SQLite file built from this
        std::string wal, shm;
    };
    // SQLite's header is 100 bytes long, so the cut at 60 goes through it, while the cut at 8192
    // keeps it and loses later pages. The two files made from SQL are sound databases with tables
    // that are not this store's.
    const Case cases[] = {
        {"garbage with companions", Garbage(5000, 1), nullptr, Garbage(3000, 2), Garbage(300, 3)},
        {"truncated header", valid.substr(0, 60), nullptr, "", ""},
        {"truncated pages", valid.substr(0, 8192), nullptr, "", ""},
        {"another program's database", "", "CREATE TABLE scores(x); INSERT INTO scores VALUES(1);",
         "", ""},
        {"prefs table of another shape", "",
         "CREATE TABLE prefs(name TEXT, value TEXT); INSERT INTO prefs VALUES('a', 'b');", "", ""},
        {"empty file beside its log", "", nullptr, Garbage(4000, 4), ""},
    };
    // The file's name, perhaps a companion's ending, the mark, groups of eight and six digits, and
    // a counter for when that name is already taken.
    const std::regex movedName(R"(prefs\.sqlite(-wal|-shm)?\.unreadable-\d{8}-\d{6}(-\d+)?)");

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path file = dir.path() / eng::kPrefFileName;
        if (c.sql != nullptr) {
            MakeSqliteFile(file, c.sql);
        } else {
            WriteBytes(file, c.main);
        }
        // What has to be found again later, as pairs of name ending and bytes. The main file is
        // read back from disk because the bytes of a file made from SQL are not known beforehand.
        std::vector<std::pair<std::string, std::string>> parts = {{"", ReadBytes(file)}};
        if (!c.wal.empty()) parts.emplace_back("-wal", c.wal);
        if (!c.shm.empty()) parts.emplace_back("-shm", c.shm);
        for (const auto& [suffix, bytes] : parts) {
            if (!suffix.empty()) WriteBytes(file.string() + suffix, bytes);
        }

        ErrorLog errors;
        auto store = OpenIn(dir.path(), errors);
        ASSERT_NE(store, nullptr);
        ASSERT_EQ(errors.lines.size(), 1u);

        // Each part sits under its own name plus one shared suffix, bytes unchanged. Companions
        // SQLite created while reading a damaged file move along with it.
        const std::vector<std::string> moved = MovedAside(dir.path());
        // A companion has "-wal" or "-shm" before the mark, so this prefix matches the main file's
        // copy and no other.
        const std::string mainPrefix = std::string(eng::kPrefFileName) + ".unreadable-";
        const auto mainIt = std::find_if(moved.begin(), moved.end(), [&](const std::string& n) {
            return n.starts_with(mainPrefix);
        });
        ASSERT_NE(mainIt, moved.end());
        const std::string mainMoved = *mainIt;
        // Cutting the store's own name off the front leaves the mark with its digits, which the
        // companions moved in the same go must share.
        const std::string suffix = mainMoved.substr(std::string(eng::kPrefFileName).size());
        for (const std::string& name : moved) {
            EXPECT_TRUE(std::regex_match(name, movedName) && name.ends_with(suffix)) << name;
        }
        for (const auto& [part, bytes] : parts) {
            const fs::path movedPart =
                dir.path() / (std::string(eng::kPrefFileName) + part + suffix);
            ASSERT_TRUE(fs::exists(movedPart)) << movedPart;
            EXPECT_TRUE(ReadBytes(movedPart) == bytes) << movedPart << " was changed";
        }
        const std::string& line = errors.lines[0];
        EXPECT_NE(line.find(file.string() + " "), std::string::npos) << line;
        EXPECT_NE(line.find("moved aside to " + (dir.path() / mainMoved).string()),
                  std::string::npos)
            << line;

        EXPECT_TRUE(store->All().empty());
        // The store that starts empty must be a working one: its value is there after reopening,
        // with no further message and nothing more moved aside.
        store->SetInt("after", 1);
        store.reset();
        store = OpenIn(dir.path(), errors);
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store->GetInt("after"), 1);
        EXPECT_EQ(errors.lines.size(), 1u) << errors.lines.back();
        EXPECT_EQ(MovedAside(dir.path()), moved);
    }
}

// The write log keeps what a kill would lose; damage in it costs only what it hit.
TEST(SqlitePrefStore, DamagedWriteLogGivesUpItsWholeRecordsAndIsMovedAside) {
    struct Case {
        const char* name;
        std::string tail;
        bool damaged;  // else a record cut short by a kill: skipped without a word
    };
    const Case cases[] = {
        {"garbage after the records", Garbage(300, 7), true},
        {"last record cut short", std::string("\x40\0\0\0", 4) + "abc", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path log = dir.path() / (std::string(eng::kPrefFileName) + "-log1");
        {
            ErrorLog errors;
            // The store lives until the end of this statement, so the folder holds coins 1 and is
            // closed before the log is replaced.
            OpenIn(dir.path(), errors)->SetInt("coins", 1);
        }
        // Makes a log with the engine's own writer: one whole record that sets coins to 40, with
        // the case's tail behind it. Reading 40 and not 1 shows that the record was applied in
        // spite of the tail.
        eng::preflog::Writer w;
        w.Begin(1'000'000);
        const PrefValue coins(40);
        w.Add(eng::preflog::Op::Int, "coins", &coins);
        w.Finish();
        const std::string bytes = w.bytes() + c.tail;
        WriteBytes(log, bytes);

        ErrorLog errors;
        auto store = OpenIn(dir.path(), errors);
        EXPECT_EQ(store->GetInt("coins"), 40);
        const std::vector<std::string> moved = MovedAside(dir.path());
        if (!c.damaged) {
            EXPECT_TRUE(errors.lines.empty()) << errors.lines.front();
            EXPECT_TRUE(moved.empty());
            continue;
        }
        ASSERT_EQ(errors.lines.size(), 1u);
        EXPECT_NE(errors.lines[0].find("is damaged"), std::string::npos) << errors.lines[0];
        ASSERT_EQ(moved.size(), 1u) << errors.lines[0];
        // The copy keeps the whole log, the good record as well as the damage.
        EXPECT_TRUE(ReadBytes(dir.path() / moved[0]) == bytes);
    }
}

TEST(SqlitePrefStore, RepeatedDamageNeverReplacesAnEarlierCopy) {
    TempDir dir;
    const fs::path file = dir.path() / eng::kPrefFileName;
    const std::string first = Garbage(2000, 5);
    const std::string second = Garbage(2000, 6);
    ErrorLog errors;
    for (const std::string* bytes : {&first, &second}) {
        WriteBytes(file, *bytes);
        // The store is closed again at once. It leaves a new file under the usual name, which the
        // next round overwrites with other garbage.
        ASSERT_NE(OpenIn(dir.path(), errors), nullptr);
    }
    EXPECT_EQ(errors.lines.size(), 2u);
    // Usually both land in the same second, so the second copy needs the "-2" name.
    std::vector<std::string> copies;
    for (const std::string& name : MovedAside(dir.path())) {
        copies.push_back(ReadBytes(dir.path() / name));
    }
    // Both lists are sorted by content, because the test asks that both copies survive, not which
    // name each one got.
    std::sort(copies.begin(), copies.end());
    std::vector<std::string> want = {first, second};
    std::sort(want.begin(), want.end());
    EXPECT_TRUE(copies == want);
}

// --- Durability under SIGKILL --------------------------------------------------------------

// Runs in the forked child: writes until killed, reporting each index once its calls returned
// (as the count of writes done, index + 1). Without a worker, the store is pumped after each
// pair of writes, as a frame would.
void WriteUntilKilled(const fs::path& file, int fd, eng::PrefWorker worker) {
    eng::PrefStoreOptions options;
    // The writer must run without complaint: a message ends it with code 3, and the parent then
    // sees an exit where it expects a kill.
    options.onError = [](const std::string&) { _exit(3); };
    options.worker = worker;
    auto store = eng::OpenSqlitePrefStore(file, options);
    if (!store) _exit(2);
    for (std::int32_t i = 0; i < 10'000'000; ++i) {
        // A new key each round leaves a trace of each write, so one lost in the middle shows as a
        // missing key, while "last" is overwritten each time.
        store->SetInt(Numbered("k", i), i);
        store->SetString("last", Numbered("write ", i));
        store->Pump();
        // Sent after both writes have returned. A number in the pipe therefore stands for writes
        // that the store must still have after the kill.
        testing_support::Report(fd, i + 1);
    }
}

TEST(SqlitePrefStoreKill, EveryWriteThatReturnedSurvivesSigkill) {
    // Later rounds run past several commits and checkpoints, so the kill can land in one.
    for (const auto worker : {eng::PrefWorker::Thread, eng::PrefWorker::Pump})
        for (const int killAfter : {150, 700, 1600}) {
            SCOPED_TRACE("kill after " + std::to_string(killAfter) + " writes" +
                         (worker == eng::PrefWorker::Pump ? ", pumped" : ""));
            TempDir dir;
            const fs::path file = dir.path() / eng::kPrefFileName;
            const testing_support::Killed k = testing_support::KillAfter(
                killAfter, [&](int fd) { WriteUntilKilled(file, fd, worker); });
            ASSERT_TRUE(k.forked);
            // Indices already in the pipe were reported after their writes returned: they count.
            const std::int32_t last = k.last - 1;
            ASSERT_TRUE(k.bySigkill())
                << "writer stopped by itself, status " << k.status << ", after " << last + 1;
            // The child goes on writing until the signal arrives, so the count may be above
            // killAfter but not below it.
            ASSERT_GE(last + 1, killAfter);

            ErrorLog errors;
            auto store = OpenIn(dir.path(), errors);
            ASSERT_NE(store, nullptr);
            EXPECT_TRUE(errors.lines.empty()) << errors.lines.front();
            EXPECT_TRUE(MovedAside(dir.path()).empty());
            for (std::int32_t i = 0; i <= last; ++i) {
                // The default of -1 tells a lost key from k0, whose value is 0.
                ASSERT_EQ(store->GetInt(Numbered("k", i), -1), i) << "k" << i;
            }
            // The kill stops the writer inside write last + 1 at the latest.
            const std::string lastString = store->GetString("last");
            EXPECT_TRUE(lastString == Numbered("write ", last) ||
                        lastString == Numbered("write ", last + 1))
                << lastString << " after " << last;
            const std::size_t entries = store->All().size();
            // Keys k0 to k<last> are last + 1 entries and "last" is one more; a kill during the
            // next pair can add one key. For last = 149 that allows 151 or 152.
            EXPECT_GE(entries, static_cast<std::size_t>(last) + 2);
            EXPECT_LE(entries, static_cast<std::size_t>(last) + 3);
        }
}

// A purchase: five keys that must move together, as the store's buy buttons write them.
void BuyUntilKilled(const fs::path& file, int fd) {
    auto store = eng::OpenSqlitePrefStore(file, [](const std::string&) { _exit(3); });
    for (std::int32_t i = 1; i < 10'000'000; ++i) {
        // Written on its own before the batch, so after a kill it may be one ahead of the
        // purchase. The parent therefore asks for at least n, not for n itself.
        store->SetInt("coin pickup", i);
        const bool ok = store->Batch([&] {
            store->SetInt("count", i);
            // i stays below 2^24, so both i and its half are exact as floats and the parent can
            // compare them with ==.
            store->SetFloat("fraction", static_cast<float>(i) * 0.5f);
            store->SetInt("balance", -i);
            store->SetFloat("extra", static_cast<float>(i));
            store->SetString("price", Numbered("price ", i));
        });
        // A batch that was not saved ends the run with its own code, so i is reported just for
        // purchases the store has confirmed.
        if (!ok) _exit(5);
        testing_support::Report(fd, i);
    }
}

TEST(SqlitePrefStoreKill, ABatchSurvivesSigkillWholeOrNotAtAll) {
    for (const int killAfter : {20, 300, 900}) {
        SCOPED_TRACE("kill after " + std::to_string(killAfter) + " purchases");
        TempDir dir;
        const fs::path file = dir.path() / eng::kPrefFileName;
        const testing_support::Killed k =
            testing_support::KillAfter(killAfter, [&](int fd) { BuyUntilKilled(file, fd); });
        ASSERT_TRUE(k.forked);
        ASSERT_TRUE(k.bySigkill()) << "status " << k.status;
        const std::int32_t last = k.last;

        ErrorLog errors;
        auto store = OpenIn(dir.path(), errors);
        EXPECT_TRUE(errors.lines.empty()) << errors.lines.front();
        // The number of the purchase found in the file: the last one reported, or the next if the
        // kill came between its commit and its report. The other four values are worked out from
        // n, so a batch kept in part shows as a mismatch.
        const int n = store->GetInt("count");
        EXPECT_TRUE(n == last || n == last + 1) << n << " after " << last;
        EXPECT_EQ(store->GetFloat("fraction"), static_cast<float>(n) * 0.5f);
        EXPECT_EQ(store->GetInt("balance"), -n);
        EXPECT_EQ(store->GetFloat("extra"), static_cast<float>(n));
        EXPECT_EQ(store->GetString("price"), Numbered("price ", n));
        EXPECT_GE(store->GetInt("coin pickup"), n);
    }
}

// Only one process keeps a folder's saves. Another one reads them, plays from memory,
// says why, and writes nothing: the owner's coins stay as the owner left them.
TEST(SqlitePrefStoreKill, ASecondProcessOnTheFolderSavesNothingAndSaysSo) {
    TempDir dir;
    const fs::path file = dir.path() / eng::kPrefFileName;
    // ready carries a token from the child to the parent, done one the other way. They fix the
    // order: the child owns the folder and saves 8, the parent opens it too and closes, then the
    // child writes again.
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
#ifdef __linux__
        // Has the kernel kill the child if the parent dies first. The child holds a write end of
        // done itself, so its read would otherwise wait forever.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
        auto store = eng::OpenSqlitePrefStore(file, [](const std::string&) { _exit(3); });
        store->SetInt("coins", 8);
        // The 8 must be on its way to the file before the token is sent, because the parent reads
        // it through a store of its own.
        store->Flush();
        std::int32_t token = 1;
        if (write(ready[1], &token, sizeof token) != sizeof token) _exit(4);
        if (!testing_support::ReadReport(done[0], &token)) _exit(5);
        store->SetInt("coins", store->GetInt("coins") + 4);
        _exit(store->GetInt("coins") == 12 ? 0 : 6);  // killed as a crash would: no close
    }
    std::int32_t token = 0;
    // Waits until the child has the folder; opening it earlier could make this process the owner
    // instead.
    ASSERT_TRUE(testing_support::ReadReport(ready[0], &token));

    ErrorLog errors;
    auto second = OpenIn(dir.path(), errors);
    ASSERT_EQ(errors.lines.size(), 1u);
    EXPECT_NE(errors.lines[0].find("another process owns this save folder"), std::string::npos)
        << errors.lines[0];
    EXPECT_FALSE(second->Status().saving);
    EXPECT_NE(second->Status().notice.find("Another copy of the game"), std::string::npos);
    EXPECT_EQ(second->GetInt("coins"), 8);
    second->SetInt("coins", second->GetInt("coins") + 4);
    EXPECT_FALSE(second->Flush());
    // The second store closes while the owner is still running, and the owner must be able to go
    // on saving afterwards.
    second.reset();

    ASSERT_EQ(write(done[1], &token, sizeof token), static_cast<ssize_t>(sizeof token));
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);

    // The owner ended without closing its store, yet its hold on the folder is gone: this open
    // saves normally and adds no message to the one already logged.
    auto owner = OpenIn(dir.path(), errors);
    EXPECT_EQ(owner->GetInt("coins"), 12);
    EXPECT_TRUE(owner->Status().saving);
    EXPECT_EQ(errors.lines.size(), 1u) << errors.lines.back();
}

// --- Data folder ---------------------------------------------------------------------------

class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // Copies the old value at once, because the setenv or unsetenv below may make the pointer
        // from getenv invalid. If the variable was not set, old_ stays empty.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    // Puts the old value back, or removes the variable if it did not exist before; setting it to
    // an empty string would not be the same state. name_ is a bare pointer, so the name must
    // outlive this object, as a string literal does.
    ~ScopedEnv() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(DefaultDataFolder, PrefersXdgDataHomeThenHome) {
    struct Case {
        const char* xdg;  // nullptr: unset
        const char* want;
    };
    const Case cases[] = {
        {"/data/xdg", "/data/xdg/endless-lanes"},
        {"/data/xdg/", "/data/xdg/endless-lanes"},
        {"", "/home/player/.local/share/endless-lanes"},
        {nullptr, "/home/player/.local/share/endless-lanes"},
    };
    // HOME holds for the whole test, while XDG_DATA_HOME is set anew in each round and restored at
    // its end. An empty XDG_DATA_HOME has to count as unset, so that both cases fall back to HOME.
    ScopedEnv home("HOME", "/home/player");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xdg != nullptr ? c.xdg : "(unset)");
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        EXPECT_EQ(eng::DefaultDataFolder(), fs::path(c.want));
    }
}

}  // namespace
