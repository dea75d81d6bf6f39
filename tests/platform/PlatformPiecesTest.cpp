// The desktop backend's parts that need no window: PNG files, the mixer,
// event translation, frame times and text decoding.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/audio/Audio.h"
#include "platform/sdl/AudioMixer.h"
#include "platform/sdl/Font.h"
#include "platform/sdl/InputPump.h"
#include "platform/sdl/Png.h"
#include "platform/sdl/Window.h"
#include "tests/support/TestWorld.h"

namespace testing_support {
namespace {

// Reads four bytes, highest first, as PNG stores its numbers: 00 00 00 0D gives 13. Each byte is
// widened before its shift, because a byte of 0x80 or more shifted by 24 would not fit a signed
// int.
uint32_t Be32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

TEST(Png, EncodesAPictureThatDecodesBack) {
    const int w = 3, h = 2;
    std::vector<uint8_t> rgba(w * h * 4);
    // The 24 bytes run from 0 to 161 without repeating, so a swapped channel or row shows up in
    // the comparison.
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<uint8_t>(i * 7);
    std::vector<uint8_t> png = sdl::EncodePng(w, h, rgba);
    // 33 is the 8-byte signature plus the whole IHDR chunk: 4 bytes of length, 4 of type, 13 of
    // data and 4 of checksum. The fixed offsets below rely on it.
    ASSERT_GT(png.size(), 33u);
    EXPECT_EQ(0, std::memcmp(png.data(), "\x89PNG\r\n\x1a\n", 8));
    // IHDR: size, colour type RGBA, 8 bits.
    EXPECT_EQ(Be32(&png[8]), 13u);
    EXPECT_EQ(0, std::memcmp(&png[12], "IHDR", 4));
    EXPECT_EQ(Be32(&png[16]), 3u);
    EXPECT_EQ(Be32(&png[20]), 2u);
    EXPECT_EQ(png[24], 8);
    EXPECT_EQ(png[25], 6);
    // Every chunk's checksum holds, and the image data inflates to the rows.
    std::vector<uint8_t> packed;
    size_t at = 8;
    bool ended = false;
    // A chunk takes 12 bytes besides its data, so a shorter rest cannot hold one. The length is
    // checked against the file's end before anything past it is read.
    while (at + 12 <= png.size()) {
        const uint32_t len = Be32(&png[at]);
        ASSERT_LE(at + 12 + len, png.size());
        const uint8_t* type = &png[at + 4];
        // The checksum covers the type and the data but not the length field, hence len + 4 from
        // the type on.
        EXPECT_EQ(crc32(0, type, len + 4), Be32(&png[at + 8 + len]));
        if (std::memcmp(type, "IDAT", 4) == 0)
            packed.insert(packed.end(), type + 4, type + 4 + len);
        if (std::memcmp(type, "IEND", 4) == 0) ended = true;
        at += 12 + len;
    }
    EXPECT_TRUE(ended);
    // Each row is led by one filter byte, so the 3x2 picture inflates to 2 * (3 * 4 + 1) = 26
    // bytes.
    std::vector<uint8_t> raw(static_cast<size_t>(h * (w * 4 + 1)));
    // Goes in as the room in the buffer and comes back as the bytes written, so the check below
    // also catches data that is too short.
    uLongf rawSize = static_cast<uLongf>(raw.size());
    ASSERT_EQ(uncompress(raw.data(), &rawSize, packed.data(), static_cast<uLong>(packed.size())),
              Z_OK);
    ASSERT_EQ(rawSize, raw.size());
    for (int y = 0; y < h; ++y) {
        EXPECT_EQ(raw[static_cast<size_t>(y * (w * 4 + 1))], 0);  // no filter
        EXPECT_EQ(0,
                  std::memcmp(&raw[static_cast<size_t>(y * (w * 4 + 1) + 1)],
                              &rgba[static_cast<size_t>(y * w * 4)], static_cast<size_t>(w * 4)));
    }
}

TEST(Png, RefusesAPictureOfTheWrongSizeAndAFolderItCannotWrite) {
    std::string error;
    // 4x4 needs 64 bytes and gets 10, so the call is refused for its size.
    EXPECT_FALSE(sdl::WritePng("unused.png", 4, 4, std::vector<uint8_t>(10), error));
    EXPECT_FALSE(error.empty());
    error.clear();
    // Four bytes are right for 1x1, which leaves the folder as the one thing wrong. No partly
    // written file may stay behind either.
    EXPECT_FALSE(sdl::WritePng("/nonexistent-folder/x.png", 1, 1, std::vector<uint8_t>(4), error));
    EXPECT_NE(error.find("cannot write"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists("/nonexistent-folder/x.png.part"));
}

// A PNG made here, not by the game's writer: the header's fields as given,
// each row filtered with `filter`, the data deflated at `level` (0 stores it).
struct PngParts {
    // The defaults describe a valid 3x2 picture of 8-bit RGBA without interlacing, so a test
    // changes just the field it is about.
    uint32_t width = 3, height = 2;
    uint8_t depth = 8, colour = 6, interlace = 0;
    int filter = 0, level = 6;
};
void PutBe32(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}
// The length counts the data alone, while the checksum runs over type and data together. Empty
// data still makes a full 12-byte chunk, as IEND needs.
void PutChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    PutBe32(out, static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    PutBe32(out, static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}
// compressBound gives the largest size the result can have. compress2 then sets `size` to the
// bytes really used, and the buffer is cut down to that.
std::vector<uint8_t> Deflate(const std::vector<uint8_t>& raw, int level) {
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(size);
    compress2(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()), level);
    packed.resize(size);
    return packed;
}
// `pixels`: the rows, top first, of `channels` bytes a pixel.
std::vector<uint8_t> MakePng(const PngParts& p, const std::vector<uint8_t>& pixels, int channels) {
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}, ihdr;
    PutBe32(ihdr, p.width);
    PutBe32(ihdr, p.height);
    // IHDR ends with depth, colour type, compression method, filter method and interlace. PNG
    // defines only 0 for the two methods, so they are fixed here.
    ihdr.insert(ihdr.end(), {p.depth, p.colour, 0, 0, p.interlace});
    PutChunk(out, "IHDR", ihdr);
    const size_t row = p.width * static_cast<size_t>(channels), bpp = static_cast<size_t>(channels);
    std::vector<uint8_t> raw;
    // Rows are counted from the pixels and not from the header's height, so a header can claim
    // something else. A width of 0 would divide by zero, so it gives no rows.
    const size_t rows = row ? pixels.size() / row : 0;
    for (size_t y = 0; y < rows; ++y) {
        raw.push_back(static_cast<uint8_t>(p.filter));
        for (size_t i = 0; i < row; ++i) {
            auto at = [&](size_t yy, size_t ii) { return static_cast<int>(pixels[yy * row + ii]); };
            // The neighbours a filter predicts from: a is the same channel one pixel to the left,
            // b the byte above, c the one above and to the left. Those outside the picture count
            // as 0.
            const int a = i >= bpp ? at(y, i - bpp) : 0, b = y ? at(y - 1, i) : 0,
                      c = y && i >= bpp ? at(y - 1, i - bpp) : 0;
            // Paeth picks the neighbour nearest to a + b - c, with ties going to a, then b. For a
            // = 10, b = 20, c = 12 the estimate is 18 and the distances are 8, 2 and 6, so b is
            // taken.
            const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
            const int paeth = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
            const int guess[] = {0, a, b, (a + b) / 2, paeth};
            raw.push_back(static_cast<uint8_t>(at(y, i) - guess[p.filter]));
        }
    }
    const std::vector<uint8_t> packed = Deflate(raw, p.level);
    // Split in two, as writers may.
    PutChunk(out, "IDAT", {packed.begin(), packed.begin() + static_cast<long>(packed.size() / 2)});
    PutChunk(out, "tEXt", {'a', 0, 'b'});  // a chunk a reader may skip
    PutChunk(out, "IDAT", {packed.begin() + static_cast<long>(packed.size() / 2), packed.end()});
    PutChunk(out, "IEND", {});
    return out;
}

TEST(Png, ReadsBackWhatTheGameWritesAndEveryKindItTakes) {
    const int w = 5, h = 4;
    std::vector<uint8_t> rgba(w * h * 4);
    // Wraps past 255 and shifts by one more every seven bytes, so neighbouring pixels and rows
    // differ and the filters have real differences to undo.
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<uint8_t>(i * 37 + i / 7);
    std::string error;
    int rw = 0, rh = 0;
    std::vector<uint8_t> back;
    {
        SCOPED_TRACE("the game's own file");
        const std::filesystem::path file =
            std::filesystem::temp_directory_path() / "lanes-png-read-test.png";
        // Goes through a real file in the temp folder, so writer and reader are checked against
        // each other. The file is removed before the comparisons.
        ASSERT_TRUE(sdl::WritePng(file.string(), w, h, rgba, error)) << error;
        ASSERT_TRUE(sdl::ReadPng(file.string(), rw, rh, back, error)) << error;
        std::filesystem::remove(file);
        EXPECT_EQ(rw, w);
        EXPECT_EQ(rh, h);
        EXPECT_EQ(back, rgba);
    }
    struct Kind {
        const char* name;
        uint8_t colour;
        int channels;
    };
    // The number after the name is PNG's colour type, the next one the bytes per pixel it stands
    // for.
    for (const Kind& k : {Kind{"grey", 0, 1}, Kind{"grey and alpha", 4, 2}, Kind{"RGB", 2, 3},
                          Kind{"RGBA", 6, 4}}) {
        // Four kinds, five filters and two levels make 40 pictures. Level 0 stores the data and
        // level 9 packs it hardest, so both forms of deflate data are read.
        for (int filter = 0; filter <= 4; ++filter)
            for (int level : {0, 9}) {
                SCOPED_TRACE(std::string(k.name) + ", filter " + std::to_string(filter) +
                             ", level " + std::to_string(level));
                std::vector<uint8_t> pixels;
                // Takes the first bytes of each RGBA pixel as the kind's channels. For grey and
                // alpha the red byte serves as grey and the green byte as alpha.
                for (int i = 0; i < w * h; ++i)
                    for (int c = 0; c < k.channels; ++c) pixels.push_back(rgba[i * 4 + c]);
                PngParts p;
                p.width = w;
                p.height = h;
                p.colour = k.colour;
                p.filter = filter;
                p.level = level;
                const std::vector<uint8_t> png = MakePng(p, pixels, k.channels);
                ASSERT_TRUE(sdl::DecodePng(png.data(), png.size(), rw, rh, back, error)) << error;
                ASSERT_EQ(back.size(), rgba.size());
                for (int i = 0; i < w * h; ++i) {
                    const uint8_t* q = &back[i * 4];
                    const uint8_t* s = &rgba[i * 4];
                    const bool grey = k.channels <= 2;
                    // Decoding gives RGBA for every kind: grey is copied into all three colours,
                    // and a missing alpha becomes 255. Grey 37 comes back as 37, 37, 37, 255; with
                    // an alpha of 74 it ends in 74.
                    const uint8_t want[4] = {s[0], grey ? s[0] : s[1], grey ? s[0] : s[2],
                                             k.channels == 2   ? s[1]
                                             : k.channels == 4 ? s[3]
                                                               : uint8_t{255}};
                    ASSERT_EQ(0, std::memcmp(q, want, 4)) << "pixel " << i;
                }
            }
    }
}

TEST(Png, RefusesWhatItCannotReadSayingWhyAndKeepsWhatItHad) {
    const std::vector<uint8_t> pixels(3 * 2 * 4, 90);
    const std::vector<uint8_t> good = MakePng({}, pixels, 4);
    // Builds a whole PNG with one header field altered. Its checksums are computed after the
    // change, so the refusal has to come from the field itself.
    auto with = [&](auto change) {
        PngParts p;
        change(p);
        return MakePng(p, pixels, 4);
    };
    // A byte changed inside the chunk at `at`, its checksum made good again
    // (or left wrong).
    auto changed = [&](size_t at, size_t byte, bool recheck = true) {
        std::vector<uint8_t> b = good;
        // `byte` counts from the start of the file, not of the chunk. The flip leaves the length
        // of the file and of its chunks alone as long as it hits data.
        b[byte] ^= 0x41;
        const uint32_t len = Be32(&b[at]);
        // The checksum sits right after the data, 8 + len bytes past the chunk's start, and is
        // written back highest byte first.
        const uLong crc = crc32(0, &b[at + 4], len + 4);
        for (int i = 0; recheck && i < 4; ++i)
            b[at + 8 + len + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
        return b;
    };
    // The first chunk follows the 8-byte signature. IHDR takes 25 bytes, so the first IDAT starts
    // at 8 + 25 = 33.
    constexpr size_t kHeader = 8, kData = 33;              // where the first two chunks start
    std::vector<uint8_t> tall = changed(kHeader, 16 + 7);  // the height's low byte: 2 to 67
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* says;
    };
    // Each input is wrong in one way, and its text must appear in the error. The damaged data has
    // a valid checksum, so it is the inflating that fails. Leaving off the last 12 bytes drops
    // exactly the IEND chunk. The "0x2" is the width and height in the message, not a hex number.
    const std::vector<Case> cases = {
        {"not a PNG", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}, "not a PNG"},
        {"a signature alone", {good.begin(), good.begin() + 8}, "ends early"},
        {"cut short", {good.begin(), good.begin() + 40}, "ends early"},
        {"a damaged checksum", changed(kHeader, 16, false), "checksum"},
        {"damaged data", changed(kData, kData + 8), "damaged"},
        {"no end", {good.begin(), good.end() - 12}, "ends early"},
        {"16-bit", with([](PngParts& p) { p.depth = 16; }), "16-bit"},
        {"a palette", with([](PngParts& p) { p.colour = 3; }), "colour type 3"},
        {"interlaced", with([](PngParts& p) { p.interlace = 1; }), "interlaced"},
        {"no pixels", with([](PngParts& p) { p.width = 0; }), "0x2"},
        {"more rows than data", tall, "not its picture's size"},
        {"an unknown filter", with([](PngParts& p) { p.filter = 5; }), "unknown filter 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        // Marker values no case would decode to: a refused picture must leave size and pixels as
        // the caller had them, even when the fault shows only late in the file.
        int w = 7, h = 8;
        std::vector<uint8_t> rgba = {1, 2, 3};
        EXPECT_FALSE(sdl::DecodePng(c.bytes.data(), c.bytes.size(), w, h, rgba, error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_EQ(w, 7);
        EXPECT_EQ(h, 8);
        EXPECT_EQ(rgba, (std::vector<uint8_t>{1, 2, 3}));
    }
    std::string error;
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    EXPECT_FALSE(sdl::ReadPng("/nonexistent-folder/x.png", w, h, rgba, error));
    EXPECT_NE(error.find("cannot read /nonexistent-folder/x.png"), std::string::npos) << error;
}

// ---------------------------------------------------------------- mixer

std::shared_ptr<eng::AudioClip> Ramp(int n, int rate = 100) {
    auto c = std::make_shared<eng::AudioClip>();
    c->name = "ramp";
    c->sampleRate = rate;
    // Sample i holds (i + 1) hundredths, so an output value tells which sample was played: 0.03 is
    // the third one. None is 0, which keeps silence distinct.
    for (int i = 0; i < n; ++i) c->samples.push_back(0.01f * static_cast<float>(i + 1));
    return c;
}

// One source in a test world and a mixer running at the clips' usual rate of 100, so positions and
// output frames can be counted one for one.
class MixerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        source = tw.world->CreateObject("speaker").AddComponent<eng::AudioSource>();
    }
    std::vector<float> Mix(int frames) {
        // The buffer starts silent, with one float a frame. Playback positions live in the
        // sources, so a second call goes on where the first one stopped.
        std::vector<float> out(static_cast<size_t>(frames), 0.0f);
        mixer.Mix(*tw.world, out.data(), frames);
        return out;
    }
    TestWorld tw;
    sdl::AudioMixer mixer{100};  // one output sample per clip sample
    eng::AudioSource* source = nullptr;
};

// At half volume the four samples come out as 0.005 to 0.02. The two frames past the end are
// silent, and the source stops by itself.
TEST_F(MixerTest, PlaysTheClipAtTheSourcesVolumeAndStopsAtItsEnd) {
    source->clip = Ramp(4);
    source->volume = 0.5f;
    source->Play();
    std::vector<float> out = Mix(6);
    EXPECT_FLOAT_EQ(out[0], 0.005f);
    EXPECT_FLOAT_EQ(out[3], 0.02f);
    EXPECT_FLOAT_EQ(out[4], 0.0f);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(MixerTest, AClipMadeInCodeIsSynthesisedWhenFirstHeardAndOnce) {
    int made = 0;
    auto lazy = std::make_shared<eng::AudioClip>();
    lazy->sampleRate = 100;
    // Fills the clip in place and counts the calls. The same clip is played both as the main sound
    // and as a one-shot, yet it may be made only once.
    lazy->synthesize = [&made](eng::AudioClip& c) {
        ++made;
        c.samples = Ramp(4)->samples;
    };
    source->clip = lazy;
    // Giving the clip to a source does not make its samples yet.
    EXPECT_EQ(made, 0);
    source->Play();
    source->PlayOneShot(lazy);
    std::vector<float> out = Mix(2);
    EXPECT_EQ(made, 1);
    EXPECT_FLOAT_EQ(out[0], 0.02f);  // the clip twice over
    EXPECT_FLOAT_EQ(out[1], 0.04f);
}

// Seven frames over three samples play 1 2 3 1 2 3 1, so frames 3 and 6 hear the first sample and
// the next one due is at index 1.
TEST_F(MixerTest, ALoopingClipWrapsAround) {
    source->clip = Ramp(3);
    source->loop = true;
    source->Play();
    std::vector<float> out = Mix(7);
    EXPECT_FLOAT_EQ(out[3], 0.01f);
    EXPECT_FLOAT_EQ(out[6], 0.01f);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(source->mainPosition, 1u);
}

// The position advances by all four frames, so unmuting later comes in where the sound would have
// been, not where it was muted.
TEST_F(MixerTest, AMutedSourceIsSilentButMovesOn) {
    source->clip = Ramp(10);
    source->mute = true;
    source->Play();
    std::vector<float> out = Mix(4);
    for (float s : out) EXPECT_EQ(s, 0.0f);
    EXPECT_EQ(source->mainPosition, 4u);
}

TEST_F(MixerTest, OneShotsSoundOverTheClipAndLeaveWhenDone) {
    source->clip = Ramp(10);
    source->Play();
    // The one-shot has its own volume scale: samples 0.01 and 0.02 at 2.0 add 0.02 and 0.04. In
    // the third frame it is over, and it has left the list.
    source->PlayOneShot(Ramp(2), 2.0f);
    std::vector<float> out = Mix(3);
    EXPECT_FLOAT_EQ(out[0], 0.01f + 0.02f);
    EXPECT_FLOAT_EQ(out[1], 0.02f + 0.04f);
    EXPECT_FLOAT_EQ(out[2], 0.03f);
    EXPECT_TRUE(source->oneShots.empty());
}

TEST_F(MixerTest, EachSourceIsHeardAtThePlayersLevelForItsBus) {
    eng::AudioSource* music = tw.world->CreateObject("music").AddComponent<eng::AudioSource>();
    music->bus = eng::AudioBus::Music;
    eng::AudioMix& mix = eng::AudioMix::Of(*tw.world);
    struct Case {
        float music, effects, expected;
    };
    // The effect plays 0.01, the music 0.10 (a source volume of 0.5 on a clip at 0.2).
    const Case cases[] = {
        {1, 1, 0.11f}, {0.5f, 1, 0.06f}, {1, 0.5f, 0.105f}, {0, 1, 0.01f},
        {1, 0, 0.10f}, {0, 0, 0.0f},     {2, -1, 0.10f}};  // levels outside 0..1 hold at its ends
    // With music at 0.5 the sum is 0.01 + 0.10 * 0.5 = 0.06. In the last case 2 is held to 1 and
    // -1 to 0, which leaves the music's 0.10 alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "music " << c.music << ", effects " << c.effects);
        mix.music = c.music;
        mix.effects = c.effects;
        // A clip of one sample ends within the single mixed frame, so both sources are set up and
        // played afresh for each case.
        source->clip = Ramp(1);
        source->Play();
        music->clip = std::make_shared<eng::AudioClip>(*Ramp(1));
        music->clip->samples = {0.2f};
        music->volume = 0.5f;
        music->Play();
        EXPECT_NEAR(Mix(1)[0], c.expected, 1e-6f);
    }
    EXPECT_EQ(&eng::AudioMix::Of(*tw.world), &mix);  // one for the world
}

// Two frames are heard, four pass in the background, and both positions must still be 2. Unlike a
// muted source, one in the background does not move on.
TEST_F(MixerTest, InTheBackgroundTheMixIsSilentAndEverySoundWaitsWhereItWas) {
    source->clip = Ramp(10);
    source->Play();
    source->PlayOneShot(Ramp(10));
    Mix(2);
    tw.world->SetApplicationFocus(false);
    for (float s : Mix(4)) EXPECT_EQ(s, 0.0f);
    EXPECT_EQ(source->mainPosition, 2u);
    ASSERT_EQ(source->oneShots.size(), 1u);
    EXPECT_EQ(source->oneShots[0].position, 2u);
    tw.world->SetApplicationFocus(true);
    EXPECT_FLOAT_EQ(Mix(1)[0], 0.03f + 0.03f) << "both go on from their third sample";
}

// Stop has to end the one-shot as well as the clip, or the mix would not be silent.
TEST_F(MixerTest, StopSilencesEverything) {
    source->clip = Ramp(10);
    source->Play();
    source->PlayOneShot(Ramp(10));
    source->Stop();
    for (float s : Mix(5)) EXPECT_EQ(s, 0.0f);
}

TEST_F(MixerTest, SoundGoesOnWhileTheGameIsPaused) {
    source->clip = Ramp(10);
    source->Play();
    // A time scale of 0 halts game time, but the mixer counts output frames and so keeps playing.
    tw.world->SetTimeScale(0);
    tw.Frames(1);
    std::vector<float> out = Mix(2);
    EXPECT_FLOAT_EQ(out[1], 0.02f);
}

TEST_F(MixerTest, AClipOfAnotherRateIsResampled) {
    // The clip advances half a sample per output frame: 0, 0.5, 1, 1.5. Between samples the value
    // is interpolated, so the second frame is (0.01 + 0.02) / 2 = 0.015.
    source->clip = Ramp(4, 50);  // half the output rate: each sample lasts two
    source->Play();
    std::vector<float> out = Mix(4);
    EXPECT_FLOAT_EQ(out[0], 0.01f);
    EXPECT_FLOAT_EQ(out[1], 0.015f);
    EXPECT_FLOAT_EQ(out[2], 0.02f);
    EXPECT_EQ(source->mainPosition, 2u);
}

TEST_F(MixerTest, MovingOnWithoutAMixerLeavesASourceWhereMixingWould) {
    // The scenario driver moves sounds on where nothing mixes them.
    struct Case {
        const char* what;
        int samples, frames;
        bool loop;
    };
    const Case cases[] = {{"under way", 10, 4, false},
                          {"at its end", 10, 10, false},
                          {"past its end", 10, 13, false},
                          {"a loop wrapped", 10, 23, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        eng::AudioSource* silent =
            tw.world->CreateObject("silent").AddComponent<eng::AudioSource>();
        for (eng::AudioSource* s : {source, silent}) {
            s->clip = Ramp(c.samples);
            s->loop = c.loop;
            s->Play();
            // A one-shot half as long as the clip: five samples are still sounding after 4 frames
            // but are over in the other cases.
            s->PlayOneShot(Ramp(c.samples / 2));
        }
        // Disabled, so that Mix passes it by and MoveOn alone advances it. MoveOn takes seconds:
        // 23 frames at 100 a second are 0.23 s, which leaves the looping clip of 10 at position 3
        // in both sources.
        silent->SetEnabled(false);
        Mix(c.frames);
        silent->MoveOn(c.frames / 100.0);
        EXPECT_EQ(silent->mainPosition, source->mainPosition);
        EXPECT_EQ(silent->isPlaying(), source->isPlaying());
        EXPECT_EQ(silent->oneShots.size(), source->oneShots.size());
        EXPECT_EQ(silent->Sounding(), source->Sounding());
        // Removed so that the next case starts with a new silent source.
        tw.world->Destroy(silent->gameObject());
    }
}

TEST_F(MixerTest, InactiveSourcesAreNotHeard) {
    source->clip = Ramp(4);
    source->Play();
    source->gameObject().SetActive(false);
    for (float s : Mix(3)) EXPECT_EQ(s, 0.0f);
}

// ---------------------------------------------------------------- input

SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    // SDL gives finger positions as fractions of the window, 0 to 1, with y counted from the top.
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event Key(Uint32 type, SDL_Keycode k, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = k;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

class InputTest : public ::testing::Test {
  protected:
    // The window is 270x480 points and its drawable 540x960 pixels, as on a high-density display.
    // Every window coordinate must therefore come out doubled.
    void Send(const SDL_Event& e) { pump.Handle(e, in, events, 270, 480, 540, 960); }
    // Closes the frame, forgets its events and opens the next. BeginFrame is where a touch moves
    // on to its next phase, so the order has to stay.
    void NextFrame() {
        in.EndFrame();
        events = {};
        pump.BeginFrame(in);
    }
    eng::InputState in;
    sdl::FrameEvents events;
    sdl::InputPump pump;
};

TEST_F(InputTest, ATouchBeginsMovesAndEndsInDrawablePixelsFromTheBottom) {
    pump.BeginFrame(in);
    Send(Finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f));
    ASSERT_EQ(in.touchCount, 1);
    EXPECT_EQ(in.touches[0].phase, eng::TouchPhase::Began);
    // Half of 540 is 270. A quarter from the top of 960 is 720 from the bottom, since the engine
    // counts y upwards.
    EXPECT_FLOAT_EQ(in.touches[0].position.x, 270);
    EXPECT_FLOAT_EQ(in.touches[0].position.y, 720);
    NextFrame();
    EXPECT_EQ(in.touches[0].phase, eng::TouchPhase::Stationary);
    Send(Finger(SDL_FINGERMOTION, 7, 0.6f, 0.25f));
    EXPECT_EQ(in.touches[0].phase, eng::TouchPhase::Moved);
    // A tenth of the width of 540.
    EXPECT_NEAR(in.touches[0].deltaPosition.x, 54, 0.01);
    NextFrame();
    Send(Finger(SDL_FINGERUP, 7, 0.6f, 0.25f));
    EXPECT_EQ(in.touches[0].phase, eng::TouchPhase::Ended);
    // A lifted finger is shown as Ended for its last frame and is gone in the next.
    NextFrame();
    EXPECT_EQ(in.touchCount, 0);
}

TEST_F(InputTest, ATapWithinOneFrameIsSeenBegunThenEnded) {
    pump.BeginFrame(in);
    Send(Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f));
    // Both events come in the same frame. The game must still see Began, so the lift is held back
    // and reported a frame later.
    Send(Finger(SDL_FINGERUP, 1, 0.5f, 0.5f));
    ASSERT_EQ(in.touchCount, 1);
    EXPECT_EQ(in.touches[0].phase, eng::TouchPhase::Began);
    NextFrame();
    ASSERT_EQ(in.touchCount, 1);
    EXPECT_EQ(in.touches[0].phase, eng::TouchPhase::Ended);
    NextFrame();
    EXPECT_EQ(in.touchCount, 0);
}

TEST_F(InputTest, TouchesNeverArriveAsMouseClicks) {
    pump.BeginFrame(in);
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    // SDL can report a touch as a mouse event too, marked with this id. Without the check one tap
    // would count twice, as a touch and as a click.
    e.button.which = SDL_TOUCH_MOUSEID;
    e.button.button = SDL_BUTTON_LEFT;
    Send(e);
    EXPECT_FALSE(in.mouseDown[0]);
}

TEST_F(InputTest, TheMouseIsThePrimaryPointerInDrawablePixels) {
    pump.BeginFrame(in);
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    // Window point (100, 80) is drawable pixel (200, 160) from the top, which is 960 - 160 = 800
    // from the bottom.
    e.button.x = 100;
    e.button.y = 80;
    Send(e);
    EXPECT_TRUE(in.mouseDown[0]);
    EXPECT_TRUE(in.mouseHeld[0]);
    EXPECT_FLOAT_EQ(in.mousePosition.x, 200);
    EXPECT_FLOAT_EQ(in.mousePosition.y, 800);
    e.type = SDL_MOUSEBUTTONUP;
    Send(e);
    EXPECT_TRUE(in.mouseUp[0]);
    EXPECT_FALSE(in.mouseHeld[0]);
}

TEST_F(InputTest, EscapeAndThePhonesBackKeyAreTheBackKey) {
    pump.BeginFrame(in);
    Send(Key(SDL_KEYDOWN, SDLK_ESCAPE));
    EXPECT_TRUE(in.keysDown.test(static_cast<size_t>(eng::KeyCode::Escape)));
    NextFrame();
    // Android's back button arrives from SDL as this key.
    Send(Key(SDL_KEYDOWN, SDLK_AC_BACK));
    EXPECT_TRUE(in.keysDown.test(static_cast<size_t>(eng::KeyCode::Escape)));
}

// Arrows, W A S D and the d-pad each make one finger's swipe (not on a key's
// repeat): from the centre, 15% of the width, over three frames, one after another.
TEST_F(InputTest, ArrowsWasdAndTheDpadSwipeAsAFingerWould) {
    pump.BeginFrame(in);
    // All the presses come in one frame, so their swipes have to queue. The repeated W must add
    // none, which the empty frame after three swipes confirms.
    Send(Key(SDL_KEYDOWN, SDLK_LEFT));
    Send(Key(SDL_KEYDOWN, SDLK_w));
    Send(Key(SDL_KEYDOWN, SDLK_w, true));
    SDL_Event pad{};
    pad.type = SDL_CONTROLLERBUTTONDOWN;
    pad.cbutton.button = SDL_CONTROLLER_BUTTON_DPAD_DOWN;
    Send(pad);
    EXPECT_TRUE(in.keysDown.test(static_cast<size_t>(eng::KeyCode::LeftArrow)));
    const eng::Vec2 centre{270, 480};
    // 15% of the 540 pixel width is 81, and the vertical swipes use the same length. They are
    // listed in the order of the presses: left, up, down.
    const eng::Vec2 moves[] = {{-81, 0}, {0, 81}, {0, -81}};
    for (eng::Vec2 move : moves) {
        SCOPED_TRACE(testing::Message() << move.x << "," << move.y);
        const eng::TouchPhase phases[] = {eng::TouchPhase::Began, eng::TouchPhase::Moved,
                                          eng::TouchPhase::Ended};
        for (int step = 0; step < 3; ++step) {
            NextFrame();
            ASSERT_EQ(in.touchCount, 1);
            const eng::Touch& t = in.touches[0];
            EXPECT_EQ(t.phase, phases[step]);
            EXPECT_TRUE(t.fromKeys);
            // The steps lie at none, half and all of the move: the left swipe passes x 270, 229.5
            // and 189.
            const eng::Vec2 want = centre + move * (0.5f * static_cast<float>(step));
            EXPECT_NEAR(t.position.x, want.x, 1e-3);
            EXPECT_NEAR(t.position.y, want.y, 1e-3);
        }
    }
    NextFrame();
    EXPECT_EQ(in.touchCount, 0);
    EXPECT_FALSE(in.keySwipesPending());
}

TEST_F(InputTest, FocusLossMinimisingAndClosingAreReported) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_MINIMIZED;
    Send(e);
    EXPECT_TRUE(events.lostFocus);
    EXPECT_FALSE(events.gainedFocus);
    e.window.event = SDL_WINDOWEVENT_RESTORED;
    Send(e);
    EXPECT_TRUE(events.gainedFocus);
    // Clears the flags, so those checked next come from the app events a phone sends and not from
    // the window events above.
    NextFrame();
    e.type = SDL_APP_WILLENTERBACKGROUND;
    Send(e);
    EXPECT_TRUE(events.lostFocus);
    e.type = SDL_APP_DIDENTERFOREGROUND;
    Send(e);
    EXPECT_TRUE(events.gainedFocus);
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    Send(e);
    EXPECT_TRUE(events.quit);
}

TEST(FrameClock, FrameTimesAreClampedBeforeTheEngineSeesThem) {
    EXPECT_FLOAT_EQ(sdl::FrameClock::Clamp(0.016f), 0.016f);
    EXPECT_FLOAT_EQ(sdl::FrameClock::Clamp(3.0f), sdl::FrameClock::kMaxFrame);
    EXPECT_FLOAT_EQ(sdl::FrameClock::Clamp(-1.0f), 0.0f);
    // Comparisons with NaN are false, so an ordinary clamp would let it through; here it has to
    // count as no time at all.
    EXPECT_FLOAT_EQ(sdl::FrameClock::Clamp(std::nanf("")), 0.0f);
}

TEST(FramePacer, HoldsFramesToTheDisplayRateOnlyWhenPresentingDoesNot) {
    struct Case {
        const char* name;
        double present;   // seconds between presents before any wait
        // The gap is 95% of a display frame, 15.83 ms at 60 Hz. A present that takes 16.67 ms is
        // already longer and gets no wait, while one of 2.5 ms is filled up with 13.33 ms.
        double expected;  // seconds a frame then lasts
    } cases[] = {
        {"vsync honoured at 60 Hz", 1.0 / 60, 1.0 / 60},
        {"no vsync: 2.5 ms frames", 0.0025, 0.95 / 60},
        {"frames slower than the display", 0.03, 0.03},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sdl::FramePacer pacer(60);
        double now = 0, waited = 0;
        for (int i = 0; i <= 100; ++i) {
            const double wait = pacer.WaitAfter(now);
            EXPECT_GE(wait, 0);
            waited += wait;
            now += wait + c.present;
        }
        // Takes off the last present, which leaves the 100 whole frames between the first call and
        // the last. Dividing gives the average length of one.
        EXPECT_NEAR((now - c.present) / 100, c.expected, 1e-6);
        if (c.present >= c.expected) {
            EXPECT_EQ(waited, 0);
        }
    }

    // After a stall the frames do not hurry to make up for it.
    sdl::FramePacer pacer(60);
    double now = 0;
    pacer.WaitAfter(now);
    // Three seconds late, the next frame is due at once. The one after it is timed from the late
    // frame and not from the missed schedule, so it waits out the rest of a full gap.
    now += 3;
    EXPECT_EQ(pacer.WaitAfter(now), 0);
    now += 0.002;
    EXPECT_NEAR(pacer.WaitAfter(now), pacer.gap() - 0.002, 1e-9);
    // A display that gives no rate is taken as 60 Hz.
    EXPECT_DOUBLE_EQ(sdl::FramePacer(0).gap(), 0.95 / 60);
}

TEST(Text, Utf8DecodesChineseAndSurvivesBrokenBytes) {
    // Split into two literals because a hex escape takes in every hex digit that follows, and b is
    // one.
    std::string s =
        "A是\xff"
        "b";
    size_t i = 0;
    EXPECT_EQ(sdl::NextCodepoint(s, i), 'A');
    // The three bytes E6 98 AF carry the bits 6, 18 and 2F (hex), which join to 662F. The byte FF
    // can start no character, so it gives the replacement character FFFD and is stepped over
    // alone.
    EXPECT_EQ(sdl::NextCodepoint(s, i), 0x662Fu);
    EXPECT_EQ(sdl::NextCodepoint(s, i), 0xFFFDu);
    EXPECT_EQ(sdl::NextCodepoint(s, i), 'b');
    EXPECT_EQ(i, s.size());
    std::string cut = "\xe6\x98";  // a character cut short
    i = 0;
    EXPECT_EQ(sdl::NextCodepoint(cut, i), 0xFFFDu);
    // Only the first byte is used up, so decoding always moves forward and tries again at the very
    // next byte.
    EXPECT_EQ(i, 1u);
}

TEST(Text, AFontForTheGamesChineseIsFoundAndDrawsTheRewardDialog) {
    std::string error;
    // Looks for a font on the machine running the test, which needs one that covers Chinese.
    sdl::FontFile file = sdl::FindGameFont(error);
    ASSERT_FALSE(file.path.empty()) << error;
    sdl::Font font;
    ASSERT_TRUE(font.Load(file, error)) << error;
    const std::string dialog = "是否观看广告\n获取15000金币";
    // No step in the loop header: NextCodepoint moves i past the bytes it reads.
    for (size_t i = 0; i < dialog.size();) {
        uint32_t cp = sdl::NextCodepoint(dialog, i);
        if (cp == '\n') continue;
        const sdl::Glyph& g = font.Get(cp);
        EXPECT_TRUE(g.present) << "no glyph for U+" << std::hex << cp;
        EXPECT_GT(g.aw, 0);
        EXPECT_GT(g.advance, 0);
    }
    int y0, y1;
    // Drawing new glyphs marks rows as changed. Taking them clears the mark, so a second call with
    // nothing drawn in between has none to give.
    EXPECT_TRUE(font.TakeDirtyRows(y0, y1));
    EXPECT_FALSE(font.TakeDirtyRows(y0, y1));
}

}  // namespace
}  // namespace testing_support
