// The single entry point of native code for the page: the shell hands every
// permitted command call to `command_router`, which recognises the fourteen
// command names byte for byte, starts the command and says whether the name
// was one of them.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "tessal/commands/command_call.hpp"
#include "tessal/commands/command_jobs.hpp"

namespace tessal::commands {

class TaskRuntime;

enum class CommandName {
  OpenWallet,
  CreateWallet,
  RestoreWalletFromRecoveryPhrase,
  CreateSubaddress,
  WalletRecoveryPhrase,
  ChangeWalletPassword,
  BackupWalletFile,
  SaveReceiveAddressRecord,
  VerifyRecipientAddressRecord,
  WalletFileStatus,
  WalletDefaultPath,
  WalletArchiveDefaultWallet,
  LocalNodeStatus,
  WalletSaveDialogDefaultPath,
};

inline constexpr std::array<std::string_view, 14> kCommandNames = {
    "open_wallet",
    "create_wallet",
    "restore_wallet_from_recovery_phrase",
    "create_subaddress",
    "wallet_recovery_phrase",
    "change_wallet_password",
    "backup_wallet_file",
    "save_receive_address_record",
    "verify_recipient_address_record",
    "wallet_file_status",
    "wallet_default_path",
    "wallet_archive_default_wallet",
    "local_node_status",
    "wallet_save_dialog_default_path",
};

[[nodiscard]] constexpr std::string_view command_name_text(CommandName name) {
  return kCommandNames[static_cast<std::size_t>(name)];
}

// The command of exactly these bytes: no trimming, letter case counts.
[[nodiscard]] std::optional<CommandName> find_command(std::string_view name);

// What the asynchronous commands run on: the task runtime and the jobs.
struct CommandServices {
  TaskRuntime& runtime;
  std::shared_ptr<const CommandJobs> jobs;
};

// The process's runtime and the real jobs.
[[nodiscard]] CommandServices default_command_services();

// True when the name is one of the fourteen: the call has been answered (the
// synchronous command) or its task will answer it. False for any other name:
// the call has been released unanswered, and the shell replies with its
// not-found text. Never blocks on wallet work.
[[nodiscard]] bool command_router(CommandCall call);
[[nodiscard]] bool command_router(CommandCall call, const CommandServices& services);

// The shell's reply to a name the router did not recognise.
[[nodiscard]] std::string command_not_found_text(std::string_view name);

}  // namespace tessal::commands
