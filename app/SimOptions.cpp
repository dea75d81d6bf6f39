// The command line of lanes-sim.
#include <filesystem>

#include "app/SimDriver.h"
#include "app/SimText.h"

using simtext::ParseNumber;
using simtext::Trim;

// Walks the arguments once, left to right; a repeated option replaces its earlier value, except
// that test blocks add up. Both strings should come in empty: some branches keep an error text
// that is already there, and a filled script makes the first bare word count as a second script.
std::optional<SimOptions> SimOptions::Parse(int argc, char** argv, std::string& script,
                                            std::string& error) {
    SimOptions o;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        // Steps i past the value so that the loop does not read it as an option. The next argument
        // is taken whatever it looks like, so "--data --seed" names a folder "--seed".
        auto value = [&](std::string_view& v) {
            if (i + 1 >= argc) {
                error = std::string(a) + " needs a value";
                return false;
            }
            v = argv[++i];
            return true;
        };
        std::string_view v;
        if (a == "--data") {
            if (!value(v)) return std::nullopt;
            o.data = std::filesystem::path(std::string(v));
        } else if (a == "--seed") {
            if (!value(v) || !ParseNumber(v, o.seed)) {
                // Keeps the more exact "needs a value" message if the value was missing.
                if (error.empty()) error = "--seed takes a non-negative integer";
                return std::nullopt;
            }
        } else if (a == "--now") {
            if (!value(v)) return std::nullopt;
            o.now = eng::LocalDateTime::Parse(v);
            if (!o.now) {
                error = "--now takes YYYY-MM-DDTHH:MM:SS, not '" + std::string(v) + "'";
                return std::nullopt;
            }
        } else if (a == "--host") {
            if (!value(v)) return std::nullopt;
            if (v != "none" && v != "VIVO" && v != "MI" && v != "OPPO") {
                error = "--host takes none, VIVO, MI or OPPO, not '" + std::string(v) + "'";
                return std::nullopt;
            }
            o.host = v;
        } else if (a == "--fps") {
            // Zero must be refused because the driver divides by this number to get the length of
            // a frame.
            if (!value(v) || !ParseNumber(v, o.fps) || o.fps < 1 || o.fps > 1000) {
                if (error.empty()) error = "--fps takes an integer from 1 to 1000";
                return std::nullopt;
            }
        } else if (a == "--size") {
            int w = 0, h = 0;
            // Splits at the first x, so "540x960" gives 540 and 960. A missing value takes the
            // same path as a missing x and gets the message below.
            const size_t x = value(v) ? v.find('x') : std::string_view::npos;
            if (x == std::string_view::npos || !ParseNumber(v.substr(0, x), w) ||
                !ParseNumber(v.substr(x + 1), h) || w < 64 || h < 64 || w > 8192 || h > 8192) {
                error = "--size takes WxH in pixels, each from 64 to 8192";
                return std::nullopt;
            }
            o.width = w;
            o.height = h;
        } else if (a == "--safe-area") {
            int top = 0, bottom = 0;
            // A single number sets only the top edge and leaves the bottom at 0.
            const size_t comma = value(v) ? v.find(',') : std::string_view::npos;
            const bool ok = comma == std::string_view::npos
                                ? ParseNumber(v, top)
                                : ParseNumber(v.substr(0, comma), top) &&
                                      ParseNumber(v.substr(comma + 1), bottom);
            // Compared with the height known so far, which is 960 unless --size came earlier; some
            // rows must stay uncovered, so 500,460 is refused at that height.
            if (v.empty() || !ok || top < 0 || bottom < 0 || top + bottom >= o.height) {
                error = "--safe-area takes TOP or TOP,BOTTOM in pixels";
                return std::nullopt;
            }
            o.safeArea.top = top;
            o.safeArea.bottom = bottom;
        } else if (a == "--test-blocks") {
            if (!value(v)) return std::nullopt;
            std::string_view list = v;
            // Empty names are dropped, so "a,,b" adds a and b. Without a further comma the rest of
            // the list is the last name.
            while (!list.empty()) {
                size_t comma = list.find(',');
                std::string_view name = Trim(list.substr(0, comma));
                if (!name.empty()) o.testBlocks.emplace_back(name);
                list =
                    comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
            }
        } else if (a.size() > 1 && a[0] == '-') {
            // A lone "-" does not get here, because of the length test, and is taken as the script
            // path.
            error = "unknown option " + std::string(a);
            return std::nullopt;
        } else if (script.empty()) {
            script = a;
        } else {
            error = "only one script may be given";
            return std::nullopt;
        }
    }
    return o;
}
