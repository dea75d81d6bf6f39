// A day-long run on an empty track (lanes-sim lines on the real scene):
// checks that the runner keeps its speed and still collects and crashes
// after a day as it does ten minutes in. Prints what it measured; exits 1
// when a check fails.
//
//   lanes_longrun [--hours H] [--fps N]
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "app/SimDriver.h"

using nlohmann::json;

namespace {

class Run {
  public:
    explicit Run(int fps) : fps_(fps) {
        SimOptions o;
        o.fps = fps;
        o.testBlocks = {"Empty"};
        o.now = eng::LocalDateTime{2026, 12, 23, 9, 0, 0};
        driver_ = std::make_unique<SimDriver>(o, out_);
        std::string error;
        if (!driver_->Start(error)) {
            std::fprintf(stderr, "lanes_longrun: %s\n", error.c_str());
            std::exit(2);
        }
        Line("frames 2");
        Line("call MainMenuScreen.PlayButtonClicked");
    }

    void Line(const std::string& line) {
        driver_->RunLine(line);
        std::string printed = out_.str();
        out_.str("");
        if (printed.find("\"error\"") != std::string::npos)
            std::fprintf(stderr, "lanes_longrun: %s -> %s", line.c_str(), printed.c_str());
    }
    json Dump() {
        driver_->RunLine("dump");
        json j = json::parse(out_.str());
        out_.str("");
        return j;
    }

    struct Probe {
        double effective = 0, speed = 0;
        bool magnet = false;  // a magnet placed 20 units ahead was taken
        double z = 0;
    };
    // Runs until no power-up is on and the runner is on the ground (a
    // jetpack from the track changes the speed and flies over trains).
    void Calm() {
        for (int i = 0; i < 120; ++i) {
            json d = Dump();
            bool on = d["runner"]["grounded"].get<bool>() ? false : true;
            for (auto& [k, v] : d["powerups"].items()) on = on || v.get<bool>();
            if (!on) return;
            Line("wait 0.5");
        }
    }
    static bool AnyPower(const json& d) {
        for (auto& [k, v] : d["powerups"].items())
            if (v.get<bool>()) return true;
        return false;
    }
    // Five seconds of running with no power-up from the track on, then a
    // magnet placed ahead; again if a power-up came in the way.
    Probe Measure() {
        Probe p;
        for (int attempt = 0; attempt < 20; ++attempt) {
            Calm();
            json a = Dump();
            Line("wait 5");
            json b = Dump();
            if (AnyPower(b) || !b["runner"]["grounded"].get<bool>()) continue;
            const double dz = b["runner"]["z"].get<double>() - a["runner"]["z"].get<double>();
            p.effective = dz / (b["t"].get<double>() - a["t"].get<double>());
            p.speed = b["runner"]["speed"].get<double>();
            p.z = b["runner"]["z"].get<double>();
            Line("spawn MagnetPower " + std::to_string(b["runner"]["lane"].get<int>()) + " 20");
            Line("wait 1");
            json c = Dump();
            if (c["powerups"]["jetpack"].get<bool>()) continue;
            p.magnet = c["powerups"]["magnet"].get<bool>();
            return p;
        }
        return p;
    }
    // Seconds from placing a train 30 units ahead to the run's end.
    double TimeToCrash() {
        Calm();
        json b = Dump();
        Line("spawn Train " + std::to_string(b["runner"]["lane"].get<int>()) + " 30");
        for (int f = 1; f <= 3 * fps_; ++f) {
            Line("frames 1");
            if (Dump()["runState"] == "GameOver") return static_cast<double>(f) / fps_;
        }
        return -1;
    }

  private:
    int fps_;
    std::ostringstream out_;
    std::unique_ptr<SimDriver> driver_;
};

void Print(const char* when, const Run::Probe& p) {
    std::printf("%-8s z %-12.1f speed %.2f, moved %.4f/s (%+.4f%%), magnet placed ahead %s\n", when,
                p.z, p.speed, p.effective, 100 * (p.effective / p.speed - 1),
                p.magnet ? "taken" : "NOT taken");
}

}  // namespace

int main(int argc, char** argv) {
    double hours = 24;
    int fps = 60;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--hours"))
            hours = std::atof(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--fps"))
            fps = std::atoi(argv[i + 1]);
    }
    const double start = 600;  // after the last speed step
    if (hours * 3600 < start + 60 || fps < 1) {
        std::fprintf(stderr, "usage: lanes_longrun [--hours H (at least 0.2)] [--fps N]\n");
        return 2;
    }

    // The reference: a crash ten minutes in.
    double crashEarly;
    {
        Run r(fps);
        r.Line("wait " + std::to_string(start));
        r.Measure();
        crashEarly = r.TimeToCrash();
    }

    Run r(fps);
    r.Line("wait " + std::to_string(start));
    Run::Probe first = r.Measure();
    Print("10 min", first);
    // Coins per 1000 units of each stretch, and the time it took.
    const double tail = 22;
    double done = start + tail;
    double lastCpu = 0;
    json prev = r.Dump();
    double firstRate = -1, lastRate = -1;
    while (done < hours * 3600 - tail) {
        const double chunk = std::min(3600.0, hours * 3600 - tail - done);
        r.Line("wait " + std::to_string(chunk));
        done += chunk;
        const double cpu = static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
        json d = r.Dump();
        const double dz = d["runner"]["z"].get<double>() - prev["runner"]["z"].get<double>();
        const double rate =
            1000.0 * (d["coinsCollected"].get<int>() - prev["coinsCollected"].get<int>()) / dz;
        if (firstRate < 0) firstRate = rate;
        lastRate = rate;
        std::printf(
            "hour %5.2f  z %-12.0f score %-10d coins %-8d %.2f coins/1000 units  "
            "%.2f s of processor\n",
            done / 3600, d["runner"]["z"].get<double>(), d["score"].get<int>(),
            d["coinsCollected"].get<int>(), rate, cpu - lastCpu);
        std::fflush(stdout);
        lastCpu = cpu;
        prev = d;
    }
    Run::Probe last = r.Measure();
    Print("the end", last);
    const double crashLate = r.TimeToCrash();
    std::printf("a train placed 30 units ahead ends the run after %.3f s (10 min in: %.3f s)\n",
                crashLate, crashEarly);

    bool ok = true;
    auto check = [&](bool good, const char* what) {
        if (!good) std::printf("FAILED: %s\n", what);
        ok = ok && good;
    };
    check(std::fabs(last.effective / last.speed - 1) < 0.01, "the speed is kept within 1%");
    check(first.magnet && last.magnet, "a power-up placed ahead is taken");
    check(std::fabs(lastRate - firstRate) <= 0.05 * firstRate,
          "coins are collected at the rate of the first stretch");
    check(crashLate > 0 && std::fabs(crashLate - crashEarly) <= 2.0 / fps,
          "a train ends the run as at the start");
    std::printf(ok ? "all checks passed\n" : "some checks failed\n");
    return ok ? 0 : 1;
}
