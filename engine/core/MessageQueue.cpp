/*
 * Holds text messages addressed to objects by name until Deliver() runs them against the
 * components' registered operations. PostKey() and Post() check only that some type has the
 * operation; the object is looked up at delivery, so it may be created after the message is
 * posted. Deliver() puts the host's messages behind those already waiting, then hands each one to
 * Send(). The Call() overloads bypass the queue: they act at once on one component and return
 * errors instead of logging them.
 */
#include "engine/core/MessageQueue.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace eng {

void MessageQueue::PostKey(std::string objectName, const MethodKey& key, std::string text) {
    const MethodInfo* m = nullptr;
    if (!TypeInfo::Owner(key.invoke, &m)) {
        Log::Error("message " + std::string(key.member) + ": no type registered it; dropped");
        return;
    }
    // The name is kept for the error lines; delivery matches by the invoker.
    messages_.push_back({std::move(objectName), m->name, std::move(text), key.invoke});
}

bool MessageQueue::Post(std::string objectName, std::string method, std::string text, bool host) {
    if (!TypeInfo::AnyHasMethod(method, host)) {
        Log::Error(host ? "host message " + method + " for '" + objectName +
                              "': no operation of that name takes messages from the host; dropped"
                        : "message " + method + " for '" + objectName +
                              "': no component has an operation of that name; dropped");
        return false;
    }
    messages_.push_back({std::move(objectName), std::move(method), std::move(text), nullptr, host});
    return true;
}

void MessageQueue::Deliver(const World& w, HostBridge* host) {
    if (host) {
        const std::size_t dropped = host->inbox().TakeAll(hostMessages_);
        // Said once while the host sends faster than the inbox takes.
        if (dropped > 0 && !inboxFull_)
            Log::Error("host messages: the inbox was full (" +
                       std::to_string(hostMessages_.size()) + " waiting); " +
                       std::to_string(dropped) + " more were dropped, and more may be");
        // Dropping 5, 3, 0 and 2 messages in four successive calls logs twice, at the first and
        // the fourth: a call without drops arms the line again.
        inboxFull_ = dropped > 0;
        for (HostMessage& m : hostMessages_)
            Post(std::move(m.object), std::move(m.method), std::move(m.text), true);
        hostMessages_.clear();
    }
    // Runs until the queue is empty, so a message that an operation posts here while being called
    // goes out in the same pass.
    while (!messages_.empty()) {
        Message m = std::move(messages_.front());
        messages_.pop_front();
        GameObject* o = w.Find(m.object);
        if (!o) {
            Log::Error("message " + m.method + " for missing object '" + m.object + "' dropped");
            continue;
        }
        if (!Send(*o, {m.method, m.invoke, m.host}, CallArg{m.text}))
            Log::Error("message " + m.method + " not handled by '" + m.object + "'");
    }
}

bool MessageQueue::Send(GameObject& o, const Target& target, const CallArg& arg) {
    bool handled = false;
    // The size is read afresh on each turn, so the loop holds when an operation makes the vector
    // grow.
    for (size_t i = 0; i < o.components_.size(); ++i) {
        Component& c = *o.components_[i];
        if (c.dead_) continue;
        const TypeInfo& type = c.GetType();
        const MethodInfo* m =
            target.invoke ? type.FindMethod(target.invoke) : type.FindMethod(target.method);
        if (!m || (target.host && !m->host)) continue;
        // Set before the call: an operation that fails logs its own error and is not also reported
        // as not handled.
        handled = true;
        std::string error;
        if (!m->invoke(c, arg, &error)) Log::Error(error);
    }
    return handled;
}

bool MessageQueue::Call(Component& c, std::string_view method, const CallArg& arg,
                        std::string* error) {
    const MethodInfo* m = c.GetType().FindMethod(method);
    if (!m) {
        if (error) *error = c.GetType().name + " has no operation '" + std::string(method) + "'";
        return false;
    }
    return Call(c, *m, arg, error);
}

bool MessageQueue::Call(Component& c, const MethodKey& key, const CallArg& arg,
                        std::string* error) {
    const MethodInfo* m = c.GetType().FindMethod(key.invoke);
    if (!m) {
        if (error)
            *error = c.GetType().name + " has no registered operation " + std::string(key.member);
        return false;
    }
    return Call(c, *m, arg, error);
}

// Checks only whether an argument is present; converting it is left to the invoker. Send() calls
// the invoker directly, without this check.
bool MessageQueue::Call(Component& c, const MethodInfo& m, const CallArg& arg, std::string* error) {
    if (m.arg == ArgKind::None && !std::holds_alternative<std::monostate>(arg)) {
        if (error) *error = c.GetType().name + "." + m.name + " takes no argument";
        return false;
    }
    if (m.arg != ArgKind::None && std::holds_alternative<std::monostate>(arg)) {
        if (error) *error = c.GetType().name + "." + m.name + " needs an argument";
        return false;
    }
    std::string err;
    if (!m.invoke(c, arg, &err)) {
        if (error) *error = c.GetType().name + "." + m.name + ": " + err;
        return false;
    }
    return true;
}

}  // namespace eng
