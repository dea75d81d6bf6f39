/*
 * Lets the game call methods and read static strings on the Java activity by name, turning Java
 * failures into log lines and plain return values. Call fetches the thread's JNIEnv, resolves the
 * method through a cache, converts the argument to a Java string, invokes it and hands any
 * exception to Report. GetStaticString takes a similar path for fields but looks the field up each
 * time. The constructor pins the activity and its class with global references, which the other
 * methods rely on. Pending exceptions are cleared before further JNI work, since most JNI
 * functions may not be called with one pending.
 */
#include "platform/jni/JniHost.h"

#include "engine/core/Log.h"
#include "platform/jni/Utf16.h"

namespace jni {
namespace {

constexpr jint kVersion = JNI_VERSION_1_6;
constexpr jint kPublic = 0x0001;  // java.lang.reflect.Modifier.PUBLIC

// Releases the local references made inside it.
class LocalFrame {
  public:
    LocalFrame(JNIEnv* env, jint capacity) : env_(env) {
        // A failed push leaves an OutOfMemoryError pending and no frame to pop, so the error is
        // cleared and ok_ keeps the destructor from popping the caller's frame.
        ok_ = env->PushLocalFrame(capacity) == 0;
        if (!ok_) env->ExceptionClear();
    }
    ~LocalFrame() {
        if (ok_) env_->PopLocalFrame(nullptr);
    }
    LocalFrame(const LocalFrame&) = delete;
    LocalFrame& operator=(const LocalFrame&) = delete;
    bool ok() const { return ok_; }

  private:
    JNIEnv* env_;
    bool ok_;
};

std::string Signature(const std::string& name, bool withArg) {
    return name + (withArg ? "(String)" : "()");
}

}  // namespace

std::string ToUtf8(JNIEnv* env, jstring s, bool* failed) {
    if (failed) *failed = false;
    if (!s) return {};
    const jsize n = env->GetStringLength(s);
    std::u16string units(static_cast<size_t>(n), u'\0');
    static_assert(sizeof(jchar) == sizeof(char16_t));
    env->GetStringRegion(s, 0, n, reinterpret_cast<jchar*>(units.data()));
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        if (failed) *failed = true;
        return {};
    }
    return Utf16ToUtf8(units);
}

jstring ToJava(JNIEnv* env, std::string_view s) {
    std::u16string units = Utf8ToUtf16(s);
    // The length is passed explicitly, so a NUL inside the text does not cut it short.
    jstring j = env->NewString(reinterpret_cast<const jchar*>(units.data()),
                               static_cast<jsize>(units.size()));
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        return nullptr;
    }
    return j;
}

JniHost::JniHost(JNIEnv* env, jobject activity) {
    env->GetJavaVM(&vm_);
    LocalFrame frame(env, 8);
    activity_ = env->NewGlobalRef(activity);
    // GetObjectClass gives a local reference that ends with the frame. The global one outlives it
    // and keeps the class loaded, which the cached method ids need to stay valid.
    class_ = static_cast<jclass>(env->NewGlobalRef(env->GetObjectClass(activity)));
    // A failed lookup yields null instead of failing construction: without toString_ Report uses a
    // generic text, and without getModifiers_ IsPublic accepts any method.
    auto lookUp = [env](const char* cls, const char* name, const char* sig) -> jmethodID {
        jclass c = env->FindClass(cls);
        jmethodID id = c && !env->ExceptionCheck() ? env->GetMethodID(c, name, sig) : nullptr;
        if (env->ExceptionCheck()) {
            env->ExceptionClear();
            return nullptr;
        }
        return id;
    };
    toString_ = lookUp("java/lang/Object", "toString", "()Ljava/lang/String;");
    getModifiers_ = lookUp("java/lang/reflect/Method", "getModifiers", "()I");
}

JniHost::~JniHost() {
    if (JNIEnv* env = Env()) {
        env->DeleteGlobalRef(activity_);
        env->DeleteGlobalRef(class_);
    }
}

JNIEnv* JniHost::Env() const {
    void* env = nullptr;
    // A JNIEnv belongs to one thread, so it is fetched per call and not stored. GetEnv does not
    // attach the thread; an unattached one gets null here.
    if (!vm_ || vm_->GetEnv(&env, kVersion) != JNI_OK) return nullptr;
    return static_cast<JNIEnv*>(env);
}

bool JniHost::Report(JNIEnv* env, const std::string& what) {
    if (!env->ExceptionCheck()) return false;
    jthrowable thrown = env->ExceptionOccurred();
    // Cleared before toString is called, as no Java method may be called with an exception
    // pending. The local reference in thrown stays valid after the clear.
    env->ExceptionClear();
    std::string text = "an exception";
    if (thrown && toString_) {
        auto s = static_cast<jstring>(env->CallObjectMethod(thrown, toString_));
        if (env->ExceptionCheck()) {
            env->ExceptionClear();
        } else if (s) {
            text = ToUtf8(env, s);
            env->DeleteLocalRef(s);
        }
    }
    if (thrown) env->DeleteLocalRef(thrown);
    eng::Log::Error(what + " threw " + text);
    return true;
}

bool JniHost::IsPublic(JNIEnv* env, jmethodID id) {
    if (!getModifiers_) return true;
    LocalFrame frame(env, 4);
    // GetMethodID finds private and protected methods too, so visibility has to be read through
    // reflection.
    jobject reflected = env->ToReflectedMethod(class_, id, JNI_FALSE);
    if (env->ExceptionCheck() || !reflected) {
        env->ExceptionClear();
        return false;
    }
    jint modifiers = env->CallIntMethod(reflected, getModifiers_);
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        return false;
    }
    // For example, public final is 0x0011 and passes; private is 0x0002 and gives 0.
    return (modifiers & kPublic) != 0;
}

jmethodID JniHost::Method(JNIEnv* env, const std::string& name, bool withArg) {
    auto key = std::make_pair(name, withArg);
    // The key includes the form, so name() and name(String) are separate entries. A null result is
    // cached as well: a missing method is looked up once, though Call logs it each time.
    if (auto it = methods_.find(key); it != methods_.end()) return it->second;
    jmethodID id =
        env->GetMethodID(class_, name.c_str(), withArg ? "(Ljava/lang/String;)V" : "()V");
    if (env->ExceptionCheck()) {
        env->ExceptionClear();  // NoSuchMethodError
        id = nullptr;
    }
    if (id && !IsPublic(env, id)) id = nullptr;
    methods_.emplace(std::move(key), id);
    return id;
}

bool JniHost::Call(std::string_view method, const std::vector<std::string>& args) {
    const std::string name(method);
    JNIEnv* env = Env();
    if (!env) {
        eng::Log::Error("host call " + name + " from a thread the JVM does not know; not made");
        return false;
    }
    if (args.size() > 1) {
        eng::Log::Error("host call " + name + " with " + std::to_string(args.size()) +
                        " arguments; host methods take at most one");
        return false;
    }
    const bool withArg = !args.empty();
    jmethodID id = Method(env, name, withArg);
    if (!id) {
        eng::Log::Error("the host has no public method " + Signature(name, withArg));
        return false;
    }
    // Opened after the method lookup and closed after Report, so the argument string and the
    // exception are released on every return path from here.
    LocalFrame frame(env, 4);
    if (!frame.ok()) {
        eng::Log::Error("host call " + name + ": out of local references");
        return false;
    }
    if (withArg) {
        jstring arg = ToJava(env, args[0]);
        if (!arg) {
            eng::Log::Error("host call " + name + ": its argument could not be made");
            return false;
        }
        env->CallVoidMethod(activity_, id, arg);
    } else {
        env->CallVoidMethod(activity_, id);
    }
    return !Report(env, "host method " + Signature(name, withArg));
}

std::optional<std::string> JniHost::GetStaticString(std::string_view field) {
    const std::string name(field);
    JNIEnv* env = Env();
    if (!env) return std::nullopt;
    LocalFrame frame(env, 4);
    jfieldID id = env->GetStaticFieldID(class_, name.c_str(), "Ljava/lang/String;");
    if (env->ExceptionCheck() || !id) {
        env->ExceptionClear();  // NoSuchFieldError
        eng::Log::Error("the host has no static String field " + name);
        return std::nullopt;
    }
    auto value = static_cast<jstring>(env->GetStaticObjectField(class_, id));
    if (Report(env, "reading the host's " + name)) return std::nullopt;
    // A null field gives nullopt, while an empty Java string gives an empty string; the failed
    // flag keeps a conversion error from looking like the latter.
    if (!value) return std::nullopt;
    bool failed = false;
    std::string text = ToUtf8(env, value, &failed);
    if (failed) return std::nullopt;
    return text;
}

}  // namespace jni
