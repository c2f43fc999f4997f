// What open, create and restore answer: the primary receive address with a
// freshly signed record, the latest sub-address, and a local summary of the
// note store beside the wallet (created empty when missing).
#pragma once

#include <cstdint>
#include <string>

#include "tessal/commands/job_frame.hpp"
#include "tessal/commands/result_records.hpp"
#include "tessal/core/seed_vault.hpp"

namespace tessal::commands {

// Reads the clock once; every record it signs is valid from now to now + 30 days.
[[nodiscard]] JobOutcome<WalletSummary> build_wallet_summary(const WalletSeed& seed, const std::string& wallet_path);

// The same at a given time: whole Unix seconds, or the clock's failure text.
[[nodiscard]] JobOutcome<WalletSummary> build_wallet_summary_at(const WalletSeed& seed,
                                                                const std::string& wallet_path,
                                                                const Expected<std::uint64_t, std::string>& now);

}  // namespace tessal::commands
