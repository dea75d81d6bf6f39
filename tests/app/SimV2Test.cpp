// The lanes-sim lines and dump keys that see the game as a player does:
// buttons pressed by name through the event system, focus lost and regained,
// and what the screens show.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/SimDriver.h"
#include "tests/app/SimFixture.h"

using nlohmann::json;

namespace {

using simtest::Sim;

// The entry of the button of that name that a tap could reach, else the first.
json Button(const json& dump, const std::string& name) {
    json found;
    for (const json& b : dump["buttons"])
        if (b["name"] == name && (found.is_null() || b["reachable"] == true)) found = b;
    return found;
}

TEST(SimV2, ButtonsAreListedWithTheirBindingPlaceAndReach) {
    Sim sim;
    json d = sim.Dump("frames 2");
    json play = Button(d, "PlayButton");
    ASSERT_FALSE(play.is_null()) << d["buttons"].dump();
    EXPECT_EQ(play["handler"], "MainMenuScreen.PlayButtonClicked");
    EXPECT_EQ(play["shown"], true);
    EXPECT_EQ(play["interactable"], true);
    EXPECT_EQ(play["reachable"], true);
    // Anchored at the bottom centre, 250 up, 320 by 116 on the 540x960 screen.
    EXPECT_EQ(play["rect"], json::array({110, 192, 320, 116}));
    for (const json& b : d["buttons"]) {
        SCOPED_TRACE(b.dump());
        EXPECT_TRUE(b["handler"].is_string());
        EXPECT_TRUE(b["rect"].is_array());
    }
    bool titled = false;
    for (const json& t : d["texts"]) titled |= t["text"] == "PLAY";
    EXPECT_TRUE(titled) << d["texts"].dump();
    EXPECT_EQ(d["quitRequested"], false);
    EXPECT_EQ(d["models"]["playerFBX"], false) << "the runner waits for a run";
}

TEST(SimV2, PressTapsTheButtonAndFocusLossPausesTheRun) {
    Sim sim;
    json d = sim.Dump("frames 2\npress PlayButton\nframes 150");
    EXPECT_EQ(d["screen"], "HUDController");
    EXPECT_EQ(d["runState"], "Playing");
    EXPECT_EQ(d["models"]["playerFBX"], true);
    EXPECT_EQ(d["models"]["jetPackObject"], false);
    EXPECT_EQ(d["models"]["unicornGirls"], json::array({false, false}));
    EXPECT_EQ(Button(d, "PauseButton")["handler"], "HudController.PauseCallBack");

    d = sim.Dump("focus out");
    EXPECT_EQ(d["timeScale"], 0);
    EXPECT_EQ(Button(d, "ResumeButton")["reachable"], true);
    d = sim.Dump("focus in\nframes 10");
    EXPECT_EQ(d["timeScale"], 0) << "the player ends the pause";

    d = sim.Dump("press ResumeButton\nframes 2");
    EXPECT_EQ(d["timeScale"], 0) << "a count first";
    d = sim.Dump("wait 2.4");
    EXPECT_EQ(d["timeScale"], 1);
    EXPECT_EQ(d["runState"], "Playing");
}

TEST(SimV2, PressReachesOnlyWhatIsOnTopAndNamesWhatIsMissing) {
    Sim sim;
    auto out = sim.Run("frames 2\npress NoSuchButton\npress PauseButton\npress\nfocus sideways\n");
    ASSERT_EQ(out.size(), 4u);
    EXPECT_NE(out[0]["error"].get<std::string>().find("no shown button named 'NoSuchButton'"),
              std::string::npos);
    EXPECT_NE(out[1]["error"].get<std::string>().find("PauseButton"), std::string::npos)
        << "the HUD is not shown in the menu";
    EXPECT_NE(out[2]["error"].get<std::string>().find("press needs a button name"),
              std::string::npos);
    EXPECT_NE(out[3]["error"].get<std::string>().find("focus takes out or in"), std::string::npos);

    // The pause board lies over the pause button: pressing it taps the board.
    json d = sim.Dump("press PlayButton\nframes 150\npress PauseButton\nframes 2");
    ASSERT_EQ(d["timeScale"], 0);
    json pause = Button(d, "PauseButton");
    EXPECT_EQ(pause["shown"], true);
    EXPECT_EQ(pause["reachable"], false) << d["buttons"].dump();
    d = sim.Dump("press PauseButton\nframes 2");
    EXPECT_EQ(d["timeScale"], 0);
    EXPECT_TRUE(d["log"].empty()) << d["log"].dump();
}

}  // namespace
