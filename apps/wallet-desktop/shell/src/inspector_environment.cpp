/*
 * Unsets each inspector variable in turn; an absent one is no error.
 */
#include "inspector_environment.hpp"

#include <cstdlib>

namespace tessal::shell {

void clear_inspector_environment() noexcept {
  for (const char* name : kInspectorVariables) ::unsetenv(name);
}

}  // namespace tessal::shell
