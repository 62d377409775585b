#pragma once

#include <string_view>

#include "command.h"

namespace vesk {

// Whether `value` is a valid name (see is_valid_name); when it is not, says
// so on call.err, naming the argument by its `role` ("ID", "SENDER").
bool require_name(const Invocation& call, std::string_view role, std::string_view value);

}  // namespace vesk
