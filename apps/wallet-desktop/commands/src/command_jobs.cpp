/*
 * Returns one shared, constant CommandJobs, created on the first call and reused for every later
 * one.
 */
#include "tessal/commands/command_jobs.hpp"

namespace tessal::commands {

std::shared_ptr<const CommandJobs> real_command_jobs() {
  static const auto jobs = std::make_shared<const CommandJobs>();
  return jobs;
}

}  // namespace tessal::commands
