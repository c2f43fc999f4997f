// The command jobs: each runs once on the blocking pool and ends in its
// result or one Russian text. The seven wallet-file jobs take the gate.
#pragma once

#include <optional>
#include <string>

#include "tessal/commands/job_frame.hpp"
#include "tessal/commands/job_requests.hpp"
#include "tessal/commands/paths.hpp"
#include "tessal/commands/result_records.hpp"
#include "tessal/core/secure_memory.hpp"

namespace tessal::commands {

// Gated.
[[nodiscard]] JobOutcome<WalletSummary> open_wallet_blocking(WalletOpenRequest request);
[[nodiscard]] JobOutcome<WalletSummary> create_wallet_blocking(WalletOpenRequest request);
[[nodiscard]] JobOutcome<WalletSummary> restore_wallet_from_recovery_phrase_blocking(RestoreRequest request);
[[nodiscard]] JobOutcome<CreatedSubaddress> create_subaddress_blocking(WalletOpenRequest request);
// The phrase leaves the job; the caller wipes it once it has been answered.
[[nodiscard]] JobOutcome<SecureString> wallet_recovery_phrase_blocking(WalletOpenRequest request);
[[nodiscard]] JobOutcome<void> change_wallet_password_blocking(PasswordChangeRequest request);
[[nodiscard]] JobOutcome<void> backup_wallet_file_blocking(BackupRequest request);

// Not gated.
[[nodiscard]] JobOutcome<WalletFileStatus> wallet_file_status_blocking(std::string wallet_path);
[[nodiscard]] JobOutcome<void> save_receive_address_record_blocking(AddressRecordExport request);
[[nodiscard]] JobOutcome<VerifiedAddressRecord> verify_recipient_address_record_blocking(std::string address,
                                                                                        std::string record_path);
// Archiving the default wallet: default_wallet_archive.hpp.

}  // namespace tessal::commands
