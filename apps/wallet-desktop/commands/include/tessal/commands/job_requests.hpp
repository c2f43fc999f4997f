// The inputs a command body moves into its job. The job owns them; secrets
// are wiped and the gate handle dropped when the job ends.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tessal/commands/secret_string.hpp"
#include "tessal/commands/wallet_gate.hpp"

namespace tessal::commands {

struct WalletOpenRequest {
  SecretString password;
  std::string wallet_path;
  GateHandle gate;
};

struct BackupRequest {
  SecretString password;
  std::string source_path;
  std::string destination_path;
  GateHandle gate;
};

struct PasswordChangeRequest {
  SecretString current_password;
  SecretString new_password;
  std::string wallet_path;
  GateHandle gate;
};

struct RestoreRequest {
  SecretString password;
  std::string wallet_path;
  SecretString phrase;
  GateHandle gate;
};

struct AddressRecordExport {
  std::vector<std::uint8_t> record;
  std::string address;
  std::string record_path;
};

}  // namespace tessal::commands
