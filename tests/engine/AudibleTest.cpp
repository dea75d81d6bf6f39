// Whether a source sounds now, and how sounds move on where no mixer plays
// them; how tall a text is drawn on the screen.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/audio/Audio.h"
#include "engine/core/World.h"
#include "engine/ui/Widgets.h"
#include "tests/support/TestWorld.h"

using testing_support::TestWorld;

namespace {

// A clip of `seconds` at 100 samples a second.
std::shared_ptr<eng::AudioClip> Clip(double seconds) {
    auto c = std::make_shared<eng::AudioClip>();
    c->name = "beep";
    c->sampleRate = 100;
    // The product is cut to whole samples, so Clip(0.5) holds 50 and Clip(1) holds 100. One sample
    // lasts 0.01 s, which is why the positions expected below read as hundredths of a second.
    c->samples.assign(static_cast<size_t>(seconds * 100), 0.5f);
    return c;
}

// GoogleTest builds a new fixture for each test, so the flags, positions and focus one test sets
// do not reach the next.
class AudibleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        source = tw.world->CreateObject("speaker").AddComponent<eng::AudioSource>();
    }
    TestWorld tw;
    eng::AudioSource* source = nullptr;
};

TEST_F(AudibleTest, ASourceSoundsWhilePlayingAudiblyAndNoLonger) {
    struct Case {
        const char* what;
        bool loop, mute, oneShot;
        float volume;
        double after;
        bool sounding;
    };
    // Every clip here is 50 samples long: 0.49 s stops at sample 49, 0.51 s passes the end, and
    // the loop's 7.3 s is 730 samples, fourteen rounds and 30 more. The silent cases for mute and
    // volume move on by 0, so their silence cannot come from a clip that ran out.
    const Case cases[] = {
        {"a clip just started", false, false, false, 1, 0, true},
        {"a clip near its end", false, false, false, 1, 0.49, true},
        {"a clip past its end", false, false, false, 1, 0.51, false},
        {"a looping clip long after", true, false, false, 1, 7.3, true},
        {"a muted clip", false, true, false, 1, 0, false},
        {"a clip at volume 0", false, false, false, 0, 0, false},
        {"a one-shot under way", false, false, true, 1, 0.2, true},
        {"a one-shot that ended", false, false, true, 1, 0.6, false},
        {"a muted one-shot", false, true, true, 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one source, so it is stopped before its fields are set for the next
        // case.
        source->Stop();
        // A one-shot case leaves the main clip null, so whatever sounds can come from the one-shot
        // alone.
        source->clip = c.oneShot ? nullptr : Clip(0.5);
        source->loop = c.loop;
        source->mute = c.mute;
        source->volume = c.volume;
        if (c.oneShot)
            source->PlayOneShot(Clip(0.5));
        else
            source->Play();
        source->MoveOn(c.after);
        EXPECT_EQ(source->Sounding(), c.sounding);
        // The fixture adds one source to the world, so the world-wide answer has to match the
        // source's own.
        EXPECT_EQ(eng::AudioSource::AnySounding(*tw.world), c.sounding);
    }
}

TEST_F(AudibleTest, MovingOnEndsAClipAsTheMixerWouldAndWrapsALoop) {
    source->clip = Clip(1);
    source->Play();
    // 0.25 s is 25 samples, and the 0.75 s after it lands on 100, exactly the clip's length. That
    // still counts as playing; the 0.01 s move after that ends the clip and puts the position back
    // to 0.
    eng::AudioSource::MoveAllOn(*tw.world, 0.25);
    EXPECT_EQ(source->mainPosition, 25u);
    EXPECT_TRUE(source->isPlaying());
    eng::AudioSource::MoveAllOn(*tw.world, 0.75);
    EXPECT_TRUE(source->isPlaying()) << "at its last sample: the next move ends it";
    eng::AudioSource::MoveAllOn(*tw.world, 0.01);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->mainPosition, 0u);

    source->loop = true;
    source->Play();
    // 130 samples on a clip of 100 wrap round to 30.
    source->MoveOn(1.3);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(source->mainPosition, 30u);
}

TEST_F(AudibleTest, AClipMadeInCodeIsMadeToBeMovedOnAndOneThatCannotBeEnds) {
    int made = 0;
    auto lazy = std::make_shared<eng::AudioClip>();
    lazy->sampleRate = 100;
    // The function holds a reference to the local count, so the clip must not be synthesized after
    // this test returns.
    lazy->synthesize = [&made](eng::AudioClip& c) {
        ++made;
        c.samples.assign(50, 0.1f);
    };
    source->clip = lazy;
    source->Play();
    source->MoveOn(0.2);
    // The two moves reach sample 40 of the 50 made, so the clip is still playing, and the second
    // move must reuse the samples instead of making them again.
    source->MoveOn(0.2);
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(source->isPlaying());
    source->clip = std::make_shared<eng::AudioClip>();  // no samples, nothing to make them
    source->Play();
    source->MoveOn(0.01);
    EXPECT_FALSE(source->Sounding());
}

TEST_F(AudibleTest, OnlySourcesTheMixerPlaysCount) {
    source->clip = Clip(1);
    // Play is called once, and no time passes afterwards. The last check therefore shows that
    // being inactive or disabled hides the sound without ending it.
    source->Play();
    source->gameObject().SetActive(false);
    EXPECT_FALSE(eng::AudioSource::AnySounding(*tw.world));
    source->gameObject().SetActive(true);
    source->SetEnabled(false);
    EXPECT_FALSE(eng::AudioSource::AnySounding(*tw.world));
    source->SetEnabled(true);
    EXPECT_TRUE(eng::AudioSource::AnySounding(*tw.world));
}

// In the background (the application without focus) nothing is heard and no
// sound moves on; back in front, each goes on from where it was. A level at 0
// is silence too.
TEST_F(AudibleTest, TheBackgroundSilencesEverySoundAndItComesBackWhereItWas) {
    source->clip = Clip(1);
    source->loop = true;
    source->Play();
    eng::World& w = *tw.world;
    EXPECT_TRUE(eng::AudioSource::AnySounding(w));
    eng::AudioSource::MoveAllOn(w, 0.25);
    const size_t at = source->mainPosition;
    EXPECT_EQ(at, 25u);

    w.SetApplicationFocus(false);
    EXPECT_FALSE(eng::AudioMix::Of(w).heard);
    EXPECT_FALSE(eng::AudioSource::AnySounding(w)) << "silent at once, within the frame";
    // If this move counted, the loop would go from 25 by 360 samples to 385 and wrap to 85, so the
    // position check would catch it.
    eng::AudioSource::MoveAllOn(w, 3.6);
    EXPECT_EQ(source->mainPosition, at) << "the music waits where it was";
    EXPECT_TRUE(source->isPlaying());

    w.SetApplicationFocus(true);
    EXPECT_TRUE(eng::AudioSource::AnySounding(w));
    eng::AudioSource::MoveAllOn(w, 0.1);
    EXPECT_EQ(source->mainPosition, at + 10) << "and goes on from there";

    // The source has not been given a bus yet, so this also shows that a source follows the
    // effects level by default. Levels take effect at the next question, with no new Play.
    eng::AudioMix::Of(w).effects = 0;
    EXPECT_FALSE(eng::AudioSource::AnySounding(w)) << "an effect at level 0 is not heard";
    source->bus = eng::AudioBus::Music;
    EXPECT_TRUE(eng::AudioSource::AnySounding(w)) << "music at its own level";

    // A mix first asked for in the background knows it is there.
    TestWorld away;
    // Focus goes before the first call to Of for this world, so the mix has to take its state from
    // the world and cannot rely on seeing the change.
    away.world->SetApplicationFocus(false);
    EXPECT_FALSE(eng::AudioMix::Of(*away.world).heard);
}

TEST(GlyphPixels, FollowTheCanvasScaleAndTheElementsScales) {
    struct Case {
        const char* what;
        int width, height;
        float parentScale, ownScale;
        eng::RenderMode mode;
        float px;  // negative: none
    };
    // The canvas scale is the smaller of width / 540 and height / 960: 1920x480 gives 3.56 and
    // 0.5, so 30 units become 15 pixels. With both elements scaled, 30 * 2 * 0.5 * 1.5 is 45. A
    // negative scale counts by its size, so mirrored text keeps its height.
    const Case cases[] = {
        {"the reference screen", 540, 960, 1, 1, eng::RenderMode::ScreenSpaceOverlay, 30},
        {"twice the reference", 1080, 1920, 1, 1, eng::RenderMode::ScreenSpaceOverlay, 60},
        {"a wide screen fits its height", 1920, 480, 1, 1, eng::RenderMode::ScreenSpaceOverlay, 15},
        {"a scaled parent", 540, 960, 0.5f, 1, eng::RenderMode::ScreenSpaceOverlay, 15},
        {"a scaled parent and text", 1080, 1920, 0.5f, 1.5f, eng::RenderMode::ScreenSpaceCamera,
         45},
        {"a mirrored text", 540, 960, 1, -1, eng::RenderMode::ScreenSpaceOverlay, 30},
        {"a canvas in the world", 540, 960, 1, 1, eng::RenderMode::WorldSpace, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestWorld tw;
        eng::World& w = *tw.world;
        w.input().screenWidth = c.width;
        w.input().screenHeight = c.height;
        eng::GameObject& root = w.CreateObject("Canvas");
        root.AddComponent<eng::Canvas>()->renderMode = c.mode;
        root.transform().SetLocalScale({3, 3, 3});  // a canvas's own scale is not drawn
        eng::GameObject& panel = w.CreateObject("Panel", &root);
        panel.AddComponent<eng::RectTransform>();
        // Glyph height follows the vertical scale, so the cases vary y and leave x at 1.
        panel.transform().SetLocalScale({1, c.parentScale, 1});
        eng::GameObject& plain = w.CreateObject("Group", &panel);  // passes the frame through
        // The group has no RectTransform, and its scale must stay out of the result: counted in,
        // the first case would give 120 instead of 30.
        plain.transform().SetLocalScale({4, 4, 4});
        eng::GameObject& label = w.CreateObject("Label", &plain);
        label.AddComponent<eng::RectTransform>();
        label.AddComponent<eng::Text>()->fontSize = 30;
        label.transform().SetLocalScale({1, c.ownScale, 1});
        std::optional<float> px = eng::EventSystem::GlyphPixels(w, label);
        if (c.px < 0) {
            EXPECT_FALSE(px.has_value());
        } else {
            ASSERT_TRUE(px.has_value());
            EXPECT_FLOAT_EQ(*px, c.px);
        }
        EXPECT_FALSE(eng::EventSystem::GlyphPixels(w, panel).has_value()) << "no text on it";
    }
}

}  // namespace
