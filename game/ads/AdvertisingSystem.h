#pragma once
#include <string>
#include <string_view>
#include <vector>

// One operation per host advert method: log its name, call the host, and
// swallow every failure (no host, no such method, a failing host).
class AdvertisingSystem {
  public:
    static void ADShowChaPing();
    static void ADShowNative();
    // The shared path of every operation; false when the host call failed.
    static bool CallHost(std::string_view method, const std::vector<std::string>& args = {});
};
