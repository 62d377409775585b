/*
 * Checks one argument with is_valid_name and, if it is refused, reports the quoted value together
 * with the naming rule.
 */
#include "arguments.h"

#include <ostream>

#include "name.h"

namespace vesk {

bool require_name(const Invocation& call, std::string_view role, std::string_view value) {
  if (is_valid_name(value)) return true;
  call.err << "vesk: invalid " << role << ' ' << quote_text(value) << ": it must be 1 to "
           << max_name_length
           << " letters, digits, '.', '_' or '-', beginning with a letter or a digit\n";
  return false;
}

}  // namespace vesk
