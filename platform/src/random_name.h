#pragma once

// Random letters and digits for names that must not meet another writer's
// (temporary directories, files written beside the one they replace).

#include <cstddef>
#include <string>

namespace platform {

// `count` characters from A-Z, a-z and 0-9.
std::string random_name_characters(std::size_t count);

}  // namespace platform
