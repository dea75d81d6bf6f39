#pragma once
#include <string>
#include <string_view>
#include <vector>

// One operation per host advert method: log its name, call the host, and
// swallow every failure (no host, no such method, a failing host). Each
// returns whether the host took the call.
class AdvertisingSystem {
  public:
    static bool ADShowKaiPing();
    static bool ADShowBanner();
    static bool ADShowReward(const std::string& award);
    static bool ADShowNative();
    static bool ADShowNative_IntervalTime();
    static bool ADShowNative_IntervalNumber();
    static bool ADShowChaPing();
    static bool ADShowQuit();          // writes no log line
    static bool ADShowMoreExciting();  // the host calls its page "MoreExciting"
    static bool ADShowMobileType();
    static bool YinSiZhengCe();
    // The shared path of every operation; false when the host call failed.
    static bool CallHost(std::string_view method, const std::vector<std::string>& args = {});
};
