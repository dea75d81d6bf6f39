// The dump's v3 fields: where each text is drawn and how tall, and whether
// the game is making any sound now.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "app/SimDriver.h"
#include "tests/app/SimFixture.h"

using nlohmann::json;

namespace {

using simtest::Sim;

json TextOf(const json& dump, const std::string& text) {
    for (const json& t : dump["texts"])
        if (t["text"] == text) return t;
    return nullptr;
}

TEST(SimV3, TextsSayWhereAndHowTallTheyAreDrawn) {
    struct Case {
        int width, height;
        json rect;
        double px;
    };
    // The main menu's "BEST" label: 24 canvas units tall, on a canvas of
    // 540x960 that fits the screen.
    const Case cases[] = {{540, 960, json::array({150, 655, 120, 40}), 24},
                          {1080, 1920, json::array({300, 1310, 240, 80}), 48}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        SimOptions o;
        o.width = c.width;
        o.height = c.height;
        Sim sim(o);
        json d = sim.Dump("frames 2");
        json best = TextOf(d, "BEST");
        ASSERT_FALSE(best.is_null()) << d["texts"].dump();
        EXPECT_EQ(best["rect"], c.rect);
        EXPECT_EQ(best["px"], c.px);
        for (const json& t : d["texts"]) {
            SCOPED_TRACE(t.dump());
            EXPECT_TRUE(t["rect"].is_array() || t["rect"].is_null());
            EXPECT_TRUE(t["px"].is_number() || t["px"].is_null());
        }
    }
}

TEST(SimV3, MusicIsAudibleUntilTheSoundIsSwitchedOff) {
    Sim sim;
    json d = sim.Dump("frames 2");
    EXPECT_EQ(d["music"]["audible"], true);
    EXPECT_EQ(d["music"]["clip"], "bgm");
    d = sim.Dump("press SoundButton\nframes 2");
    EXPECT_EQ(d["music"]["muted"], true);
    EXPECT_EQ(d["music"]["audible"], false) << "the click is muted too";
    d = sim.Dump("press SoundButton\nframes 2");
    EXPECT_EQ(d["music"]["audible"], true);
}

}  // namespace
