// Internal to the seed vault and its tests: how many password keys (Argon2id
// runs) this thread has derived, so a test can show which checks come first.
#pragma once

#include <cstdint>

namespace tessal::seed_vault_probe {

[[nodiscard]] std::uint64_t password_key_derivations_on_this_thread() noexcept;

}  // namespace tessal::seed_vault_probe
