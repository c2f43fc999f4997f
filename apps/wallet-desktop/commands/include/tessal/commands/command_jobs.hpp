// The jobs the command bodies start, as one table. The program uses the real
// jobs; a test may replace an entry, for instance with a job that faults.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "tessal/commands/default_wallet_archive.hpp"
#include "tessal/commands/jobs.hpp"
#include "tessal/node_status/local_node_status.hpp"

namespace tessal::commands {

struct CommandJobs {
  std::function<JobOutcome<WalletSummary>(WalletOpenRequest)> open_wallet = open_wallet_blocking;
  std::function<JobOutcome<WalletSummary>(WalletOpenRequest)> create_wallet = create_wallet_blocking;
  std::function<JobOutcome<WalletSummary>(RestoreRequest)> restore_wallet_from_recovery_phrase =
      restore_wallet_from_recovery_phrase_blocking;
  std::function<JobOutcome<CreatedSubaddress>(WalletOpenRequest)> create_subaddress = create_subaddress_blocking;
  std::function<JobOutcome<SecureString>(WalletOpenRequest)> wallet_recovery_phrase = wallet_recovery_phrase_blocking;
  std::function<JobOutcome<void>(PasswordChangeRequest)> change_wallet_password = change_wallet_password_blocking;
  std::function<JobOutcome<void>(BackupRequest)> backup_wallet_file = backup_wallet_file_blocking;
  std::function<JobOutcome<void>(AddressRecordExport)> save_receive_address_record =
      save_receive_address_record_blocking;
  std::function<JobOutcome<VerifiedAddressRecord>(std::string, std::string)> verify_recipient_address_record =
      verify_recipient_address_record_blocking;
  std::function<JobOutcome<WalletFileStatus>(std::string)> wallet_file_status = wallet_file_status_blocking;
  // Archiving renames the very files the gated jobs rewrite, so it takes the gate too.
  std::function<JobOutcome<std::optional<std::string>>(DefaultWalletLocation, GateHandle)> archive_default_wallet =
      [](DefaultWalletLocation location, GateHandle gate) {
        return commands::archive_default_wallet(std::move(location), std::move(gate));
      };
  std::function<node::LocalNodeStatus()> local_node_status = node::probe_local_explorer;
};

// The table of the real jobs, shared by every call.
[[nodiscard]] std::shared_ptr<const CommandJobs> real_command_jobs();

}  // namespace tessal::commands
