#pragma once
// Named pictures and meshes made in code, loaded by name like shipped resources.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/render/RenderData.h"

namespace eng {

struct Resources {
    using TextureFactory = std::function<std::shared_ptr<Texture>()>;
    // The scene registers how each named picture is made.
    static void RegisterTexture(std::string name, TextureFactory make);
    // The picture of that name (made once, then shared); nothing, with an
    // error line, when no such picture exists.
    static std::shared_ptr<Texture> LoadTexture(std::string_view name);

    using MeshFactory = std::function<std::shared_ptr<Mesh>()>;
    // The art registers how each named mesh is made; a renderer fills a
    // placeholder mesh (a name without vertices) from it.
    static void RegisterMesh(std::string name, MeshFactory make);
    // The mesh of that name (made once, then shared); nothing, with an error
    // line, when no such mesh is registered.
    static std::shared_ptr<Mesh> LoadMesh(std::string_view name);
    static bool HasMesh(std::string_view name);
    // Every registered name, in name order: a renderer builds them all at load.
    static void ForEachMesh(const std::function<void(std::string_view)>& fn);
    static void ForEachTexture(const std::function<void(std::string_view)>& fn);
    // Changes whenever a mesh or picture is registered.
    static uint64_t registrations();
    static bool HasTexture(std::string_view name);
    // A mesh draws something: its own vertices, or the art registered under its name.
    static bool Resolves(const Mesh& mesh);
};

}  // namespace eng
