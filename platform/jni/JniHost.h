#pragma once
// The host over JNI: calls go to public void methods of the host's activity
// object by name, the platform name is a public static String field of its
// class. Calls are made on the game thread, which the JVM attached.
#include <jni.h>

#include <map>
#include <string>

#include "engine/core/HostBridge.h"

namespace jni {

// The calling thread's string as UTF-8, through its UTF-16 form; "" for null.
// A pending exception is cleared and reported in `failed`.
std::string ToUtf8(JNIEnv* env, jstring s, bool* failed = nullptr);
// A new local string from UTF-8; null (no exception pending) when the JVM
// could not make it.
jstring ToJava(JNIEnv* env, std::string_view s);

class JniHost final : public eng::HostBridge {
  public:
    JniHost(JNIEnv* env, jobject activity);
    ~JniHost() override;  // on a thread the JVM knows
    JniHost(const JniHost&) = delete;
    JniHost& operator=(const JniHost&) = delete;

    // A missing method or a host method that throws is one error line; the
    // exception is cleared and the game goes on.
    bool Call(std::string_view method, const std::vector<std::string>& args) override;
    std::optional<std::string> GetStaticString(std::string_view field) override;
    // The activity serves the game's requests; a start without one has no host.
    bool present() const override { return activity_ != nullptr; }

  private:
    JNIEnv* Env() const;
    jmethodID Method(JNIEnv* env, const std::string& name, bool withArg);
    bool IsPublic(JNIEnv* env, jmethodID id);
    // Clears a pending exception and reports it under `what`; false if none.
    bool Report(JNIEnv* env, const std::string& what);

    JavaVM* vm_ = nullptr;
    jobject activity_ = nullptr;  // global references
    jclass class_ = nullptr;
    jmethodID toString_ = nullptr;      // Object.toString
    jmethodID getModifiers_ = nullptr;  // Method.getModifiers
    // Looked up once per name and form; null for a method the host lacks.
    std::map<std::pair<std::string, bool>, jmethodID, std::less<>> methods_;
};

}  // namespace jni
