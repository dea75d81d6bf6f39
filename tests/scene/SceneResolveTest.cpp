#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/ProcessStatic.h"
#include "engine/core/World.h"
#include "engine/render/RenderData.h"
#include "engine/render/Resources.h"
#include "engine/ui/Widgets.h"
#include "scene/GameScene.h"
#include "scene/SoundClips.h"
#include "scene/art/Art.h"
#include "scene/art/ArtIds.h"
#include "tests/support/TestWorld.h"

namespace {

size_t Errors(const testing_support::LogCapture& log) {
    size_t n = 0;
    for (const std::string& l : log.lines) n += l.rfind("error: ", 0) == 0;
    return n;
}

std::string PathOf(const eng::GameObject& o) {
    std::string path = o.name;
    for (const eng::Transform* t = o.transform().parent(); t; t = t->parent())
        path = t->gameObject().name + "/" + path;
    return path;
}

// The whole scene and every template, built as a launch builds them: every
// name in it must find what it names. Each finding is one line, so a failure
// lists them all.
TEST(SceneResolve, EveryMeshPictureSoundBindingAndCallResolves) {
    eng::ProcessStatics::ResetAll();
    testing_support::LogCapture log;
    testing_support::TestWorld tw;
    scene::art::RegisterArt();
    scene::RegisterScenes(*tw.world);
    tw.world->LoadSceneNow(scene::kGameSceneIndex);
    tw.Frames(2);

    std::vector<std::string> findings;
    // Missing pictures, sounds and meshes say so when they are looked up.
    for (const std::string& line : log.lines)
        if (line.rfind("error: ", 0) == 0) findings.push_back(line);

    std::set<const eng::TypeInfo*> types;
    tw.world->ForEachObject(
        [&](eng::GameObject& o) {
            for (auto& c : o.components()) {
                for (const eng::TypeInfo* t = &c->GetType(); t; t = t->base) types.insert(t);
                if (auto* r = dynamic_cast<eng::MeshRenderer*>(c.get()); r && r->mesh)
                    if (!eng::Resources::Resolves(*r->mesh))
                        findings.push_back(PathOf(o) + ": no mesh '" + r->mesh->name + "'");
                if (auto* b = dynamic_cast<eng::Button*>(c.get()))
                    for (const auto& binding : b->onClick)
                        if (!binding.Resolve())
                            findings.push_back(PathOf(o) + ": button binding " + binding.Handler() +
                                               " does not resolve");
            }
        },
        true);

    // Every operation that the game's code names by member pointer is
    // registered by its class.
    for (const eng::MethodKey& key : eng::UsedMethods()) {
        if (!types.count(&key.type())) continue;  // a type the scene does not use
        if (!eng::TypeInfo::Owner(key.invoke))
            findings.push_back("operation " + std::string(key.member) + " is not registered");
    }

    std::string all;
    for (const std::string& f : findings) all += "\n  " + f;
    EXPECT_TRUE(findings.empty()) << findings.size() << " unresolved:" << all;
}

// Each id the art declares is made by the art.
TEST(SceneResolve, EveryDeclaredArtIdHasArt) {
    testing_support::LogCapture log;
    scene::art::RegisterArt();
    using namespace scene::art;
    for (size_t i = 0; i < kMeshCount; ++i) {
        auto id = static_cast<MeshId>(i);
        SCOPED_TRACE(std::string(Name(id)));
        ASSERT_TRUE(eng::Resources::HasMesh(Name(id)));
        auto mesh = eng::Resources::LoadMesh(Name(id));
        ASSERT_NE(mesh, nullptr);
        EXPECT_FALSE(mesh->vertices.empty());
    }
    for (size_t i = 0; i < kPictureCount; ++i) {
        auto id = static_cast<PictureId>(i);
        SCOPED_TRACE(std::string(Name(id)));
        EXPECT_NE(Picture(id), nullptr);
    }
    for (size_t i = 0; i < kSoundCount; ++i) {
        auto id = static_cast<SoundId>(i);
        SCOPED_TRACE(std::string(Name(id)));
        EXPECT_NE(scene::SoundClip(id), nullptr);
    }
    EXPECT_EQ(Errors(log), 0u);
}

// A renderer whose mesh names no art says so once, when it wakes.
TEST(SceneResolve, AMeshWithoutArtIsAnErrorLine) {
    eng::ProcessStatics::ResetAll();
    testing_support::LogCapture log;
    testing_support::TestWorld tw;
    auto missing = std::make_shared<eng::Mesh>();
    missing->name = "smallBarigade";
    {
        eng::World::BuildScope scope(*tw.world);
        for (const char* name : {"first", "second"})
            tw.world->CreateObject(name).AddComponent<eng::MeshRenderer>()->mesh = missing;
    }
    EXPECT_EQ(log.Count("error: no mesh resource 'smallBarigade' for 'first'"), 1u);
    EXPECT_EQ(Errors(log), 1u);
}

}  // namespace
