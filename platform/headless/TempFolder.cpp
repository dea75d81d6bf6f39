/*
 * Owns a fresh directory for the object's lifetime and deletes it with its contents at the end.
 */
#include "platform/headless/TempFolder.h"

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>

namespace headless {

TempFolder::TempFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "endless-lanes-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern then holds the real name.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

}  // namespace headless
