// Jobs whose workflows are not written yet answer with a plain text. Each
// workflow file replaces its entry here when it lands.
#include "tessal/commands/jobs.hpp"

namespace tessal::commands {
namespace {

constexpr const char* kNotBuiltYet = "команда ещё не реализована";

}  // namespace

}  // namespace tessal::commands
