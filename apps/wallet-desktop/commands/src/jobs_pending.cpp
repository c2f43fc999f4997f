// Jobs whose workflows are not written yet answer with a plain text. Each
// workflow file replaces its entry here when it lands.
#include "tessal/commands/jobs.hpp"

namespace tessal::commands {
namespace {

constexpr const char* kNotBuiltYet = "команда ещё не реализована";

}  // namespace

JobOutcome<CreatedSubaddress> create_subaddress_blocking(WalletOpenRequest) { return fail(std::string(kNotBuiltYet)); }
JobOutcome<SecureString> wallet_recovery_phrase_blocking(WalletOpenRequest) { return fail(std::string(kNotBuiltYet)); }
JobOutcome<void> change_wallet_password_blocking(PasswordChangeRequest) { return fail(std::string(kNotBuiltYet)); }
JobOutcome<void> backup_wallet_file_blocking(BackupRequest) { return fail(std::string(kNotBuiltYet)); }
JobOutcome<WalletFileStatus> wallet_file_status_blocking(std::string) { return fail(std::string(kNotBuiltYet)); }
JobOutcome<void> save_receive_address_record_blocking(AddressRecordExport) { return fail(std::string(kNotBuiltYet)); }
JobOutcome<VerifiedAddressRecord> verify_recipient_address_record_blocking(std::string, std::string) {
  return fail(std::string(kNotBuiltYet));
}
JobOutcome<std::optional<std::string>> archive_default_wallet(DefaultWalletLocation) {
  return fail(std::string(kNotBuiltYet));
}

}  // namespace tessal::commands
