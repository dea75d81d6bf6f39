/*
 * Keeps two name-sorted tables, one for pictures and one for meshes, each pairing a factory with
 * the object it made. Registering stores just the factory; the first load runs it and later loads
 * hand out the same shared object. Both kinds of registration advance one counter, so a caller can
 * compare values to notice new entries.
 */
#include "engine/render/Resources.h"

#include <map>

#include "engine/core/Log.h"

namespace eng {
namespace {
struct Entry {
    Resources::TextureFactory make;
    std::shared_ptr<Texture> made;
};
std::map<std::string, Entry, std::less<>>& Table() {
    // Built on the first call, so registering from another file's static initialiser finds a ready
    // table.
    static std::map<std::string, Entry, std::less<>> table;
    return table;
}
struct MeshEntry {
    Resources::MeshFactory make;
    std::shared_ptr<Mesh> made;
};
std::map<std::string, MeshEntry, std::less<>>& MeshTable() {
    static std::map<std::string, MeshEntry, std::less<>> table;
    return table;
}
uint64_t registered = 0;
}  // namespace

void Resources::ForEachMesh(const std::function<void(std::string_view)>& fn) {
    for (const auto& [name, entry] : MeshTable()) fn(name);
}

void Resources::ForEachTexture(const std::function<void(std::string_view)>& fn) {
    for (const auto& [name, entry] : Table()) fn(name);
}

uint64_t Resources::registrations() {
    return registered;
}

void Resources::RegisterTexture(std::string name, TextureFactory make) {
    // A name used again replaces the whole entry: the next load runs the new factory, while
    // holders of the old picture keep it alive.
    Table()[std::move(name)] = Entry{std::move(make), nullptr};
    ++registered;
}

std::shared_ptr<Texture> Resources::LoadTexture(std::string_view name) {
    auto it = Table().find(name);
    if (it == Table().end()) {
        Log::Error("no picture resource '" + std::string(name) + "'");
        return nullptr;
    }
    // A factory that returns null leaves nothing stored, so the next load runs it again.
    if (!it->second.made && it->second.make) it->second.made = it->second.make();
    return it->second.made;
}

void Resources::RegisterMesh(std::string name, MeshFactory make) {
    MeshTable()[std::move(name)] = MeshEntry{std::move(make), nullptr};
    ++registered;
}

std::shared_ptr<Mesh> Resources::LoadMesh(std::string_view name) {
    auto it = MeshTable().find(name);
    if (it == MeshTable().end()) {
        Log::Error("no mesh resource '" + std::string(name) + "'");
        return nullptr;
    }
    if (!it->second.made && it->second.make) it->second.made = it->second.make();
    return it->second.made;
}

bool Resources::HasMesh(std::string_view name) {
    return MeshTable().find(name) != MeshTable().end();
}

bool Resources::HasTexture(std::string_view name) {
    return Table().find(name) != Table().end();
}

bool Resources::Resolves(const Mesh& mesh) {
    // Vertices are checked first, so a mesh with its own geometry needs no registered name.
    return !mesh.vertices.empty() || HasMesh(mesh.name);
}

}  // namespace eng
