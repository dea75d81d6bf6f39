// The journal of what sources were told, kept for tools that watch the game's sound: a
// game that runs for hours between looks keeps only the latest, and counts the rest.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/audio/Audio.h"
#include "tests/support/TestWorld.h"

namespace {

TEST(SoundJournal, KeepsTheLatestInstructionsAndCountsTheRestUntilTaken) {
    testing_support::TestWorld tw;
    eng::AudioSource::SetRecording(true);
    auto* source = tw.world->CreateObject("speaker").AddComponent<eng::AudioSource>();
    auto clip = std::make_shared<eng::AudioClip>();
    clip->name = "coin";
    const std::size_t told = eng::AudioSource::kSoundJournal + 500;
    for (std::size_t i = 0; i < told; ++i) source->PlayOneShot(clip);
    source->Stop();

    const auto events = eng::AudioSource::TakeEvents();
    ASSERT_EQ(events.size(), eng::AudioSource::kSoundJournal);
    EXPECT_EQ(events.front().mode, "oneshot");
    EXPECT_EQ(events.back().mode, "stop") << "the latest is kept";
    EXPECT_EQ(eng::AudioSource::TakeDroppedEvents(), told + 1 - eng::AudioSource::kSoundJournal);
    EXPECT_EQ(eng::AudioSource::TakeDroppedEvents(), 0u);

    source->Play();
    const auto next = eng::AudioSource::TakeEvents();
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0].source, "speaker");
    EXPECT_EQ(eng::AudioSource::TakeDroppedEvents(), 0u);
    eng::AudioSource::SetRecording(false);
}

}  // namespace
