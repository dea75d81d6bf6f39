/*
 * Checks how flags, flag arrays and the DataManager accessors are laid out in the preference
 * store, and how missing or damaged entries are read back. Most tests write through one side and
 * read through the other: an accessor writes and the raw entry is inspected, or a raw entry is
 * planted and the accessor reads it. Each test gets a new TestWorld from its fixture, so entries
 * are expected to start out missing. The last test covers the rule that one DataManager lives at a
 * time.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/prefs/PrefStore.h"
#include "game/data/BoolPrefs.h"
#include "game/data/DataManager.h"
#include "tests/game/GameTesting.h"
#include "tests/support/TestWorld.h"

using eng::PrefEntry;
using eng::PrefValue;
using game_testing::Entry;
using game_testing::Spawn;
using testing_support::LogCapture;
using testing_support::TestWorld;
using Flags = std::vector<bool>;

namespace {

// The length entry lacks the "Kestrelbox:bool:" prefix because it holds an integer, while the
// elements carry it just like keys written by SetBool.
constexpr const char* kPickLength = "Kestrelrow:Bool:L:IsAlphabetPick";

std::string PickKey(int i) {
    return "Kestrelbox:bool:Kestrelrow:Bool:IsAlphabetPick" + std::to_string(i);
}

size_t ErrorLines(const LogCapture& log) {
    size_t n = 0;
    // rfind with position 0 matches at the start of the line only, so "error: x" adds one and "no
    // error: x" adds nothing.
    for (const std::string& l : log.lines) n += l.rfind("error: ", 0) == 0;
    return n;
}

class BoolPrefsTest : public ::testing::Test {
  protected:
    eng::PrefStore& store() { return *tw.prefs; }
    TestWorld tw;
};

TEST_F(BoolPrefsTest, SetBoolWritesOneOrZeroUnderThePrefixedKey) {
    BoolPrefs::SetBool("sound", true);
    EXPECT_EQ(Entry(store(), "Kestrelbox:bool:sound"), PrefValue(1));
    BoolPrefs::SetBool("sound", false);
    EXPECT_EQ(Entry(store(), "Kestrelbox:bool:sound"), PrefValue(0));
    // A single entry shows that the second SetBool overwrote the first instead of adding another.
    EXPECT_EQ(store().All().size(), 1u);
}

struct ReadCase {
    const char* name;
    std::optional<int> stored;  // nothing: no entry
    bool fallback;
    bool expected;
    friend void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }
};

// WithParamInterface adds the parameter without a second ::testing::Test base, which TestWithParam
// would bring in beside the fixture's own.
class BoolPrefsRead : public BoolPrefsTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(BoolPrefsRead, OnlyAStoredOneReadsTrue) {
    const ReadCase& c = GetParam();
    if (c.stored) store().SetInt("Kestrelbox:bool:flag", *c.stored);
    EXPECT_EQ(BoolPrefs::GetBool("flag", c.fallback), c.expected);
}

// Where an entry exists, the fallback is the opposite of the expected result, so returning the
// fallback by mistake cannot pass. A stored 3 reads false even though it is nonzero.
INSTANTIATE_TEST_SUITE_P(Values, BoolPrefsRead,
                         ::testing::Values(ReadCase{"MissingFalse", std::nullopt, false, false},
                                           ReadCase{"MissingTrue", std::nullopt, true, true},
                                           ReadCase{"One", 1, false, true},
                                           ReadCase{"Zero", 0, true, false},
                                           ReadCase{"MinusOne", -1, true, false},
                                           ReadCase{"Three", 3, true, false},
                                           ReadCase{"Large", 1000, true, false}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(BoolPrefsTest, ArrayStoresItsLengthAndOneEntryPerElement) {
    BoolPrefs::SetBoolArray("IsAlphabetPick", {true, false, true});

    // Comparing the whole list also catches stray entries and a change in the order All() reports
    // them.
    std::vector<std::pair<std::string, PrefValue>> entries;
    for (const PrefEntry& e : store().All()) entries.emplace_back(e.key, e.value);
    EXPECT_EQ(entries, (std::vector<std::pair<std::string, PrefValue>>{
                           {PickKey(0), 1}, {PickKey(1), 0}, {PickKey(2), 1}, {kPickLength, 3}}));
    EXPECT_EQ(BoolPrefs::GetBoolArray("IsAlphabetPick"), (Flags{true, false, true}));
}

// A missing length is the normal first-launch state, so it must stay silent, unlike the damaged
// lengths below.
TEST_F(BoolPrefsTest, NeverWrittenArrayReadsEmpty) {
    LogCapture log;
    EXPECT_TRUE(BoolPrefs::GetBoolArray("IsAlphabetPick").empty());
    EXPECT_EQ(ErrorLines(log), 0u);
}

// Five flags followed by three leave entries 3 and 4 with their old values, 0 and 1. Only the
// stored length of 3 hides them, so a reader must stop there and not probe for further keys.
TEST_F(BoolPrefsTest, ShorterArrayReadsShortAndLeavesTheOldTail) {
    BoolPrefs::SetBoolArray("IsAlphabetPick", {true, true, true, false, true});
    BoolPrefs::SetBoolArray("IsAlphabetPick", {false, false, true});

    EXPECT_EQ(BoolPrefs::GetBoolArray("IsAlphabetPick"), (Flags{false, false, true}));
    EXPECT_EQ(Entry(store(), kPickLength), PrefValue(3));
    EXPECT_EQ(Entry(store(), PickKey(3)), PrefValue(0));
    EXPECT_EQ(Entry(store(), PickKey(4)), PrefValue(1));
}

TEST_F(BoolPrefsTest, NegativeStoredLengthReadsEmptyWithAnError) {
    store().SetInt(kPickLength, -3);
    LogCapture log;
    EXPECT_TRUE(BoolPrefs::GetBoolArray("IsAlphabetPick").empty());
    EXPECT_EQ(ErrorLines(log), 1u);
}

// A damaged length would size the array and its loop: beyond any list the game writes it
// reads as empty, says so once and is cleared, so the next launch reads it in no time.
TEST_F(BoolPrefsTest, LengthBeyondAnyListReadsEmptyOnceAndIsCleared) {
    for (const int length : {100000, 2147483647}) {
        SCOPED_TRACE(length);
        store().SetInt(kPickLength, length);
        LogCapture log;
        EXPECT_TRUE(BoolPrefs::GetBoolArray("IsAlphabetPick").empty());
        EXPECT_EQ(ErrorLines(log), 1u);
        EXPECT_FALSE(store().HasKey(kPickLength));
        // With the length entry gone, this read takes the never-written path, which is why the
        // error count stays at one.
        EXPECT_TRUE(BoolPrefs::GetBoolArray("IsAlphabetPick").empty());
        EXPECT_EQ(ErrorLines(log), 1u);
    }
}

// ---------------------------------------------------------------- accessors

class DataManagerTest : public ::testing::Test {
  protected:
    void SetUp() override { data = Spawn<DataManager>(*tw.world, "DataManager"); }
    eng::PrefStore& store() { return *tw.prefs; }

    TestWorld tw;
    // A plain pointer to an object living in the world; it must not be used once that object has
    // been destroyed.
    DataManager* data = nullptr;
};

struct IntField {
    const char* name;
    const char* key;
    int fallback;
    std::function<int(DataManager&)> get;
    std::function<void(DataManager&, int)> set;
    friend void PrintTo(const IntField& c, std::ostream* os) { *os << c.name; }
};

// Relies on the getter and setter being overloads of one name. INT_FIELD(LastDayPlay, "LastDay",
// 0) yields the test name "LastDayPlay", a getter calling d.LastDayPlay() and a setter calling
// d.LastDayPlay(v).
#define INT_FIELD(Name, key, fallback)                                                          \
    IntField {                                                                                  \
#Name, key, fallback,                                                                   \
            [](DataManager & d) { return d.Name(); }, [](DataManager & d, int v) { d.Name(v); } \
    }

class DataManagerIntField : public DataManagerTest,
                            public ::testing::WithParamInterface<IntField> {};

TEST_P(DataManagerIntField, ReadsItsKeyWithTheDefaultAndWritesAnInt) {
    const IntField& f = GetParam();
    EXPECT_EQ(f.get(*data), f.fallback);

    f.set(*data, 17);
    EXPECT_EQ(Entry(store(), f.key), PrefValue(17));
    // Changing the entry behind the accessor's back proves that the getter reads the store each
    // time: a cached 17 would fail here.
    store().SetInt(f.key, 23);
    EXPECT_EQ(f.get(*data), 23);
}

// Keys differ from accessor names and carry no bool prefix. Their exact spelling matters, since a
// value saved under another key would be read as the default, which is -1 for
// GetTodaysChallengedIndex.
INSTANTIATE_TEST_SUITE_P(
    Fields, DataManagerIntField,
    ::testing::Values(INT_FIELD(LastDayPlay, "LastDay", 0),
                      INT_FIELD(currentAlphabetIndex, "_currentAlphabetIndex", 0),
                      INT_FIELD(GetTodaysChallengedIndex, "GetCurrentDayChellengedPrefs", -1)),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(DataManagerTest, ChallengeCompleteIsABooleanEntry) {
    EXPECT_FALSE(data->isChallengeComplete());
    data->isChallengeComplete(true);
    EXPECT_EQ(Entry(store(), "Kestrelbox:bool:isChallengeCompletePrefs"), PrefValue(1));
    EXPECT_TRUE(data->isChallengeComplete());
    store().SetInt("Kestrelbox:bool:isChallengeCompletePrefs", 0);
    EXPECT_FALSE(data->isChallengeComplete());
}

// Uses the same keys as the BoolPrefs array tests, so the accessor must store its list under
// "IsAlphabetPick": two flags give length 2 and a 1 at index 1.
TEST_F(DataManagerTest, AlphabetPicksAreABooleanArray) {
    EXPECT_TRUE(data->IsAlphabetPick().empty());
    data->IsAlphabetPick({false, true});
    EXPECT_EQ(Entry(store(), kPickLength), PrefValue(2));
    EXPECT_EQ(Entry(store(), PickKey(1)), PrefValue(1));
    EXPECT_EQ(data->IsAlphabetPick(), (Flags{false, true}));
}

TEST_F(DataManagerTest, SecondCopyDestroysItselfWhileTheFirstLives) {
    EXPECT_EQ(DataManager::data(), data);
    // Held as an ObjectRef because it can be tested after the object is gone, which a raw pointer
    // could not.
    eng::ObjectRef second = Spawn<DataManager>(*tw.world, "second")->gameObject();
    tw.Frames(1);
    EXPECT_FALSE(second);
    EXPECT_EQ(DataManager::data(), data);

    // Once the first is gone the next one takes over.
    tw.world->Destroy(data->gameObject());
    // Run a frame so the destruction is carried out before the next copy is spawned; from here on,
    // data is dangling and is not read again.
    tw.Frames(1);
    DataManager* third = Spawn<DataManager>(*tw.world, "third");
    tw.Frames(1);
    EXPECT_FALSE(third->gameObject().destroyPending());
    EXPECT_EQ(DataManager::data(), third);
}

}  // namespace
