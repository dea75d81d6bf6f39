#pragma once
// What the renderer draws. The game only sets this data; a backend reads it.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/MadeOnce.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace eng {

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Color&) const = default;
};

// Pixels made in code (RGBA, 8 bits a channel, rows from the bottom).
struct Texture {
    std::string name;
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    uint64_t version = 0;  // bumped on change so a backend re-uploads
    // A picture made in code may be painted only when first drawn: until
    // then `pixels` is empty and `paint` fills it, once. Readers of the
    // pixels call Paint() first.
    std::function<void(Texture&)> paint;
    void Paint() { MakeOnce(paint, *this); }
};

struct Mesh {
    std::string name;
    std::vector<Vec3> vertices, normals;
    std::vector<Vec2> uvs;
    std::vector<Color> colors;
    std::vector<uint32_t> indices;
};

struct Material {
    std::string name;
    Color color;
    std::shared_ptr<Texture> mainTexture;
    std::map<std::string, Vec4, std::less<>> vectors;
    // The curved world's offset (kBendKey), kept apart as well: a renderer
    // reads it once per material, not by name.
    static constexpr std::string_view kBendKey = "_QOffset";
    bool hasBend = false;
    Vec4 bend;

    void SetVector(std::string_view key, Vec4 v) {
        vectors[std::string(key)] = v;
        if (key == kBendKey) {
            hasBend = true;
            bend = v;
        }
    }
    Vec4 GetVector(std::string_view key) const {
        auto it = vectors.find(key);
        return it == vectors.end() ? Vec4{} : it->second;
    }
};

// Scene-wide look, set by the scene and the game.
struct RenderSettings {
    static inline bool fog = false;
    static inline float fogStartDistance = 0;
    static inline float fogEndDistance = 300;
    static inline Color fogColor{0.75f, 0.85f, 1.0f, 1.0f};
    static inline Color ambientLight{0.45f, 0.45f, 0.5f, 1.0f};
};

class Camera : public Component {
    ENG_COMPONENT(Camera, Component)
  public:
    float fieldOfView = 60;  // vertical, in degrees
    // Widest horizontal view, in degrees (0: no limit). A wide window then
    // narrows the vertical view instead of spreading the scene thin.
    float maxHorizontalFov = 0;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    int cullingMask = -1;  // bit per layer
    Color backgroundColor{0.5f, 0.7f, 1.0f, 1.0f};
    // The first enabled camera on an active object tagged "MainCamera".
    static Camera* main();
    // The vertical view drawn in a window of this aspect (width / height):
    // `fieldOfView`, narrowed where the horizontal one would pass its limit.
    float VerticalFov(float aspect) const;
    // The way through a window pixel (origin bottom left) of a `width` x
    // `height` view, from the camera's position: a unit direction.
    Vec3 ScreenPointToRay(Vec2 pixel, int width, int height) const;
};

class MeshRenderer : public Component {
    ENG_COMPONENT(MeshRenderer, Component)
  public:
    std::shared_ptr<Mesh> mesh;
    std::shared_ptr<Material> sharedMaterial;
    // The backend's bookkeeping for this renderer (where it keeps what it
    // worked out from the transform); nothing the game reads.
    uint32_t backendSlot = ~0u;
    // This renderer's own material: copied from the shared one on first use.
    Material& material();
    // A mesh that names no art is an error line (once per name and process).
    void Awake() override;
    // Drawn while enabled: on the world's list of renderers (SceneList).
    void OnEnable() override;
    void OnDisable() override;

  private:
    bool ownsMaterial_ = false;
};

// A simple emitter with an on/off switch (the coin sparkle).
class ParticleEmitter : public Component {
    ENG_COMPONENT(ParticleEmitter, Component)
  public:
    bool emit = false;
    float rate = 30;  // particles a second while emitting
    float lifetime = 0.5f;
    Color color{1, 0.9f, 0.3f, 1};
    void OnEnable() override;
    void OnDisable() override;
};

// A one-shot effect (the pickup glow): plays for its duration when its object
// becomes active, or when told.
class ParticleEffect : public Component {
    ENG_COMPONENT(ParticleEffect, Component)
  public:
    float duration = 1;
    Color color{1, 1, 1, 1};
    bool playOnEnable = true;
    void Play();
    void Stop();
    bool isPlaying() const { return playing_; }
    float elapsed() const { return elapsed_; }
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

  private:
    bool playing_ = false;
    float elapsed_ = 0;
};

}  // namespace eng
