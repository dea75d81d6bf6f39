#pragma once
// Text messages for named objects, delivered at the start of the next frame
// to every component of the object that registered the operation; and calls
// of registered operations by name or key.
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/HostBridge.h"
#include "engine/core/Object.h"

namespace eng {

class World;

class MessageQueue {
  public:
    // The operation a message calls: one named in code (its invoker), or a
    // name from outside; `host` lets only the host's operations answer.
    struct Target {
        std::string_view method;
        Invoker invoke = nullptr;
        bool host = false;
    };

    // Named in code: a key that no type registered is an error line.
    void PostKey(std::string objectName, const MethodKey& key, std::string text);
    // Named from outside: a name that no type registered (as the host's, for
    // the host) is an error line at once, and false.
    bool Post(std::string objectName, std::string method, std::string text, bool host);
    // The host's inbox joins the queue, then every message is delivered.
    void Deliver(const World& w, HostBridge* host);

    // Calls the target on every live component of `o` that registered it;
    // false when none did.
    static bool Send(GameObject& o, const Target& target, const CallArg& arg);
    // Calls a registered operation, its argument checked; errors are returned.
    static bool Call(Component& c, const MethodInfo& m, const CallArg& arg, std::string* error);
    static bool Call(Component& c, std::string_view method, const CallArg& arg, std::string* error);
    static bool Call(Component& c, const MethodKey& key, const CallArg& arg, std::string* error);

  private:
    struct Message {
        std::string object, method, text;
        Invoker invoke = nullptr;  // set when named in code
        bool host = false;         // from the host application
    };
    std::deque<Message> messages_;
    std::vector<HostMessage> hostMessages_;  // kept for its capacity
    bool inboxFull_ = false;                 // the last frame's host messages overflowed the inbox
};

}  // namespace eng
