// Saves against what a phone or a person does to them: odd folder names, the folder
// deleted under the game, damaged tables, a deleted lock, a backup of the file alone,
// saves of another version.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/World.h"
#include "tests/engine/PrefTesting.h"
#include "tests/support/KillChild.h"

namespace {

using namespace pref_testing;
using eng::PrefStore;

// Runs `sql` on the file as another program would.
void Exec(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// The first column of the first row `sql` gives on `file`, as text ("" for none).
std::string Query(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    std::string out;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW && sqlite3_column_text(s, 0) != nullptr)
            out = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return out;
}

// What a backup of the store file alone (without its companions) holds for `key`.
std::string FileAloneHolds(const fs::path& file, const std::string& key) {
    headless::TempFolder copy;
    fs::copy_file(file, copy.path() / "backup.sqlite");
    return Query(copy.path() / "backup.sqlite",
                 "SELECT coalesce(ivalue, fvalue, svalue) FROM prefs WHERE key = '" + key + "'");
}

// A store that has been played and closed: coins, gems and a name.
void MakeSave(const fs::path& file) {
    Said said;
    auto store = OpenPumped(file, said);
    store->SetInt("coins", 4321);
    store->SetInt("gems", 5);
    store->SetString("name", "abc");
}

// --- Where the saves are -------------------------------------------------------------------

// The saves are read when the disk is full at start-up (through SQLite's read-only way),
// whatever the folder is called, and nothing read is written over later.
TEST(SaveFolder, AnyFolderNameIsReadWhenTheDiskIsFullAtStart) {
    for (const char* name : {"saves", "sa#ves", "sa?ves", "sa%ves", "s%3Fa#v?e=1&s"}) {
        SCOPED_TRACE(name);
        headless::TempFolder dir;
        const fs::path file = dir.path() / name / eng::kPrefFileName;
        MakeSave(file);
        Said said;
        std::unique_ptr<PrefStore> store;
        {
            FullDisk full(0);
            store = OpenPumped(file, said);
            EXPECT_FALSE(store->Status().saving);
            EXPECT_EQ(store->GetInt("coins"), 4321) << said.All();
            store->SetInt("gems", store->GetInt("gems") + 1);
        }
        EXPECT_TRUE(store->Flush());
        store.reset();
        store = OpenPumped(file, said);
        EXPECT_EQ(store->GetInt("coins"), 4321);
        EXPECT_EQ(store->GetInt("gems"), 6);
        EXPECT_EQ(store->GetString("name"), "abc");
    }
}

// The folder deleted while the game runs: the store notices, says so as for a folder it
// cannot write, makes the folder again when it can, and loses nothing.
TEST(SaveFolder, ADeletedFolderIsNoticedMadeAgainAndLosesNothing) {
    for (const bool nameTaken : {false, true}) {
        SCOPED_TRACE(nameTaken ? "its name then taken by a file" : "deleted");
        headless::TempFolder dir;
        const fs::path folder = dir.path() / "saves";
        const fs::path file = folder / eng::kPrefFileName;
        Said said;
        auto store = OpenPumped(file, said);
        store->SetInt("coins", 5);
        ASSERT_TRUE(store->Flush());

        fs::remove_all(folder);
        if (nameTaken) WriteBytes(folder, "a file where the folder was");
        store->SetInt("gems", 3);
        if (nameTaken) {
            EXPECT_FALSE(store->Flush());
            const eng::PrefStatus status = store->Status();
            EXPECT_FALSE(status.saving);
            EXPECT_NE(status.notice.find("Progress is not being saved: the save folder was "
                                         "deleted"),
                      std::string::npos)
                << status.notice;
            store->SetInt("coins", 7);
            fs::remove(folder);
        }
        EXPECT_TRUE(store->Flush());
        EXPECT_TRUE(store->Status().saving);
        EXPECT_TRUE(said.Has("the save folder was deleted")) << said.All();
        EXPECT_TRUE(said.Has("saving again")) << said.All();
        store.reset();

        Said later;
        store = OpenPumped(file, later);
        EXPECT_EQ(store->GetInt("coins"), nameTaken ? 7 : 5);
        EXPECT_EQ(store->GetInt("gems"), 3);
        EXPECT_TRUE(later.lines.empty()) << later.All();
    }
}

// --- Damage that SQLite can read past ------------------------------------------------------

// A file whose table SQLite opens but which is damaged in part goes aside with the true
// cause; what could be read is kept and saved in a new file.
TEST(SaveFolder, ADamagedTableGoesAsideWithItsCauseAndWhatCouldBeReadIsKept) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> damage;
        const char* cause;
        bool readable = true;  // SQLite can still read the entries
    };
    // A byte of the file's header set to `value`.
    auto header = [](std::size_t at, char value) {
        return [at, value](const fs::path& f) {
            std::string bytes = ReadBytes(f);
            bytes[at] = value;
            WriteBytes(f, bytes);
        };
    };
    const Case cases[] = {
        {"the header's version for writing damaged", header(18, 3), "header", true},
        {"the header's version for reading damaged", header(19, 3), "header", false},
        {"the header's schema format damaged", header(44, 9), "header", false},
        {"a column of the write-log table renamed",
         [](const fs::path& f) { Exec(f, "ALTER TABLE prefs_log RENAME COLUMN seq TO was"); },
         "prefs_log"},
        {"entries out of key order (passes the quick check)",
         [](const fs::path& f) {
             std::string bytes = ReadBytes(f);
             const std::size_t at = bytes.find("gems");
             ASSERT_NE(at, std::string::npos);
             bytes.replace(at, 4, "aems");
             WriteBytes(f, bytes);
         },
         "row not in PRIMARY KEY order"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        headless::TempFolder dir;
        const fs::path file = dir.path() / eng::kPrefFileName;
        MakeSave(file);
        c.damage(file);
        const std::string damaged = ReadBytes(file);

        Said said;
        auto store = OpenPumped(file, said);
        ASSERT_EQ(said.lines.size(), 1u) << said.All();
        EXPECT_NE(said.lines[0].find("is not readable ("), std::string::npos) << said.lines[0];
        EXPECT_NE(said.lines[0].find(c.cause), std::string::npos) << said.lines[0];
        EXPECT_NE(said.lines[0].find("moved aside to"), std::string::npos) << said.lines[0];
        // The file, with any companions SQLite made while reading it.
        const auto moved = MovedAside(dir.path());
        const auto main = std::find_if(moved.begin(), moved.end(), [](const std::string& n) {
            return n.starts_with(std::string(eng::kPrefFileName) + ".unreadable-");
        });
        ASSERT_NE(main, moved.end());
        EXPECT_TRUE(ReadBytes(dir.path() / *main) == damaged) << "the damaged file changed";
        EXPECT_TRUE(store->Status().saving);
        EXPECT_EQ(store->GetInt("coins"), c.readable ? 4321 : 0);
        EXPECT_EQ(store->GetString("name"), c.readable ? "abc" : "");
        store->SetInt("after", 1);
        store.reset();

        Said later;
        store = OpenPumped(file, later);
        EXPECT_EQ(store->GetInt("coins"), c.readable ? 4321 : 0);
        EXPECT_EQ(store->GetInt("after"), 1);
        EXPECT_TRUE(later.lines.empty()) << later.All();
    }
}

// --- One owner -----------------------------------------------------------------------------

// A child process that owns the saves (coins 8) until the returned pipe is closed or it
// is killed.
struct Owner {
    pid_t pid = -1;
    int release = -1;
};

Owner StartOwner(const fs::path& file) {
    int ready[2], release[2];
    if (pipe(ready) != 0 || pipe(release) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
#ifdef __linux__
        prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
        close(ready[0]);
        close(release[1]);
        auto store = eng::OpenSqlitePrefStore(file, [](const std::string&) {});
        store->SetInt("coins", 8);
        store->Flush();
        testing_support::Report(ready[1], 1);
        std::int32_t token = 0;
        (void)testing_support::ReadReport(release[0], &token);
        _exit(0);  // as a crash would: no close
    }
    close(ready[1]);
    close(release[0]);
    std::int32_t token = 0;
    if (child < 0 || !testing_support::ReadReport(ready[0], &token)) return {};
    close(ready[0]);
    return {child, release[1]};
}

void EndOwner(Owner& o) {
    kill(o.pid, SIGKILL);
    int status = 0;
    waitpid(o.pid, &status, 0);
    close(o.release);
}

TEST(SaveFolder, DeletingTheLockFileLetsNoSecondCopyOwnTheSaves) {
    headless::TempFolder dir;
    const fs::path file = dir.path() / eng::kPrefFileName;
    Owner owner = StartOwner(file);
    ASSERT_GT(owner.pid, 0);
    fs::remove(dir.path() / (std::string(eng::kPrefFileName) + ".lock"));

    Said said;
    auto second = OpenPumped(file, said);
    EXPECT_FALSE(second->Status().saving);
    EXPECT_TRUE(said.Has("another process owns this save folder")) << said.All();
    second->SetInt("coins", 100);
    EXPECT_FALSE(second->Flush());
    EndOwner(owner);
    second.reset();
    EXPECT_EQ(Query(file, "SELECT ivalue FROM prefs WHERE key = 'coins'"), "8");
}

// A second copy plays on from memory while the first runs, takes the saves over when the
// first ends (saying so on screen), and keeps what it earned meanwhile.
TEST(SaveFolder, ASecondCopyTakesOverWhenTheFirstEndsAndKeepsWhatItEarned) {
    headless::TempFolder dir;
    const fs::path file = dir.path() / eng::kPrefFileName;
    Owner owner = StartOwner(file);
    ASSERT_GT(owner.pid, 0);

    Said said;
    auto now = std::chrono::steady_clock::now();
    eng::PrefStoreOptions options;
    options.onError = said.Sink();
    options.worker = eng::PrefWorker::Pump;
    options.now = [&] { return now; };
    auto second = eng::OpenSqlitePrefStore(file, options);
    EXPECT_FALSE(second->Status().saving);
    second->SetInt("coins", second->GetInt("coins") + 4);
    second->SetInt("gems", 5);
    EXPECT_FALSE(second->Flush());

    EndOwner(owner);
    const std::uint32_t serial = second->StatusSerial();
    EXPECT_TRUE(second->Flush());
    EXPECT_NE(second->StatusSerial(), serial);
    const eng::PrefStatus status = second->Status();
    EXPECT_TRUE(status.saving);
    EXPECT_NE(status.notice.find("The other copy of the game has closed"), std::string::npos)
        << status.notice;
    EXPECT_TRUE(said.Has("took the save folder over")) << said.All();
    // The notice that it saves again passes after a few seconds.
    now += std::chrono::seconds(6);
    second->Pump();
    EXPECT_EQ(second->Status().notice, "");
    EXPECT_TRUE(second->Status().saving);
    second->SetInt("after", 1);
    second.reset();

    Said later;
    auto store = OpenPumped(file, later);
    EXPECT_EQ(store->GetInt("coins"), 12);
    EXPECT_EQ(store->GetInt("gems"), 5);
    EXPECT_EQ(store->GetInt("after"), 1);
}

// --- The file alone ------------------------------------------------------------------------

// On a clean exit and when the game goes to the background, the write logs and the
// write-ahead log are folded into the store file: a backup of the file alone is whole.
TEST(SaveFolder, TheFileAloneHoldsEverythingAfterAnExitOrGoingToTheBackground) {
    for (const bool exit : {true, false}) {
        SCOPED_TRACE(exit ? "clean exit" : "to the background");
        headless::TempFolder dir;
        const fs::path file = dir.path() / eng::kPrefFileName;
        Said said;
        auto store = OpenPumped(file, said);
        for (int coins = 5000; coins <= 5009; ++coins) store->SetInt("coins", coins);
        ASSERT_TRUE(store->Flush());
        store->SetInt("coins", 4343);
        if (exit) {
            store.reset();
        } else {
            eng::World world(eng::Services{store.get(), nullptr, nullptr});
            world.SetApplicationFocus(false);
        }
        EXPECT_EQ(FileAloneHolds(file, "coins"), "4343");
        if (store) {
            EXPECT_EQ(store->GetInt("coins"), 4343);
        }
    }
}

// A minute without writes folds the table into the file as well.
TEST(SaveFolder, TheFileAloneHoldsEverythingAfterAMinuteWithoutWrites) {
    headless::TempFolder dir;
    const fs::path file = dir.path() / eng::kPrefFileName;
    auto now = std::chrono::steady_clock::now();
    Said said;
    eng::PrefStoreOptions options;
    options.onError = said.Sink();
    options.worker = eng::PrefWorker::Pump;
    options.now = [&] { return now; };
    auto store = eng::OpenSqlitePrefStore(file, options);
    for (int coins = 5000; coins <= 5009; ++coins) store->SetInt("coins", coins);
    store->SetInt("coins", 4343);
    now += std::chrono::seconds(1);
    store->Pump();
    for (int s = 0; s < 3; ++s) {
        now += std::chrono::seconds(30);
        store->Pump();
    }
    EXPECT_EQ(FileAloneHolds(file, "coins"), "4343");
    EXPECT_TRUE(said.lines.empty()) << said.All();
}

// --- Versions ------------------------------------------------------------------------------

fs::path FirstSchemaSave() {
    return fs::path(LANES_SOURCE_DIR) / "tests/engine/fixtures/first-schema.prefs.sqlite";
}

// A save made before the schema had a version opens as it was and is marked with one.
TEST(SaveVersions, ASaveOfTheFirstSchemaOpensAndIsUpgraded) {
    headless::TempFolder dir;
    const fs::path file = dir.path() / eng::kPrefFileName;
    fs::copy_file(FirstSchemaSave(), file);
    ASSERT_EQ(Query(file, "PRAGMA user_version"), "0");
    Said said;
    auto store = OpenPumped(file, said);
    EXPECT_TRUE(said.lines.empty()) << said.All();
    EXPECT_TRUE(store->Status().saving);
    EXPECT_EQ(store->GetInt("coins"), 4321);
    EXPECT_EQ(store->GetFloat("volume"), 0.5f);
    EXPECT_EQ(store->GetString("name"), "Kestrel");
    EXPECT_EQ(store->GetString("Mission5"), "locked");
    EXPECT_EQ(store->All().size(), 25u);
    store->SetInt("coins", 4000);
    store.reset();
    EXPECT_EQ(Query(file, "PRAGMA user_version"), "1");
    store = OpenPumped(file, said);
    EXPECT_EQ(store->GetInt("coins"), 4000);
    EXPECT_TRUE(said.lines.empty()) << said.All();
}

// A save of a newer version is read where it can be and left exactly as it is: the game
// plays without saving and says why.
TEST(SaveVersions, ASaveOfANewerVersionIsReadAndLeftUntouched) {
    struct Case {
        const char* name;
        const char* change;
        bool readable;
    };
    const Case cases[] = {
        {"same columns", "PRAGMA user_version = 2", true},
        {"a column renamed",
         "ALTER TABLE prefs RENAME COLUMN svalue TO text; PRAGMA user_version = 7", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        headless::TempFolder dir;
        const fs::path file = dir.path() / eng::kPrefFileName;
        fs::copy_file(FirstSchemaSave(), file);
        Exec(file, c.change);
        const std::string before = ReadBytes(file);

        for (int launch = 0; launch < 2; ++launch) {
            Said said;
            auto store = OpenPumped(file, said);
            EXPECT_EQ(store->GetInt("coins"), c.readable ? 4321 : 0);
            const eng::PrefStatus status = store->Status();
            EXPECT_FALSE(status.saving);
            EXPECT_NE(status.notice.find("newer version of the game"), std::string::npos)
                << status.notice;
            EXPECT_TRUE(said.Has("newer version")) << said.All();
            store->SetInt("coins", 1);
            EXPECT_FALSE(store->Flush());
            EXPECT_EQ(store->GetInt("coins"), 1);
        }
        EXPECT_TRUE(ReadBytes(file) == before) << "the newer save changed";
        EXPECT_TRUE(MovedAside(dir.path()).empty());
    }
}

}  // namespace
