#include "scene/Runner.h"

#include "engine/animation/Animation.h"
#include "engine/audio/Audio.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/render/RenderData.h"
#include "engine/render/Resources.h"
#include "game/audio/SoundManager.h"
#include "game/audio/_SoundManager.h"
#include "game/core/GamePlayManager.h"
#include "game/powerups/PlayerPowerManager.h"
#include "game/powerups/UpperCoinsScript.h"
#include "game/progression/_DailyChallengeManager.h"
#include "game/runner/CameraFollowScript.h"
#include "game/runner/PlayerAnimationController.h"
#include "game/runner/PlayerCollisionDetector.h"
#include "game/runner/PlayerScript.h"
#include "game/runner/Player_Chaser.h"
#include "game/runner/SetShaderOffsets.h"
#include "game/runner/SwipeController.h"
#include "game/ui/GamePlayGUI.h"
#include "scene/SoundClips.h"
#include "scene/Track.h"
#include "scene/art/Art.h"

namespace scene {
namespace {

using eng::GameObject;
using eng::Vec3;

// A model's root: a renderer that draws nothing (the parts that DressModel
// adds carry the meshes) but holds the material the game recolours.
void Look(GameObject& o, const char* material, eng::Color color) {
    auto* r = o.AddComponent<eng::MeshRenderer>();
    r->sharedMaterial = std::make_shared<eng::Material>();
    r->sharedMaterial->name = material;
    r->sharedMaterial->color = color;
    o.AddComponent<SetShaderOffsets>();
}

eng::Animation& RunnerClips(GameObject& model) {
    auto* a = model.AddComponent<eng::Animation>();
    a->clips = {{"Run_d2", kRunClip, true},
                {"Jump_d1", kJumpClip, false},
                {"Roll", kRollClip, false},
                {"Flying_d1", kFlyClip, true},
                {"DeathOne_d1", kDeathClip, false}};
    a->playAutomatically = "Run_d2";
    return *a;
}

GameObject& Child(eng::World& w, const char* name, GameObject& parent, Vec3 local = {}) {
    GameObject& o = w.CreateObject(name, &parent);
    o.transform().SetLocalPosition(local);
    return o;
}

}  // namespace

void BuildRunner(eng::World& w, GameObject& canvas) {
    // The runner: inactive until a run starts.
    GameObject& player = w.CreateObject("Player");
    player.tag = "Player";
    player.SetActive(false);
    auto* cc = player.AddComponent<eng::CharacterController>();
    cc->radius = 1.2f;
    cc->height = 4.0f;
    cc->center = {0, 2.0f, 0};
    auto* runner = player.AddComponent<PlayerScript>();
    runner->controller = cc;
    auto* detector = player.AddComponent<PlayerCollisionDetector>();
    player.AddComponent<PlayerAnimationController>();

    // The magnet's reach: every lane from any lane (the far one is 16 away),
    // and far enough ahead that a coin flying at 50 still meets a runner at
    // the top speed of 52 from the far lane (it needs about 27).
    GameObject& magnet = Child(w, "CoinCollector", player, {0, 2.0f, 0});
    magnet.tag = "CoinCollector";
    magnet.layer = kCollectorLayer;
    auto* reach = magnet.AddComponent<eng::BoxCollider>();
    reach->center = {0, 0, 14.0f};
    reach->size = {36.0f, 12.0f, 36.0f};
    reach->isTrigger = true;

    // Coins left behind go back to the pool once the camera, 26 behind the
    // runner, has passed them: ground rows and the trail in the air alike.
    GameObject& magnetOff = Child(w, "MagnetOff", player, {0, 0, -40.0f});
    magnetOff.tag = "MagnetOff";
    magnetOff.layer = kCollectorLayer;
    auto* off = magnetOff.AddComponent<eng::BoxCollider>();
    off->center = {0, 16.0f, 0};
    off->size = {60.0f, 48.0f, 6.0f};
    off->isTrigger = true;

    GameObject& girl = Child(w, "GirlModel", player);
    Look(girl, "runner_girl", {1, 1, 1, 1});
    art::DressModel(w, girl, art::ModelKind::girl);
    RunnerClips(girl);
    GameObject& girl2 = Child(w, "GirlModel2", player);
    Look(girl2, "runner_girl2", {1, 1, 1, 1});
    art::DressModel(w, girl2, art::ModelKind::girl2);
    RunnerClips(girl2);
    girl2.SetActive(false);
    GameObject& fly = Child(w, "JetpackGirl", player);
    Look(fly, "flight_girl", {1, 1, 1, 1});
    art::DressModel(w, fly, art::ModelKind::flight);
    RunnerClips(fly);
    fly.SetActive(false);
    GameObject& fly2 = Child(w, "JetpackGirl2", player);
    Look(fly2, "flight_girl2", {1, 1, 1, 1});
    art::DressModel(w, fly2, art::ModelKind::flight2);
    RunnerClips(fly2);
    fly2.SetActive(false);
    runner->players = {girl, girl2};
    runner->jetPackPlane = {fly, fly2};
    runner->CurrentFlyingPlayerActive = fly.GetComponent<eng::MeshRenderer>()->sharedMaterial;
    runner->Colors = {art::Picture(art::PictureId::outfit0), art::Picture(art::PictureId::outfit1),
                      art::Picture(art::PictureId::outfit2)};

    GameObject& sparkle = Child(w, "CoinPfx", player, {0, 2.5f, 0});
    detector->coinPfx = sparkle.AddComponent<eng::ParticleEmitter>();
    GameObject& save = Child(w, "PlayerSaveParticle", player, {0, 2.0f, 0});
    auto* glow = save.AddComponent<eng::ParticleEffect>();
    glow->duration = 1.2f;
    glow->color = {0.6f, 0.9f, 1.0f, 1.0f};
    save.SetActive(false);

    // The chaser keeps a little behind the runner.
    GameObject& chaser = Child(w, "Chaser", player, {0, 0, -9});
    Look(chaser, "chaser", {1, 1, 1, 1});
    art::DressModel(w, chaser, art::ModelKind::chaser);
    auto* chaserAnim = chaser.AddComponent<eng::Animation>();
    chaserAnim->clips = {{"Run_d2", kRunClip, true},
                         {"Jump_d1", kJumpClip, false},
                         {"Roll", kRollClip, false},
                         {"Pick", 0.8f, false}};
    chaserAnim->playAutomatically = "Run_d2";
    chaser.AddComponent<Player_Chaser>()->target = player;

    // The camera trails the runner from behind and above, high and tilted
    // enough that the track ahead fills the picture up to well above her
    // head: what comes shows over her, not behind her.
    GameObject& camObj = w.CreateObject("Main Camera");
    camObj.tag = "MainCamera";
    camObj.transform().SetLocalPosition({0, 14.0f, -26.0f});
    camObj.transform().SetLocalRotation(eng::Quat::Euler(19, 0, 0));
    auto* cam = camObj.AddComponent<eng::Camera>();
    cam->farClipPlane = 220;
    cam->fieldOfView = 60;
    // A landscape window would see 92 degrees across at 60 up and down, the
    // runner lost in a panorama: past 75 across the view narrows instead.
    cam->maxHorizontalFov = 75;
    camObj.AddComponent<CameraFollowScript>()->target = player;
    // Touch swipes on phones; the pointer form serves a mouse on the desktop.
    camObj.AddComponent<SwipeController>()->SetEnabled(false);
    camObj.AddComponent<SwipeControl>();

    eng::RenderSettings::fog = true;
    eng::RenderSettings::fogStartDistance = 140.6f;
    eng::RenderSettings::fogEndDistance = 205.6f;

    GameObject& lifecycle = w.CreateObject("GamePlayManager");
    auto* gpm = lifecycle.AddComponent<GamePlayManager>();
    gpm->mainCanvas = canvas;
    gpm->mainCamera = camObj;
    gpm->player = player;
    gpm->playerSaveParticle = save;
    // The riders shown during a unicorn ride; hidden until one starts.
    for (art::ModelKind kind : {art::ModelKind::unicorn, art::ModelKind::unicorn2}) {
        GameObject& rider = Child(w, std::string(art::Name(kind)).c_str(), player);
        auto* ride = rider.AddComponent<eng::Animation>();
        ride->clips = {{"Flying_d1", kFlyClip, true}};
        ride->playAutomatically = "Flying_d1";
        art::DressModel(w, rider, kind);
        rider.SetActive(false);
        gpm->unicornGirls.push_back(rider);
    }

    w.CreateObject("PlayerPowerManager").AddComponent<PlayerPowerManager>();
    w.CreateObject("UpperCoins").AddComponent<UpperCoinsScript>();
    w.CreateObject("GamePlayGUI").AddComponent<GamePlayGUI>();
    w.CreateObject("DailyChallengeManager").AddComponent<_DailyChallengeManager>();

    GameObject& soundObj = w.CreateObject("SoundManager");
    auto* sm = soundObj.AddComponent<SoundManager>();
    auto source = [&](const char* name, bool loop) {
        auto* s = Child(w, name, soundObj).AddComponent<eng::AudioSource>();
        s->loop = loop;
        return eng::Ref<eng::AudioSource>(s);
    };
    sm->BGM = source("BGM", true);
    sm->BGM->bus = eng::AudioBus::Music;
    sm->oneshot = source("oneshot", false);
    sm->otherLoop = source("otherLoop", true);
    sm->bgm = SoundClip(art::SoundId::bgm);
    sm->_buttonClickSound = SoundClip(art::SoundId::click);
    sm->_coinsPickUp = SoundClip(art::SoundId::coin);
    sm->_jumpSound = SoundClip(art::SoundId::jump);
    sm->_highScoreSound = SoundClip(art::SoundId::highscore);
    sm->_Slide = SoundClip(art::SoundId::slide);
    sm->unicornPowerUpSound = SoundClip(art::SoundId::flight);
    sm->alphabetSound = SoundClip(art::SoundId::letter);
    sm->_hitCar = SoundClip(art::SoundId::hit);
    sm->_deathSound = SoundClip(art::SoundId::death);

    // The self-contained set of named effects for scene controls. It carries
    // no music of its own: the sound manager above plays the game's.
    GameObject& effectsObj = w.CreateObject("_SoundManager");
    auto* fx = effectsObj.AddComponent<_SoundManager>();
    auto fxSource = [&](const char* name) {
        return eng::Ref<eng::AudioSource>(
            Child(w, name, effectsObj).AddComponent<eng::AudioSource>());
    };
    fx->_audioSource = fxSource("Effects");
    fx->BG_Source = fxSource("Background");
    fx->BG_Source->bus = eng::AudioBus::Music;
    fx->TickAudioSource = fxSource("Ticks");
    fx->_buttonClickSound = fx->tickSound = SoundClip(art::SoundId::click);
    fx->_coinsPickIp = fx->_objectPickUp = SoundClip(art::SoundId::coin);
    fx->_jumpSound = SoundClip(art::SoundId::jump);
    fx->_SlideSound = SoundClip(art::SoundId::slide);
    fx->_flying = SoundClip(art::SoundId::flight);
    fx->_hitCar = SoundClip(art::SoundId::hit);
    fx->_deathSound = SoundClip(art::SoundId::death);
}

}  // namespace scene
