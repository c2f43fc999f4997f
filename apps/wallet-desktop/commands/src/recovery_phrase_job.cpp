// Showing a wallet's recovery phrase: the 24 words of its seed.
#include "tessal/commands/error_texts.hpp"
#include "tessal/commands/jobs.hpp"
#include "tessal/core/recovery_phrase.hpp"
#include "tessal/core/wallet_file_ops.hpp"

namespace tessal::commands {

JobOutcome<SecureString> wallet_recovery_phrase_blocking(WalletOpenRequest request) {
  return run_gated(*request.gate, [&]() -> JobOutcome<SecureString> {
    if (auto text = check_password(request.password, PasswordRule::ExistingWallet)) return fail(std::move(*text));
    const NetworkProfileId network = NetworkProfileId::mainnet();
    // A plain wallet file or a backup bundle; the seed is wiped when `wallet` goes.
    auto wallet = open_wallet_file(request.wallet_path, request.password.bytes(), network);
    if (!wallet) return fail(describe_wallet_open_error(std::move(wallet.error())));
    // The phrase's buffer has exactly its length and wipes itself when released.
    auto phrase = recovery_phrase_from_seed(wallet->seed);
    if (!phrase) return fail(std::string("не удалось подготовить фразу восстановления"));
    return std::move(*phrase);
  });
}

}  // namespace tessal::commands
