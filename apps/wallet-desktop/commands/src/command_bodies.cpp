/*
 * Maps each asynchronous command name to a body that reads its arguments, applies the path rules
 * and hands a request to one `CommandJobs` member through `run_command_body`. Each command struct
 * supplies `prepare`, which reads keys in a fixed order and returns the first failure text, and
 * `run`, which calls its job. `start_command_task` wraps the call in a `TaskCall` that already
 * holds the command's interrupted reply, then spawns the matching body on `services.runtime`. The
 * default-path command answers inside its own task without a job.
 */
#include "command_bodies.hpp"

#include "command_body_pattern.hpp"
#include "tessal/commands/paths.hpp"
#include "tessal/platform/path_text.hpp"

namespace tessal::commands {
namespace {

using Text = Expected<std::string, std::string>;

// open_wallet, create_wallet, create_subaddress, wallet_recovery_phrase:
// `gate`, `path`, `password`; the wallet path rule.
template <auto Job>
struct WalletOpenCommand {
  // Keys are read in this order: `path`, then `password`, and the path rule runs only after both.
  // So a call missing both keys reports `path`, and a call with a bad path but no password reports
  // the password.
  static Expected<WalletOpenRequest, std::string> prepare(TaskCall& call) {
    auto arguments = call.arguments();
    auto gate = call.gate();
    auto path = arguments.text("path");
    if (!path) return fail(std::move(path.error()));
    auto password = arguments.secret("password");
    if (!password) return fail(std::move(password.error()));
    auto accepted = validate_wallet_path(std::move(*path));
    if (!accepted) return fail(std::move(accepted.error()));
    return WalletOpenRequest{std::move(*password), std::move(*accepted), std::move(gate)};
  }
  // `Job` is a pointer to a member, for example `&CommandJobs::open_wallet`. The four commands
  // share one `prepare` and differ only in the member called here.
  static auto run(const CommandJobs& jobs, WalletOpenRequest request) { return (jobs.*Job)(std::move(request)); }
};

struct RestoreCommand {
  // Order is `path`, `phrase`, `password`, then the path rule. The phrase is read as a secret,
  // like the password.
  static Expected<RestoreRequest, std::string> prepare(TaskCall& call) {
    auto arguments = call.arguments();
    auto gate = call.gate();
    auto path = arguments.text("path");
    if (!path) return fail(std::move(path.error()));
    auto phrase = arguments.secret("phrase");
    if (!phrase) return fail(std::move(phrase.error()));
    auto password = arguments.secret("password");
    if (!password) return fail(std::move(password.error()));
    auto accepted = validate_wallet_path(std::move(*path));
    if (!accepted) return fail(std::move(accepted.error()));
    return RestoreRequest{std::move(*password), std::move(*accepted), std::move(*phrase), std::move(gate)};
  }
  static auto run(const CommandJobs& jobs, RestoreRequest request) {
    return jobs.restore_wallet_from_recovery_phrase(std::move(request));
  }
};

struct ChangePasswordCommand {
  // `currentPassword` is read before `newPassword`. The path rule runs only after both.
  static Expected<PasswordChangeRequest, std::string> prepare(TaskCall& call) {
    auto arguments = call.arguments();
    auto gate = call.gate();
    auto path = arguments.text("path");
    if (!path) return fail(std::move(path.error()));
    auto current = arguments.secret("currentPassword");
    if (!current) return fail(std::move(current.error()));
    auto replacement = arguments.secret("newPassword");
    if (!replacement) return fail(std::move(replacement.error()));
    auto accepted = validate_wallet_path(std::move(*path));
    if (!accepted) return fail(std::move(accepted.error()));
    return PasswordChangeRequest{std::move(*current), std::move(*replacement), std::move(*accepted),
                                 std::move(gate)};
  }
  static auto run(const CommandJobs& jobs, PasswordChangeRequest request) {
    return jobs.change_wallet_password(std::move(request));
  }
};

struct BackupCommand {
  // Both paths go through the wallet path rule, and the source is checked first. All three keys
  // are read before either rule runs.
  static Expected<BackupRequest, std::string> prepare(TaskCall& call) {
    auto arguments = call.arguments();
    auto gate = call.gate();
    auto source = arguments.text("sourcePath");
    if (!source) return fail(std::move(source.error()));
    auto destination = arguments.text("destinationPath");
    if (!destination) return fail(std::move(destination.error()));
    auto password = arguments.secret("password");
    if (!password) return fail(std::move(password.error()));
    auto accepted_source = validate_wallet_path(std::move(*source));
    if (!accepted_source) return fail(std::move(accepted_source.error()));
    auto accepted_destination = validate_wallet_path(std::move(*destination));
    if (!accepted_destination) return fail(std::move(accepted_destination.error()));
    return BackupRequest{std::move(*password), std::move(*accepted_source), std::move(*accepted_destination),
                         std::move(gate)};
  }
  static auto run(const CommandJobs& jobs, BackupRequest request) {
    return jobs.backup_wallet_file(std::move(request));
  }
};

struct SaveAddressRecordCommand {
  // Takes no gate handle, because the save job does not take the wallet gate. `bytes` checks only
  // that each element is 0–255; the record's length is checked by the job itself.
  static Expected<AddressRecordExport, std::string> prepare(TaskCall& call) {
    auto arguments = call.arguments();
    auto path = arguments.text("path");
    if (!path) return fail(std::move(path.error()));
    auto address = arguments.text("address");
    if (!address) return fail(std::move(address.error()));
    auto record = arguments.bytes("record");
    if (!record) return fail(std::move(record.error()));
    auto accepted = validate_address_record_path(std::move(*path));
    if (!accepted) return fail(std::move(accepted.error()));
    return AddressRecordExport{std::move(*record), std::move(*address), std::move(*accepted)};
  }
  static auto run(const CommandJobs& jobs, AddressRecordExport request) {
    return jobs.save_receive_address_record(std::move(request));
  }
};

struct VerifyAddressRecordCommand {
  // A local request type, because the job takes the address and the path as two separate strings.
  struct Request {
    std::string address;
    std::string record_path;
  };
  static Expected<Request, std::string> prepare(TaskCall& call) {
    auto arguments = call.arguments();
    auto address = arguments.text("address");
    if (!address) return fail(std::move(address.error()));
    auto record_path = arguments.text("recordPath");
    if (!record_path) return fail(std::move(record_path.error()));
    auto accepted = validate_address_record_path(std::move(*record_path));
    if (!accepted) return fail(std::move(accepted.error()));
    return Request{std::move(*address), std::move(*accepted)};
  }
  static auto run(const CommandJobs& jobs, Request request) {
    return jobs.verify_recipient_address_record(std::move(request.address), std::move(request.record_path));
  }
};

struct WalletFileStatusCommand {
  // The text is the path as it is, relative or not; only a NUL byte is refused.
  static Text prepare(TaskCall& call) {
    auto path = call.arguments().text("path");
    if (!path) return fail(std::move(path.error()));
    // The accepted text is itself the job's argument; no request struct wraps it.
    return validate_status_path(std::move(*path));
  }
  static auto run(const CommandJobs& jobs, std::string path) { return jobs.wallet_file_status(std::move(path)); }
};

struct ArchiveDefaultWalletCommand {
  struct Request {
    DefaultWalletLocation location;
    GateHandle gate;
  };
  // `app`, then the gate handle for the job; the default location is found
  // (and its folder created) here in the task, before any job.
  static Expected<Request, std::string> prepare(TaskCall& call) {
    auto gate = call.gate();
    // A failure here replies with its text before any job is queued.
    auto location = default_wallet_path();
    if (!location) return fail(std::move(location.error()));
    return Request{std::move(*location), std::move(gate)};
  }
  static auto run(const CommandJobs& jobs, Request request) {
    return jobs.archive_default_wallet(std::move(request.location), std::move(request.gate));
  }
};

struct LocalNodeStatusCommand {
  struct Nothing {};
  // Has no arguments to read, so `prepare` never fails and every call reaches the job.
  static Expected<Nothing, std::string> prepare(TaskCall&) { return Nothing{}; }
  static auto run(const CommandJobs& jobs, Nothing) { return jobs.local_node_status(); }
};

// No job: the default location is found in the task itself.
asio::awaitable<void> wallet_default_path_body(TaskCall call) {
  auto location = default_wallet_path();
  if (!location) {
    call.fail_with_text(location.error());
    co_return;
  }
  // The reply holds display text for the folder and the full path, built from the location found
  // above.
  call.succeed(serialize_command_result(WalletDefaultPath{platform::path_display_text(location->directory),
                                                          platform::path_display_text(location->path)}));
}

std::string_view interrupted_text(CommandName name) {
  // Recovery-phrase viewing and restoring share one text. Commands with no case of their own get
  // the generic text after the switch.
  switch (name) {
    case CommandName::OpenWallet: return "фоновая операция открытия кошелька была прервана";
    case CommandName::CreateWallet: return "фоновая операция создания кошелька была прервана";
    case CommandName::CreateSubaddress: return "фоновая операция создания дополнительного адреса прервана";
    case CommandName::WalletRecoveryPhrase:
    case CommandName::RestoreWalletFromRecoveryPhrase: return "операция восстановления была прервана";
    case CommandName::ChangeWalletPassword: return "фоновая операция смены пароля была прервана";
    case CommandName::BackupWalletFile: return "фоновая операция резервного копирования была прервана";
    case CommandName::SaveReceiveAddressRecord: return "операция экспорта адресной записи была прервана";
    case CommandName::VerifyRecipientAddressRecord: return "операция проверки адресной записи была прервана";
    case CommandName::WalletFileStatus: return "проверка файла кошелька была прервана";
    case CommandName::WalletArchiveDefaultWallet: return "архивирование файла кошелька было прервано";
    // These two have no job; only a fault in the task itself ends them early.
    case CommandName::WalletDefaultPath:
    case CommandName::WalletSaveDialogDefaultPath:
    case CommandName::LocalNodeStatus: break;
  }
  return "команда была прервана";
}

// Each command type gets its own `run_command_body` instance. The `TaskCall` moves into the
// coroutine, which runs detached on the runtime.
template <class Command>
void spawn_body(TaskCall call, const CommandServices& services) {
  services.runtime.spawn(run_command_body<Command>(std::move(call), services));
}

}  // namespace

CommandReply interrupted_reply(CommandName name) {
  // An interrupted node check is reported as a success whose status says the local explorer could
  // not be checked, so the caller sees an unreachable node, not an error. Every other command gets
  // an Error reply with its interrupted text.
  if (name == CommandName::LocalNodeStatus) {
    return {CommandReply::Outcome::Success,
            serialize_command_result(
                node::LocalNodeStatus::unreachable("Не удалось проверить локальный обозреватель Tessal."))};
  }
  return {CommandReply::Outcome::Error, serialize_text_result(interrupted_text(name))};
}

// The interrupted reply is worked out before dispatch and stored in the `TaskCall`, so a body torn
// down at any point still has a reply to send.
void start_command_task(CommandName name, CommandCall call, const CommandServices& services) {
  TaskCall task_call(std::move(call), interrupted_reply(name));
  switch (name) {
    case CommandName::OpenWallet:
      return spawn_body<WalletOpenCommand<&CommandJobs::open_wallet>>(std::move(task_call), services);
    case CommandName::CreateWallet:
      return spawn_body<WalletOpenCommand<&CommandJobs::create_wallet>>(std::move(task_call), services);
    case CommandName::CreateSubaddress:
      return spawn_body<WalletOpenCommand<&CommandJobs::create_subaddress>>(std::move(task_call), services);
    case CommandName::WalletRecoveryPhrase:
      return spawn_body<WalletOpenCommand<&CommandJobs::wallet_recovery_phrase>>(std::move(task_call), services);
    case CommandName::RestoreWalletFromRecoveryPhrase:
      return spawn_body<RestoreCommand>(std::move(task_call), services);
    case CommandName::ChangeWalletPassword: return spawn_body<ChangePasswordCommand>(std::move(task_call), services);
    case CommandName::BackupWalletFile: return spawn_body<BackupCommand>(std::move(task_call), services);
    case CommandName::SaveReceiveAddressRecord:
      return spawn_body<SaveAddressRecordCommand>(std::move(task_call), services);
    case CommandName::VerifyRecipientAddressRecord:
      return spawn_body<VerifyAddressRecordCommand>(std::move(task_call), services);
    case CommandName::WalletFileStatus: return spawn_body<WalletFileStatusCommand>(std::move(task_call), services);
    case CommandName::WalletArchiveDefaultWallet:
      return spawn_body<ArchiveDefaultWalletCommand>(std::move(task_call), services);
    case CommandName::LocalNodeStatus: return spawn_body<LocalNodeStatusCommand>(std::move(task_call), services);
    // Spawned directly rather than through `run_command_body`, because it has no `prepare`/`run`
    // pair and no job.
    case CommandName::WalletDefaultPath: return services.runtime.spawn(wallet_default_path_body(std::move(task_call)));
    // Nothing is spawned for this name, and `task_call` goes out of scope when the function
    // returns.
    case CommandName::WalletSaveDialogDefaultPath: break;  // synchronous: the router runs it
  }
}

}  // namespace tessal::commands
