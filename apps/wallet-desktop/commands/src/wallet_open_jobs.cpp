// The three jobs that end in a wallet summary: open an existing wallet file,
// create a new wallet from fresh randomness, restore one from its phrase.
#include "tessal/commands/error_texts.hpp"
#include "tessal/commands/jobs.hpp"
#include "tessal/commands/wallet_summary.hpp"
#include "tessal/core/recovery_phrase.hpp"
#include "tessal/core/wallet_file_ops.hpp"
#include "tessal/platform/files.hpp"
#include "written_in_place.hpp"

namespace tessal::commands {
namespace {

constexpr std::string_view kPathTakenText =
    "файл по выбранному пути уже существует; выберите новое имя, чтобы сохранить его без перезаписи";

// The wallet path must be free before any randomness is drawn or any phrase parsed.
std::optional<std::string> refuse_taken_path(const std::string& wallet_path) {
  const auto existence = platform::file_existence(wallet_path);
  if (!existence) return describe_write_error(wallet_path, existence.error());
  if (*existence == platform::Existence::Exists) return std::string(kPathTakenText);
  return std::nullopt;
}

// Seals the seed into the new file, then summarises; the seed is the caller's.
JobOutcome<WalletSummary> write_and_summarise(const std::string& wallet_path, const WalletSeed& seed,
                                              const SecretString& password) {
  auto written = write_new_wallet_file(wallet_path, seed, password.bytes());
  if (!written) return fail(describe_wallet_save_error(std::move(written.error())));
  return build_wallet_summary(seed, wallet_path);
}

bool is_already_exists(const WalletCoreError& error) {
  return error.kind == WalletCoreError::Kind::Io && error.io.kind == platform::IoErrorKind::AlreadyExists;
}

}  // namespace

JobOutcome<WalletSummary> open_wallet_blocking(WalletOpenRequest request) {
  return run_gated(*request.gate, [&]() -> JobOutcome<WalletSummary> {
    if (auto text = check_password(request.password, PasswordRule::ExistingWallet)) return fail(*text);
    const NetworkProfileId network = NetworkProfileId::mainnet();
    auto opened = open_wallet_file(request.wallet_path, request.password.bytes(), network);
    if (!opened) return fail(describe_wallet_open_error(std::move(opened.error())));

    if (opened->carried_note_store) {
      const std::string store_path = note_store_path(request.wallet_path);
      const auto existence = platform::file_existence(store_path);
      if (!existence) return fail(describe_write_error(store_path, existence.error()));
      if (*existence == platform::Existence::Missing) {
        auto restored = restore_note_store_from_backup(store_path, opened->seed, network, *opened->carried_note_store);
        // Restored (its folder entry confirmed or not), or another program's
        // store appeared meanwhile: either way a store lies beside the wallet.
        if (!written_in_place(restored) && !is_already_exists(restored.error())) {
          return fail(std::string("резервная копия проверена, но не удалось безопасно восстановить её заметки"));
        }
      }
    }
    return build_wallet_summary(opened->seed, request.wallet_path);
  });
}

JobOutcome<WalletSummary> create_wallet_blocking(WalletOpenRequest request) {
  return run_gated(*request.gate, [&]() -> JobOutcome<WalletSummary> {
    if (auto text = check_password(request.password, PasswordRule::NewWallet)) return fail(*text);
    if (auto text = refuse_taken_path(request.wallet_path)) return fail(*text);
    auto seed = generate_wallet_seed();
    if (!seed) return fail(std::string("операционная система не предоставила безопасные случайные данные"));
    return write_and_summarise(request.wallet_path, *seed, request.password);
  });
}

JobOutcome<WalletSummary> restore_wallet_from_recovery_phrase_blocking(RestoreRequest request) {
  return run_gated(*request.gate, [&]() -> JobOutcome<WalletSummary> {
    if (auto text = check_password(request.password, PasswordRule::RestoredWallet)) return fail(*text);
    if (auto text = refuse_taken_path(request.wallet_path)) return fail(*text);
    auto canonical = canonical_recovery_phrase(request.phrase.view());
    if (!canonical) return fail(std::string("фраза восстановления недействительна или контрольная сумма не совпадает"));
    auto seed = seed_from_recovery_phrase(std::move(*canonical));
    if (!seed) return fail(std::string("не удалось восстановить ключ кошелька"));
    return write_and_summarise(request.wallet_path, *seed, request.password);
  });
}

}  // namespace tessal::commands
