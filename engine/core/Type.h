#pragma once
// Runtime type records of components: their name, base, execution order, which
// ticks they implement, and the operations that may be called by name
// (delayed calls, buttons, host messages, scripts).
#include <charconv>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace eng {

class Component;
class TypeInfo;

// The one argument of a call by name.
using CallArg = std::variant<std::monostate, int, float, std::string>;

enum class ArgKind { None, Int, Float, Bool, String };

// Calls one operation on `self`; on a bad argument writes `error` and returns false.
// There is one per member function, so it also serves as the operation's key.
using Invoker = bool (*)(Component& self, const CallArg& arg, std::string* error);

struct MethodInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    Invoker invoke = nullptr;
    bool host = false;  // a message from the host application may call it
};

// An operation named in code by its member pointer (see MethodKeyOf): the key
// the registry knows it by, and the member as written, for error lines.
struct MethodKey {
    Invoker invoke = nullptr;
    std::string_view member;
    const TypeInfo& (*type)() = nullptr;  // the class the member belongs to
    explicit operator bool() const { return invoke != nullptr; }
};

class TypeInfo {
  public:
    std::string name;
    const TypeInfo* base = nullptr;
    int executionOrder = 0;
    bool hasUpdate = false, hasLateUpdate = false, hasFixedUpdate = false;
    bool hasTriggerEnter = false;  // the physics calls no other type's (empty) handler
    std::vector<MethodInfo> methods;

    // Looks in this type and then its bases.
    const MethodInfo* FindMethod(std::string_view method) const;
    const MethodInfo* FindMethod(Invoker invoke) const;
    bool IsA(const TypeInfo& other) const;

    static const TypeInfo* FindByName(std::string_view name);
    static const std::vector<const TypeInfo*>& All();
    static void Register(const TypeInfo& t);
    // The type that registered `invoke`, and its record; nothing when none did.
    static const TypeInfo* Owner(Invoker invoke, const MethodInfo** method = nullptr);
    // "Type.Method" of a registered operation, "" otherwise.
    static std::string QualifiedName(Invoker invoke);
    // True when some type registered an operation of this name (that the
    // host may call, with `host`).
    static bool AnyHasMethod(std::string_view method, bool host = false);
};

template <class T>
class TypeBuilder;

// Declared bounds of an enum that operations called by name take
// (ENG_ENUM_BOUNDS); a call with a value outside them is refused.
template <class E>
struct EnumBounds {
    static constexpr bool known = false;
};

// An enum's values with their names, in one table (ENG_ENUM_NAMES): the
// names in logs and dumps, the values a call by name takes (by number or by
// name), and the bounds, all read from it.
template <class E>
struct EnumName {
    E value;
    std::string_view name;
};
template <class E>
struct EnumNames {
    static constexpr bool known = false;
};

// The name of `e`, "?" for a value the table lacks.
template <class E>
constexpr std::string_view NameOf(E e) {
    for (const EnumName<E>& n : EnumNames<E>::table)
        if (n.value == e) return n.name;
    return "?";
}
template <class E>
constexpr bool ValueNamed(std::string_view name, E& out) {
    for (const EnumName<E>& n : EnumNames<E>::table)
        if (n.name == name) {
            out = n.value;
            return true;
        }
    return false;
}
// The table holds every value from its first to its last, in order.
template <class E>
constexpr bool NamesAreContiguous() {
    long long next = static_cast<long long>(EnumNames<E>::table[0].value);
    for (const EnumName<E>& n : EnumNames<E>::table)
        if (static_cast<long long>(n.value) != next++) return false;
    return true;
}

namespace detail {

template <class M>
struct MemberTraits;
template <class C, class R>
struct MemberTraits<R (C::*)()> {
    using Class = C;
    using Arg = void;
};
template <class C, class R, class A>
struct MemberTraits<R (C::*)(A)> {
    using Class = C;
    using Arg = std::remove_cvref_t<A>;
};

// The values an operation taking A accepts: an enum with declared bounds
// takes those, any other integer what its type can hold.
template <class A>
constexpr std::pair<long long, long long> IntBounds() {
    if constexpr (std::is_enum_v<A>) {
        if constexpr (EnumBounds<A>::known)
            return {static_cast<long long>(EnumBounds<A>::first),
                    static_cast<long long>(EnumBounds<A>::last)};
        else
            return IntBounds<std::underlying_type_t<A>>();
    } else if constexpr (std::is_unsigned_v<A>) {
        constexpr auto top = std::numeric_limits<A>::max();
        constexpr auto llTop =
            static_cast<unsigned long long>(std::numeric_limits<long long>::max());
        return {0,
                static_cast<long long>(static_cast<unsigned long long>(top) < llTop ? top : llTop)};
    } else {
        return {std::numeric_limits<A>::min(), std::numeric_limits<A>::max()};
    }
}

template <class A>
constexpr ArgKind KindOf() {
    if constexpr (std::is_void_v<A>)
        return ArgKind::None;
    else if constexpr (std::is_same_v<A, bool>)
        return ArgKind::Bool;
    else if constexpr (std::is_integral_v<A> || std::is_enum_v<A>)
        return ArgKind::Int;
    else if constexpr (std::is_floating_point_v<A>)
        return ArgKind::Float;
    else {
        static_assert(std::is_same_v<A, std::string> || std::is_same_v<A, std::string_view>,
                      "callable operations take nothing, a number, a bool, an enum or a string");
        return ArgKind::String;
    }
}

bool ArgToInt(const CallArg& a, long long& out, std::string* error);
bool OutOfRange(long long v, long long lo, long long hi, std::string* error);
bool ArgToFloat(const CallArg& a, float& out, std::string* error);
bool ArgToBool(const CallArg& a, bool& out, std::string* error);
std::string ArgToString(const CallArg& a);

template <auto M>
bool InvokeThunk(Component& self, const CallArg& arg, std::string* error) {
    using Traits = MemberTraits<decltype(M)>;
    using C = typename Traits::Class;
    using A = typename Traits::Arg;
    auto& obj = static_cast<C&>(self);
    if constexpr (std::is_void_v<A>) {
        (void)arg;
        (void)error;
        (obj.*M)();
    } else if constexpr (std::is_same_v<A, bool>) {
        bool v;
        if (!ArgToBool(arg, v, error)) return false;
        (obj.*M)(v);
    } else if constexpr (std::is_integral_v<A> || std::is_enum_v<A>) {
        if constexpr (std::is_enum_v<A>) {
            if constexpr (EnumNames<A>::known) {
                A named;
                if (const auto* s = std::get_if<std::string>(&arg); s && ValueNamed(*s, named)) {
                    (obj.*M)(named);
                    return true;
                }
            }
        }
        long long v;
        if (!ArgToInt(arg, v, error)) return false;
        constexpr auto bounds = IntBounds<A>();
        if (v < bounds.first || v > bounds.second)
            return OutOfRange(v, bounds.first, bounds.second, error);
        (obj.*M)(static_cast<A>(v));
    } else if constexpr (std::is_floating_point_v<A>) {
        float v;
        if (!ArgToFloat(arg, v, error)) return false;
        (obj.*M)(static_cast<A>(v));
    } else {
        std::string s = ArgToString(arg);
        (obj.*M)(A(s));
    }
    return true;
}

// The member as the compiler spells it ("&PlayerScript::Jump").
template <auto M>
constexpr std::string_view MemberText() {
    std::string_view f = __PRETTY_FUNCTION__;
    auto at = f.find("M = ");
    if (at == std::string_view::npos) return f;
    f.remove_prefix(at + 4);
    auto end = f.find_first_of(";]");
    return end == std::string_view::npos ? f : f.substr(0, end);
}

// Every member pointer that code names as an operation is noted here before
// main, so that a test can check that each one is registered.
bool NoteUse(const MethodKey& key);

template <auto M>
inline constexpr MethodKey kKeyOf{&InvokeThunk<M>, MemberText<M>(),
                                  &MemberTraits<decltype(M)>::Class::StaticType};

template <auto M>
struct UseOf {
    static inline const bool noted = NoteUse(kKeyOf<M>);
};

}  // namespace detail

// The key of `&T::Method`; an operation the type did not register is an error
// line where it is used, and a failure of the scene-wide resolve test.
template <auto M>
const MethodKey& MethodKeyOf() {
    using C = typename detail::MemberTraits<decltype(M)>::Class;
    static_assert(std::is_base_of_v<Component, C>, "operations are members of components");
    (void)&detail::UseOf<M>::noted;
    return detail::kKeyOf<M>;
}

// Every member pointer named as an operation anywhere in the program.
const std::vector<MethodKey>& UsedMethods();

template <class T>
class TypeBuilder {
  public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}
    // Lower orders run their handlers first; the default is 0.
    void Order(int order) { info_.executionOrder = order; }
    template <auto M>
    void Method(const char* name, bool host = false) {
        using C = typename detail::MemberTraits<decltype(M)>::Class;
        static_assert(std::is_base_of_v<C, T>, "operation of another class");
        info_.methods.push_back({name,
                                 detail::KindOf<typename detail::MemberTraits<decltype(M)>::Arg>(),
                                 &detail::InvokeThunk<M>, host});
    }

  private:
    TypeInfo& info_;
};

struct TypeRegistration {
    explicit TypeRegistration(const TypeInfo& (*get)()) { TypeInfo::Register(get()); }
};

}  // namespace eng

// In a component class body: declares its type record and its clone.
#define ENG_COMPONENT(T, BaseT)                                \
  public:                                                      \
    using Self = T;                                            \
    using Super = BaseT;                                       \
    static const ::eng::TypeInfo& StaticType();                \
    const ::eng::TypeInfo& GetType() const override {          \
        return StaticType();                                   \
    }                                                          \
    std::unique_ptr<::eng::Component> Clone() const override { \
        return std::make_unique<T>(*this);                     \
    }                                                          \
    static void Describe(::eng::TypeBuilder<T>& t);            \
                                                               \
  private:

// At namespace scope after the enum: its first and last enumerators, with
// every value between them valid.
#define ENG_ENUM_BOUNDS(E, First, Last)      \
    template <>                              \
    struct eng::EnumBounds<E> {              \
        static constexpr bool known = true;  \
        static constexpr E first = E::First; \
        static constexpr E last = E::Last;   \
    }

// At namespace scope after the enum: each value with its name, first to
// last, every value between them present; also declares its bounds.
#define ENG_ENUM_NAMES(E, ...)                                                           \
    template <>                                                                          \
    struct eng::EnumNames<E> {                                                           \
        static constexpr bool known = true;                                              \
        static constexpr ::eng::EnumName<E> table[] = {__VA_ARGS__};                     \
    };                                                                                   \
    template <>                                                                          \
    struct eng::EnumBounds<E> {                                                          \
        static constexpr bool known = true;                                              \
        static constexpr E first = ::eng::EnumNames<E>::table[0].value;                  \
        static constexpr E last =                                                        \
            ::eng::EnumNames<E>::table[std::size(::eng::EnumNames<E>::table) - 1].value; \
    };                                                                                   \
    static_assert(::eng::NamesAreContiguous<E>(), #E ": a value is missing from its names")

#define ENG_CONCAT_(a, b) a##b
#define ENG_CONCAT(a, b) ENG_CONCAT_(a, b)

// In the component's source file, followed by the body of Describe(t).
#define ENG_DEFINE_COMPONENT(T)                                                \
    const ::eng::TypeInfo& T::StaticType() {                                   \
        static const ::eng::TypeInfo info = ::eng::MakeTypeInfo<T>(#T);        \
        return info;                                                           \
    }                                                                          \
    static const ::eng::TypeRegistration ENG_CONCAT(s_typeRegistration_,       \
                                                    __LINE__){&T::StaticType}; \
    void T::Describe([[maybe_unused]] ::eng::TypeBuilder<T>& t)

// Inside Describe: registers the operation under its own name.
#define ENG_METHOD(name) t.template Method<&Self::name>(#name)
// The same for an operation the host application may call by a message;
// a host message to any other operation is refused.
#define ENG_HOST_METHOD(name) t.template Method<&Self::name>(#name, true)
