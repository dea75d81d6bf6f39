#include "scene/SoundClips.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>

#include "engine/core/Log.h"

namespace scene {
namespace {

constexpr int kRate = 22050;
constexpr float kTau = 6.28318530718f;

struct Builder {
    std::vector<float> s;
    explicit Builder(float seconds) : s(static_cast<size_t>(seconds * kRate), 0.0f) {}
    // Adds a tone from `t0` for `len` seconds with a sliding frequency and a
    // short attack and exponential decay. A steady tone turns a phasor and
    // the decay is a running product, so a sample costs a few multiplies.
    void Tone(float t0, float len, float f0, float f1, float gain, float decay,
              bool square = false) {
        size_t a = static_cast<size_t>(t0 * kRate), n = static_cast<size_t>(len * kRate);
        const double fall = std::exp(-static_cast<double>(decay) / kRate);
        const size_t attack = static_cast<size_t>(0.005f * kRate);
        double env = 1, re = 1, im = 0, phase = 0;
        const double w = kTau * static_cast<double>(f0) / kRate;
        const double cw = std::cos(w), sw = std::sin(w);
        for (size_t i = 0; i < n && a + i < s.size(); ++i) {
            float v;
            if (f0 == f1) {
                // The tone's sine after i + 1 steps of its phase.
                const double r = re * cw - im * sw;
                im = re * sw + im * cw;
                re = r;
                v = static_cast<float>(im);
            } else {
                float f = f0 + (f1 - f0) * (static_cast<float>(i) / static_cast<float>(n));
                phase += f / kRate;
                v = std::sin(kTau * static_cast<float>(phase));
            }
            if (square) v = v >= 0 ? 0.6f : -0.6f;
            const float rise = i < attack ? static_cast<float>(i) / static_cast<float>(attack) : 1;
            s[a + i] += v * gain * rise * static_cast<float>(env);
            env *= fall;
        }
    }
    // Filtered noise: a simple one-pole low-pass over a seeded generator.
    void Noise(float t0, float len, float gain, float smooth, float decay) {
        size_t a = static_cast<size_t>(t0 * kRate), n = static_cast<size_t>(len * kRate);
        const double fall = std::exp(-static_cast<double>(decay) / kRate);
        const size_t attack = static_cast<size_t>(0.01f * kRate);
        uint32_t x = 0x12345678u;
        float y = 0;
        double env = 1;
        for (size_t i = 0; i < n && a + i < s.size(); ++i) {
            x ^= x << 13, x ^= x >> 17, x ^= x << 5;
            float white = static_cast<float>(x) / 2147483648.0f - 1.0f;
            y += (white - y) * smooth;
            const float rise = i < attack ? static_cast<float>(i) / static_cast<float>(attack) : 1;
            s[a + i] += y * gain * rise * static_cast<float>(env);
            env *= fall;
        }
    }
    std::shared_ptr<eng::AudioClip> Make(const char* name) {
        // Soft limit: a rational form of tanh, exact to a few parts in a
        // thousand over the levels these sounds reach, flat beyond 3.
        for (float& v : s) {
            const float x = std::clamp(v, -3.0f, 3.0f), x2 = x * x;
            v = x * (27 + x2) / (27 + 9 * x2);
        }
        auto c = std::make_shared<eng::AudioClip>();
        c->name = name;
        c->sampleRate = kRate;
        c->samples = std::move(s);
        return c;
    }
};

float Note(int semitonesFromA4) {
    return 440.0f * std::pow(2.0f, static_cast<float>(semitonesFromA4) / 12.0f);
}

std::shared_ptr<eng::AudioClip> Music() {
    // Eight bars at 120 beats a minute, made to loop seamlessly.
    const float beat = 0.5f;
    Builder b(16 * 2 * beat);
    const int bass[] = {-21, -21, -14, -14, -17, -17, -19, -19};  // A1 A1 E2 E2 C2 C2 D2 D2 roots
    const int melody[] = {0, 3, 7, 10, 7,  3, 5, 7, 12, 10, 7, 5, 3, 5, 7, 3,
                          0, 3, 7, 12, 10, 7, 8, 7, 5,  3,  5, 7, 3, 2, 0, -2};
    for (int bar = 0; bar < 8; ++bar)
        for (int k = 0; k < 4; ++k) {
            float t = (bar * 4 + k) * beat;
            b.Tone(t, beat * 0.9f, Note(bass[bar]), Note(bass[bar]), 0.22f, 3.0f, true);
            b.Noise(t, 0.05f, k % 2 ? 0.18f : 0.1f, 0.9f, 60.0f);  // hats
        }
    for (int i = 0; i < 32; ++i)
        b.Tone(i * beat, beat * 0.8f, Note(melody[i]), Note(melody[i]), 0.16f, 2.5f);
    return b.Make("bgm");
}

std::shared_ptr<eng::AudioClip> Make(art::SoundId id) {
    using art::SoundId;
    if (id == SoundId::bgm) return Music();
    if (id == SoundId::click) {
        Builder b(0.06f);
        b.Tone(0, 0.06f, 1400, 900, 0.5f, 60, true);
        return b.Make("click");
    }
    if (id == SoundId::coin) {
        Builder b(0.22f);
        b.Tone(0, 0.07f, 988, 988, 0.45f, 20);
        b.Tone(0.06f, 0.16f, 1319, 1319, 0.45f, 14);
        return b.Make("coin");
    }
    if (id == SoundId::jump) {
        Builder b(0.18f);
        b.Tone(0, 0.18f, 320, 760, 0.4f, 12, true);
        return b.Make("jump");
    }
    if (id == SoundId::slide) {
        Builder b(0.3f);
        b.Noise(0, 0.3f, 0.8f, 0.25f, 9);
        b.Tone(0, 0.3f, 600, 200, 0.2f, 8);
        return b.Make("slide");
    }
    if (id == SoundId::highscore) {
        Builder b(0.9f);
        const int notes[] = {3, 7, 10, 15};
        for (int i = 0; i < 4; ++i)
            b.Tone(i * 0.12f, 0.5f, Note(notes[i]), Note(notes[i]), 0.35f, 5, i == 3);
        return b.Make("highscore");
    }
    if (id == SoundId::letter) {
        Builder b(0.6f);
        b.Tone(0, 0.6f, 1568, 1568, 0.35f, 6);
        b.Tone(0, 0.6f, 3136, 3136, 0.12f, 9);
        b.Tone(0.08f, 0.5f, 2093, 2093, 0.25f, 6);
        return b.Make("letter");
    }
    if (id == SoundId::flight) {
        Builder b(1.0f);
        b.Noise(0, 1.0f, 0.5f, 0.08f, 0);
        b.Tone(0, 1.0f, 110, 110, 0.18f, 0);
        return b.Make("flight");
    }
    if (id == SoundId::hit) {
        // A heavy thud with a crunch on top.
        Builder b(0.45f);
        b.Noise(0, 0.45f, 1.6f, 0.06f, 9);
        b.Tone(0, 0.35f, 140, 38, 0.9f, 9);
        b.Noise(0, 0.12f, 0.5f, 0.6f, 30);
        return b.Make("hit");
    }
    if (id == SoundId::death) {
        // A falling wail, a moment after the hit.
        Builder b(0.9f);
        b.Tone(0.15f, 0.7f, 620, 140, 0.32f, 3, true);
        b.Tone(0.15f, 0.7f, 310, 70, 0.2f, 3);
        return b.Make("death");
    }
    return nullptr;
}

}  // namespace

std::shared_ptr<eng::AudioClip> SoundClip(art::SoundId id) {
    static std::array<std::shared_ptr<eng::AudioClip>, art::kSoundCount> made;
    auto& clip = made[static_cast<size_t>(id)];
    if (!clip) {
        // Synthesised when first heard rather than while the scene is built.
        clip = std::make_shared<eng::AudioClip>();
        clip->name = std::string(art::Name(id));
        clip->sampleRate = kRate;
        clip->synthesize = [id](eng::AudioClip& c) {
            if (std::shared_ptr<eng::AudioClip> m = Make(id))
                c.samples = std::move(m->samples);
            else
                eng::Log::Error("no sound '" + std::string(art::Name(id)) + "'");
        };
    }
    return clip;
}

}  // namespace scene
