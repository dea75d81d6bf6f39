// liblanes_jni: the whole game behind JNI, for a phone's host application and
// for tests on a JVM. Its Java face is lanes.host.Native.
#include <jni.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "app/SimDriver.h"
#include "engine/core/Log.h"
#include "platform/jni/JniHost.h"

namespace {

constexpr jint kVersion = JNI_VERSION_1_6;

struct Game {
    std::shared_ptr<jni::JniHost> host;
    std::ostringstream out;  // what script lines print
    std::unique_ptr<SimDriver> driver;
    bool quitTold = false;  // the host was asked to finish once
};

// The game thread's calls (start, frame, script, stop) take turns.
std::mutex g_gameMutex;
std::unique_ptr<Game> g_game;
// At most this many host messages wait for the next frame.
constexpr std::size_t kInboxBound = 4096;
// The inbox that messages from any thread go to; none while no game runs.
std::mutex g_inboxMutex;
eng::HostInbox* g_inbox = nullptr;
// Focus lost (false) or regained (true), from any thread, in order; the game
// hears of them at its next frame.
std::mutex g_focusMutex;
std::vector<bool> g_focusChanges;
// Set on the thread that is inside a frame or a script: a host method that
// the game is calling must not start, step or stop the game under it.
thread_local bool t_inGame = false;

void StderrSink(eng::LogLevel level, std::string_view line) {
    std::fprintf(stderr, "lanes: %s%.*s\n", level == eng::LogLevel::Error ? "error: " : "",
                 static_cast<int>(line.size()), line.data());
}

bool Reentered(const char* what) {
    if (!t_inGame) return false;
    eng::Log::Error(std::string("Native.") + what + " called from inside a host call; ignored");
    return true;
}

class InGame {
  public:
    InGame() { t_inGame = true; }
    ~InGame() { t_inGame = false; }
    InGame(const InGame&) = delete;
    InGame& operator=(const InGame&) = delete;
};

void ThrowIllegalState(JNIEnv* env, const std::string& message) {
    jclass c = env->FindClass("java/lang/IllegalStateException");
    if (env->ExceptionCheck() || !c) return;  // that threw already
    jmethodID init = env->GetMethodID(c, "<init>", "(Ljava/lang/String;)V");
    if (env->ExceptionCheck() || !init) return;
    jstring text = jni::ToJava(env, message);  // the message may hold any text, a path say
    if (!text) return;
    auto thrown = static_cast<jthrowable>(env->NewObject(c, init, text));
    if (env->ExceptionCheck() || !thrown) return;
    env->Throw(thrown);
}

// Stops the running game; the caller holds g_gameMutex.
void StopLocked() {
    {
        std::lock_guard lock(g_inboxMutex);
        g_inbox = nullptr;
    }
    {
        std::lock_guard lock(g_focusMutex);
        g_focusChanges.clear();  // nothing is carried over to another game
    }
    // The game goes before its host and store.
    g_game.reset();
}

void JNICALL Start(JNIEnv* env, jclass, jobject activity, jstring dataDir, jlong seed) {
    if (Reentered("start")) return;
    std::lock_guard lock(g_gameMutex);
    StopLocked();
    if (!activity || !dataDir) {
        ThrowIllegalState(env, "start needs the activity and a data folder");
        return;
    }
    bool failed = false;
    std::string dir = jni::ToUtf8(env, dataDir, &failed);
    if (failed || dir.empty()) {
        ThrowIllegalState(env, "start needs a data folder");
        return;
    }
    auto game = std::make_unique<Game>();
    game->host = std::make_shared<jni::JniHost>(env, activity);
    SimOptions o;
    o.data = std::filesystem::path(std::u8string(dir.begin(), dir.end()));
    o.seed = static_cast<uint64_t>(seed);
    o.hostBridge = game->host;
    o.deviceClock = true;
    o.recordSounds = false;  // the phone plays them
    o.recordLimit = 10000;
    game->driver = std::make_unique<SimDriver>(o, game->out);
    std::string error;
    bool started;
    {
        InGame inGame;
        started = game->driver->Start(error);
    }
    // The driver keeps the log for its dumps; the platform's own output is
    // the process's error stream (a phone build would send it to the system log).
    eng::Log::SetSink(StderrSink);
    if (!started) {
        game.reset();
        ThrowIllegalState(env, "the game cannot start: " + error);
        return;
    }
    g_game = std::move(game);
    std::lock_guard inboxLock(g_inboxMutex);
    g_inbox = &g_game->driver->host().inbox();
    // The host's threads may send faster than frames take: what waits is bounded.
    g_inbox->Limit(kInboxBound);
}

void JNICALL Frame(JNIEnv*, jclass, jfloat seconds) {
    if (Reentered("frame")) return;
    std::lock_guard lock(g_gameMutex);
    if (!g_game) {
        eng::Log::Error("Native.frame before Native.start; ignored");
        return;
    }
    if (!std::isfinite(seconds) || seconds < 0) {
        eng::Log::Error("Native.frame takes a finite, non-negative time, not " +
                        std::to_string(seconds) + "; stepped 0 s");
        seconds = 0;
    }
    std::vector<bool> focus;
    {
        std::lock_guard focusLock(g_focusMutex);
        focus.swap(g_focusChanges);
    }
    InGame inGame;
    // As the scenario driver's own focus lines: the world delivers them at
    // the start of this frame.
    for (bool on : focus) g_game->driver->RunLine(on ? "focus in" : "focus out");
    g_game->driver->Frame(seconds);
    // The exit question's yes: a phone host ends its activity.
    if (g_game->driver->quitRequested() && !g_game->quitTold) {
        g_game->quitTold = true;
        g_game->driver->host().Call("finish", {});
    }
}

void JNICALL SendMessage(JNIEnv* env, jclass, jstring object, jstring method, jstring text) {
    bool f1 = false, f2 = false, f3 = false;
    std::string o = jni::ToUtf8(env, object, &f1);
    std::string m = jni::ToUtf8(env, method, &f2);
    std::string t = jni::ToUtf8(env, text, &f3);
    if (f1 || f2 || f3) return;
    std::lock_guard lock(g_inboxMutex);
    // A message after stop has no game to go to.
    if (g_inbox) g_inbox->Post(std::move(o), std::move(m), std::move(t));
}

void JNICALL Focus(JNIEnv*, jclass, jboolean hasFocus) {
    std::lock_guard lock(g_focusMutex);
    g_focusChanges.push_back(hasFocus == JNI_TRUE);
}

jstring JNICALL Script(JNIEnv* env, jclass, jstring lines) {
    if (Reentered("script")) return jni::ToJava(env, "");
    std::string printed;
    {
        std::lock_guard lock(g_gameMutex);
        if (!g_game) {
            printed = "{\"error\":\"no game: call Native.start first\"}\n";
        } else {
            std::istringstream in(jni::ToUtf8(env, lines));
            InGame inGame;
            g_game->driver->RunScript(in);
            printed = g_game->out.str();
            g_game->out.str({});
        }
    }
    return jni::ToJava(env, printed);
}

void JNICALL Stop(JNIEnv*, jclass) {
    if (Reentered("stop")) return;
    std::lock_guard lock(g_gameMutex);
    StopLocked();
}

}  // namespace

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    void* p = nullptr;
    if (vm->GetEnv(&p, kVersion) != JNI_OK) return JNI_ERR;
    auto* env = static_cast<JNIEnv*>(p);
    jclass native = env->FindClass("lanes/host/Native");
    if (env->ExceptionCheck() || !native) {
        env->ExceptionClear();
        std::fprintf(stderr, "lanes: liblanes_jni needs the class lanes.host.Native\n");
        return JNI_ERR;
    }
    static const JNINativeMethod methods[] = {
        {const_cast<char*>("start"), const_cast<char*>("(Ljava/lang/Object;Ljava/lang/String;J)V"),
         reinterpret_cast<void*>(&Start)},
        {const_cast<char*>("frame"), const_cast<char*>("(F)V"), reinterpret_cast<void*>(&Frame)},
        {const_cast<char*>("sendMessage"),
         const_cast<char*>("(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"),
         reinterpret_cast<void*>(&SendMessage)},
        {const_cast<char*>("focus"), const_cast<char*>("(Z)V"), reinterpret_cast<void*>(&Focus)},
        {const_cast<char*>("script"), const_cast<char*>("(Ljava/lang/String;)Ljava/lang/String;"),
         reinterpret_cast<void*>(&Script)},
        {const_cast<char*>("stop"), const_cast<char*>("()V"), reinterpret_cast<void*>(&Stop)},
    };
    if (env->RegisterNatives(native, methods, sizeof methods / sizeof methods[0]) != 0) {
        env->ExceptionClear();
        return JNI_ERR;
    }
    env->DeleteLocalRef(native);
    return kVersion;
}
