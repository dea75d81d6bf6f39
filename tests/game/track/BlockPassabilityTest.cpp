// Every authored block, mirrored or not and followed by any other, must leave
// the runner a way through at every running speed: no cell row closes all
// three lanes with trains, and a runner in a free lane at the start of a row
// can always still reach a lane that stays open, in the distance that its
// sideways speed needs at that forward speed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/physics/Collider.h"
#include "game/track/BlockManager.h"
#include "game/track/ObjectPooling.h"
#include "game/track/PlatformManager.h"
#include "scene/Track.h"
#include "tests/game/track/TrackTesting.h"

using track_testing::TrackWorld;
using Cells = std::vector<ItemType>;

namespace {

constexpr float kRunnerRadius = 1.2f;  // the runner's capsule, along the track too
constexpr float kReaction = 0.15f;     // seconds of slack on top of every lane change
constexpr float kStep = 0.5f;          // resolution of the runner's path along z

struct BlockData {
    std::string name;
    Cells lanes[3];
    float initialTrainGap = 0, trainLength = 0;

    BlockData Mirrored() const {
        BlockData m = *this;
        std::swap(m.lanes[0], m.lanes[2]);
        m.name += " (mirrored)";
        return m;
    }
    size_t rows() const { return lanes[0].size(); }
};

struct Geometry {
    float lanes[3];
    float sideSpeed;
    float trainFrom, trainTo;  // a train piece's deadly span from its cell's start
    float platformLength;
};

bool Blocks(ItemType t) {
    return t == ItemType::Train || t == ItemType::SlantTrain;
}

// A stretch of track: blocks placed one platform apart.
class Course {
  public:
    Course(const Geometry& g, const std::vector<BlockData>& blocks, size_t firstCheckedBlock,
           size_t firstCheckedRow)
        : g_(g) {
        float origin = 0;
        for (size_t b = 0; b < blocks.size(); ++b, origin += g.platformLength) {
            const BlockData& d = blocks[b];
            for (size_t i = 0; i < d.rows(); ++i) {
                const float cell = origin + d.initialTrainGap + float(i) * d.trainLength;
                for (int l = 0; l < 3; ++l)
                    if (Blocks(d.lanes[l][i]))
                        trains_[l].push_back({cell + g.trainFrom, cell + g.trainTo});
                if (b > firstCheckedBlock || (b == firstCheckedBlock && i >= firstCheckedRow))
                    rows_.push_back({cell, d.name + " row " + std::to_string(i)});
                end_ = std::max(end_, cell + d.trainLength);
            }
        }
        end_ += 2 * kRunnerRadius;
        n_ = static_cast<size_t>(std::ceil(end_ / kStep)) + 1;
        for (int l = 0; l < 3; ++l) {
            blockedPrefix_[l].assign(n_ + 1, 0);
            for (size_t i = 0; i < n_; ++i)
                blockedPrefix_[l][i + 1] = blockedPrefix_[l][i] + (BlockedAt(l, Z(i)) ? 1 : 0);
        }
    }

    // One line per place where a runner at `speed` is trapped.
    std::vector<std::string> Traps(float speed) const {
        std::vector<std::vector<char>> alive(n_, std::vector<char>(3, 0));
        std::vector<std::vector<char>> reach(n_, std::vector<char>(3, 0));
        for (int l = 0; l < 3; ++l) alive[n_ - 1][l] = Free(l, n_ - 1, n_ - 1);
        for (size_t i = n_ - 1; i-- > 0;)
            for (int a = 0; a < 3; ++a) {
                if (!Free(a, i, i)) continue;
                bool ok = Free(a, i, i + 1) && alive[i + 1][a];
                for (int b = 0; b < 3 && !ok; ++b) {
                    const size_t j = Land(a, b, i, speed);
                    ok = b != a && j < n_ && Across(a, b, i, j) && alive[j][b];
                }
                alive[i][a] = ok;
            }
        // The runner comes in from free track in any lane.
        for (int l = 0; l < 3; ++l) reach[0][l] = Free(l, 0, 0);
        for (size_t i = 0; i + 1 < n_; ++i)
            for (int a = 0; a < 3; ++a) {
                if (!reach[i][a]) continue;
                if (Free(a, i, i + 1)) reach[i + 1][a] = 1;
                for (int b = 0; b < 3; ++b) {
                    const size_t j = Land(a, b, i, speed);
                    if (b != a && j < n_ && Across(a, b, i, j)) reach[j][b] = 1;
                }
            }
        std::vector<std::string> traps;
        for (const auto& [z, name] : rows_) {
            const size_t i = static_cast<size_t>(std::lround(z / kStep));
            for (int l = 0; l < 3; ++l)
                if (reach[i][l] && !alive[i][l])
                    traps.push_back(name + ": a runner in lane " + std::to_string(l) +
                                    " there has no way on at speed " + Num(speed));
        }
        return traps;
    }

  private:
    struct Span {
        float lo, hi;
    };
    static std::string Num(float v) {
        std::ostringstream s;
        s << v;
        return s.str();
    }
    float Z(size_t i) const { return float(i) * kStep; }
    bool BlockedAt(int lane, float z) const {
        for (const Span& t : trains_[lane])
            if (z + kRunnerRadius > t.lo && z - kRunnerRadius < t.hi) return true;
        return false;
    }
    // Lane free for the runner's centre anywhere from step i to step j.
    bool Free(int lane, size_t i, size_t j) const {
        return blockedPrefix_[lane][j + 1] == blockedPrefix_[lane][i];
    }
    // Every lane the change from a to b sweeps over stays free all the while.
    bool Across(int a, int b, size_t i, size_t j) const {
        for (int l = std::min(a, b); l <= std::max(a, b); ++l)
            if (!Free(l, i, j)) return false;
        return true;
    }
    size_t Land(int a, int b, size_t i, float speed) const {
        const float seconds = std::fabs(g_.lanes[b] - g_.lanes[a]) / g_.sideSpeed + kReaction;
        return i + static_cast<size_t>(std::ceil(seconds * speed / kStep));
    }

    Geometry g_;
    std::vector<Span> trains_[3];
    std::vector<std::pair<float, std::string>> rows_;
    std::vector<size_t> blockedPrefix_[3];
    float end_ = 0;
    size_t n_ = 0;
};

std::vector<std::string> FullRows(const BlockData& b) {
    std::vector<std::string> out;
    for (size_t i = 0; i < b.rows(); ++i)
        if (Blocks(b.lanes[0][i]) && Blocks(b.lanes[1][i]) && Blocks(b.lanes[2][i]))
            out.push_back(b.name + " row " + std::to_string(i) + " closes every lane with trains");
    return out;
}

struct Track {
    TrackWorld t;
    Geometry geometry{};
    std::vector<BlockData> blocks;  // every block the track can use, each way round

    Track() {
        const RunTuning& gm = *t.gm;
        for (int l = 0; l < 3; ++l) geometry.lanes[l] = gm.lanePositions[static_cast<size_t>(l)];
        geometry.sideSpeed = gm.playerLeftRightSpeed;
        const eng::GameObject& train = *t.pools().redTrainPool->objectToPool[0];
        const auto* body = train.GetComponent<eng::BoxCollider>();
        geometry.trainFrom = body->center.z - body->size.z / 2;
        geometry.trainTo = body->center.z + body->size.z / 2;
        geometry.platformLength = PlatformLength();

        std::vector<const eng::GameObject*> templates{t.blocks().firstBlock.get()};
        for (auto& r : t.blocks().blockPrefabs) templates.push_back(r.get());
        templates.push_back(t.w.FindTemplate("Empty"));
        for (const eng::GameObject* tmpl : templates) {
            EXPECT_NE(tmpl, nullptr);
            if (!tmpl) continue;
            const BlockScript* s = tmpl->GetComponent<BlockScript>();
            BlockData d{tmpl->name,
                        {s->leftLaneItem, s->centerLaneItem, s->rightLaneItem},
                        s->initialTrainGap,
                        s->trainLength};
            blocks.push_back(d);
            blocks.push_back(d.Mirrored());
        }
    }

    float PlatformLength() {
        float length = -1;
        for (auto& r : PlatformManager::instance()->platform) {
            const float l = r->transform().Find("Spwan Point")->localPosition().z;
            if (length >= 0) {
                EXPECT_EQ(l, length) << r->name << " differs in length";
            }
            length = l;
        }
        return length;
    }

    std::vector<float> Speeds() const {
        // The start speed and each speed step of a run.
        return {t.gm->playerStartSpeed, 40, 45, 50, 52};
    }
};

std::string Report(const std::vector<std::string>& lines) {
    std::string s;
    for (size_t i = 0; i < lines.size() && i < 30; ++i) s += "\n  " + lines[i];
    if (lines.size() > 30) s += "\n  ... and " + std::to_string(lines.size() - 30) + " more";
    return s;
}

TEST(BlockPassability, BlocksTileOnePlatformEachWithLanesOfOneLength) {
    Track track;
    for (const BlockData& b : track.blocks) {
        EXPECT_EQ(b.lanes[1].size(), b.rows()) << b.name;
        EXPECT_EQ(b.lanes[2].size(), b.rows()) << b.name;
        EXPECT_EQ(float(b.rows()) * b.trainLength, track.geometry.platformLength)
            << b.name << ": its rows must fill one platform, no more, no less";
    }
}

TEST(BlockPassability, EveryBlockLeavesAWayThroughAtEverySpeed) {
    Track track;
    std::vector<std::string> faults;
    for (const BlockData& b : track.blocks) {
        for (auto& f : FullRows(b)) faults.push_back(f);
        for (float speed : track.Speeds())
            for (auto& f : Course(track.geometry, {b}, 0, 0).Traps(speed)) faults.push_back(f);
    }
    EXPECT_TRUE(faults.empty()) << Report(faults);
}

TEST(BlockPassability, EveryBlockCanFollowEveryOther) {
    Track track;
    std::vector<std::string> faults;
    for (const BlockData& a : track.blocks)
        for (const BlockData& b : track.blocks) {
            // From a's last row on: a trap further back would show in a's own check.
            const Course course(track.geometry, {a, b}, 0, a.rows() - 1);
            for (float speed : track.Speeds())
                for (auto& f : course.Traps(speed)) faults.push_back(a.name + " then " + f);
        }
    EXPECT_TRUE(faults.empty()) << Report(faults);
}

// The check itself: layouts that a player could not get through are caught.
TEST(BlockPassability, TheCheckCatchesUnfairLayouts) {
    Track track;
    constexpr ItemType N = ItemType::None, T = ItemType::Train, S = ItemType::SlantTrain,
                       B = ItemType::Barigade;
    struct Case {
        const char* name;
        Cells left, center, right;
        bool fair;
    };
    const Case cases[] = {
        {"open", {N, T, T, N, N, N}, {N, N, N, N, T, T}, {N, B, N, T, T, N}, true},
        {"wall", {N, T, N, N, N, N}, {N, S, N, N, N, N}, {N, T, N, N, N, N}, false},
        {"two lanes in one row", {N, N, T, N, N, N}, {N, N, T, N, N, N}, {N, N, N, N, N, N}, false},
        {"no gap to slip through",
         {N, N, T, N, N, N},
         {T, T, N, N, N, N},
         {N, N, N, N, N, N},
         false},
        {"side lane closed ahead",
         {N, N, N, T, N, N},
         {N, T, T, T, N, N},
         {N, N, N, N, N, N},
         false},
    };
    for (const Case& c : cases) {
        const BlockData d{c.name, {c.left, c.center, c.right}, 150, 25};
        std::vector<std::string> faults = FullRows(d);
        for (float speed : track.Speeds())
            for (auto& f : Course(track.geometry, {d}, 0, 0).Traps(speed)) faults.push_back(f);
        EXPECT_EQ(faults.empty(), c.fair) << c.name << Report(faults);
    }
}

}  // namespace
