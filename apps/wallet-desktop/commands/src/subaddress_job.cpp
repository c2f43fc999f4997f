// Issuing the next sub-address of a wallet: the index comes from the note
// store's sub-address range, and counts as issued once the store holding the
// new range is in place.
#include <limits>

#include "tessal/commands/error_texts.hpp"
#include "tessal/commands/jobs.hpp"
#include "tessal/commands/unix_clock.hpp"
#include "tessal/core/note_store.hpp"
#include "tessal/core/receive_identity.hpp"
#include "tessal/core/wallet_file_ops.hpp"
#include "tessal/platform/files.hpp"
#include "written_in_place.hpp"

namespace tessal::commands {
namespace {

struct SubaddressSlot {
  std::uint32_t account_index = 0;
  std::uint32_t address_index = 0;
};

// Another program may have created the store since the existence test; a
// store written whose folder was not confirmed is in place all the same.
Expected<void, WalletCoreError> ignore_existing_note_store(Expected<void, WalletCoreError> written) {
  if (written_in_place(written)) return {};
  if (written.error().kind == WalletCoreError::Kind::Io &&
      written.error().io.kind == platform::IoErrorKind::AlreadyExists) {
    return {};
  }
  return written;
}

// Writes the store beside the wallet when there is none: the bundle's own
// store for a backup bundle, an empty one for a plain wallet file.
Expected<void, std::string> ensure_note_store(const std::string& store_path, const OpenedWallet& wallet,
                                              const NetworkProfileId& network) {
  const auto existence = platform::file_existence(store_path);
  if (!existence) return fail(describe_write_error(store_path, existence.error()));
  if (*existence == platform::Existence::Exists) return {};
  if (wallet.carried_note_store) {
    if (!ignore_existing_note_store(
            restore_note_store_from_backup(store_path, wallet.seed, network, *wallet.carried_note_store))) {
      return fail(std::string("не удалось восстановить зашифрованные заметки кошелька"));
    }
    return {};
  }
  if (!ignore_existing_note_store(create_empty_note_store_file(store_path, wallet.seed, network))) {
    return fail(std::string("не удалось создать зашифрованное состояние сканирования"));
  }
  return {};
}

// Account 0, index 0 for a store that issued none; otherwise the next index
// of the stored account, at most 63.
Expected<SubaddressSlot, std::string> next_subaddress_slot(const std::optional<SubaddressRange>& range) {
  if (!range) return SubaddressSlot{};
  if (range->highest_issued_index >= kMaxSubaddressIndex) {
    return fail("достигнут предел дополнительных адресов (" + std::to_string(kMaxSubaddressIndex) + ")");
  }
  if (range->highest_issued_index == std::numeric_limits<std::uint32_t>::max()) {
    return fail(std::string("достигнут предел дополнительных адресов"));
  }
  return SubaddressSlot{range->account_index, range->highest_issued_index + 1};
}

JobOutcome<CreatedSubaddress> issue_subaddress(const WalletOpenRequest& request) {
  const NetworkProfileId network = NetworkProfileId::mainnet();
  auto wallet = open_wallet_file(request.wallet_path, request.password.bytes(), network);
  if (!wallet) return fail(describe_wallet_open_error(std::move(wallet.error())));

  const std::string store_path = note_store_path(request.wallet_path);
  if (auto ensured = ensure_note_store(store_path, *wallet, network); !ensured) return fail(std::move(ensured.error()));

  // The notes wipe their secrets when released, on every path below.
  auto opened = read_note_store_file(store_path, wallet->seed, network);
  if (!opened) return fail(std::string("зашифрованное состояние кошелька не прошло проверку"));

  const auto slot = next_subaddress_slot(opened->range);
  if (!slot) return fail(slot.error());

  auto store = build_note_store(network, std::move(opened->notes));
  if (!store) return fail(std::string("заметки кошелька не прошли структурную проверку"));
  // Issuing a sub-address always leaves the store without a scan cursor.
  store->range = SubaddressRange{slot->account_index, slot->address_index};
  store->cursor.reset();

  const auto window = current_address_record_window();
  if (!window) return fail(window.error());

  const auto identity = derive_subaddress_receive_identity(wallet->seed, network, slot->account_index,
                                                           slot->address_index, window->low, window->high);
  if (!identity) return fail(std::string("не удалось вывести и подписать дополнительный адрес"));
  auto address = receive_identity_short_address(*identity);
  if (!address) return fail(std::string("не удалось закодировать дополнительный адрес"));

  CreatedSubaddress created;
  created.address = std::move(*address);
  created.record.assign(identity->record.begin(), identity->record.end());
  created.account_index = slot->account_index;
  created.address_index = slot->address_index;

  // Issued once the new store is in place, even if its folder was not
  // confirmed: the next call must not issue this index again.
  if (!written_in_place(
          replace_note_store_file(store_path, wallet->seed, network, store->notes(), store->range, store->cursor))) {
    return fail(std::string("не удалось сохранить диапазон дополнительных адресов"));
  }
  return created;
}

}  // namespace

JobOutcome<CreatedSubaddress> create_subaddress_blocking(WalletOpenRequest request) {
  return run_gated(*request.gate, [&]() -> JobOutcome<CreatedSubaddress> {
    if (auto text = check_password(request.password, PasswordRule::ExistingWallet)) return fail(std::move(*text));
    return issue_subaddress(request);
  });
}

}  // namespace tessal::commands
