#pragma once
// A scenario driver on a fresh temporary store at a fixed local time, whose
// printed lines come back parsed as JSON.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/SimDriver.h"

namespace simtest {

using nlohmann::json;

struct Sim {
    std::ostringstream out;
    SimDriver driver;

    explicit Sim(SimOptions o = {}) : driver(Fixed(std::move(o)), out) {
        std::string error;
        EXPECT_TRUE(driver.Start(error)) << error;
    }
    static SimOptions Fixed(SimOptions o) {
        o.now = eng::LocalDateTime::Parse("2026-12-23T09:00:00");
        return o;
    }
    // The lines printed since the last call, each parsed (a line that is not
    // JSON fails the test).
    std::vector<json> Run(const std::string& lines) {
        std::istringstream in(lines);
        driver.RunScript(in);
        std::vector<json> parsed;
        std::istringstream printed(out.str());
        out.str("");
        std::string line;
        while (std::getline(printed, line)) {
            json j = json::parse(line, nullptr, false);
            EXPECT_FALSE(j.is_discarded()) << "not JSON: " << line;
            parsed.push_back(j);
        }
        return parsed;
    }
    // The state after `lines`.
    json Dump(const std::string& lines = "") {
        auto printed = Run(lines + "\ndump\n");
        EXPECT_FALSE(printed.empty());
        return printed.empty() ? json() : printed.back();
    }
};

}  // namespace simtest
