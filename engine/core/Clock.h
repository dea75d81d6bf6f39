#pragma once
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

struct LocalDateTime {
    int year = 2000, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    int DayOfYear() const;  // 1..366
    // Seconds since 1970-01-01T00:00:00 in the same local frame (no zones).
    int64_t ToSeconds() const;
    static LocalDateTime FromSeconds(int64_t s);
    std::string ToString() const;  // YYYY-MM-DDTHH:MM:SS
    static std::optional<LocalDateTime> Parse(std::string_view text);
    bool operator==(const LocalDateTime&) const = default;
};

// Where the device's local date and time come from.
class DeviceClock {
  public:
    virtual ~DeviceClock() = default;
    virtual LocalDateTime Now() const = 0;
};

// The real wall clock in the machine's local zone.
class SystemClock final : public DeviceClock {
  public:
    LocalDateTime Now() const override;
};

// A clock set by hand that advances only when told (tests and simulation).
class ManualClock final : public DeviceClock {
  public:
    explicit ManualClock(LocalDateTime start) : seconds_(static_cast<double>(start.ToSeconds())) {}
    LocalDateTime Now() const override {
        return LocalDateTime::FromSeconds(static_cast<int64_t>(seconds_));
    }
    void Set(LocalDateTime t) { seconds_ = static_cast<double>(t.ToSeconds()); }
    void Advance(double seconds) { seconds_ += seconds; }

  private:
    double seconds_;
};

}  // namespace eng
