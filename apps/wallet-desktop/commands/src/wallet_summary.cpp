/*
 * Builds the summary a wallet job returns: the signed primary address with its record, then what
 * the note store beside the wallet holds. A missing store is created empty; a store that cannot be
 * read only changes the status text, while failing to derive or encode an address fails the whole
 * job. The newest sub-address is derived again from the seed and the store's range, after the
 * notes have been wiped.
 */
#include "tessal/commands/wallet_summary.hpp"

#include <new>
#include <optional>

#include "tessal/commands/paths.hpp"
#include "tessal/commands/unix_clock.hpp"
#include "tessal/core/address_record.hpp"
#include "tessal/core/receive_identity.hpp"
#include "tessal/core/wallet_file_ops.hpp"
#include "tessal/platform/files.hpp"
#include "written_in_place.hpp"

namespace tessal::commands {
namespace {

constexpr std::string_view kStoreUnavailableText =
    "Локальная копия заметок недоступна или не прошла проверку. Существующий файл не изменён.";
constexpr std::string_view kTotalOverflowText = "Локальная сумма заметок превышает допустимый диапазон.";

// Reads the note store beside the wallet, or creates an empty one. Nothing
// when the store cannot be tested, read or created: it is then left as it is.
std::optional<OpenedNoteStore> obtain_note_store(const std::string& store_path, const WalletSeed& seed,
                                                 const NetworkProfileId& network) {
  const auto existence = platform::file_existence(store_path);
  if (!existence) return std::nullopt;
  if (*existence == platform::Existence::Missing) {
    auto created = create_empty_note_store_file(store_path, seed, network);
    // Created, its folder entry confirmed or not: the empty store is in place.
    if (written_in_place(created)) return OpenedNoteStore{};
    // Another program created the store between the existence test and the create; that store is
    // then read like any other.
    const bool raced = created.error().kind == WalletCoreError::Kind::Io &&
                       created.error().io.kind == platform::IoErrorKind::AlreadyExists;
    if (!raced) return std::nullopt;
  }
  auto opened = read_note_store_file(store_path, seed, network);
  if (!opened) return std::nullopt;
  return std::move(*opened);
}

std::string cursor_line(std::string_view lead, const ScanCursor& cursor) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string line(lead);
  line += " Сохранённый курсор: блок " + std::to_string(cursor.height) + ", хэш ";
  // Only the first 8 bytes of the hash are shown, two hex digits each: a byte 0xa7 gives "a7", so
  // the line holds 16 digits.
  for (std::size_t i = 0; i < 8; ++i) {
    line += kHex[cursor.block_hash[i] >> 4];
    line += kHex[cursor.block_hash[i] & 0x0f];
  }
  line += "…; он не сверялся с текущей цепочкой.";
  return line;
}

std::string store_status(const OpenedNoteStore& store) {
  const bool empty = store.notes.empty();
  // Four texts: with or without notes, each with or without a saved cursor; the cursor variants
  // append its height and hash prefix.
  if (!store.cursor) {
    return empty ? "Локальных записей пока нет; сканирование сети ещё не подключено."
                 : "Это локальная сводка; актуальность цепочки пока не проверяется.";
  }
  return cursor_line(empty ? "Локальных записей в кошельке нет."
                           : "Это локальная сводка; актуальность цепочки не проверена.",
                     *store.cursor);
}

std::optional<uint128> total_of(const std::vector<PrivateNote>& notes) {
  uint128 total = 0;
  for (const auto& note : notes) {
    // Tests the room left before adding, so the sum never wraps: with total at the maximum minus
    // 5, an amount of 6 gives nothing.
    if (note.amount > ~static_cast<uint128>(0) - total) return std::nullopt;
    total += note.amount;
  }
  return total;
}

}  // namespace

JobOutcome<WalletSummary> build_wallet_summary_at(const WalletSeed& seed, const std::string& wallet_path,
                                                  const Expected<std::uint64_t, std::string>& now) {
  // Taking now as a parameter lets the window be computed from any given time;
  // build_wallet_summary passes the current clock.
  if (!now) return fail(now.error());
  const auto window = address_record_window(*now);
  if (!window) return fail(window.error());
  const NetworkProfileId network = NetworkProfileId::mainnet();

  auto primary = derive_primary_receive_identity(seed, network, window->low, window->high);
  if (!primary) return fail(std::string("не удалось вывести и подписать короткий адрес кошелька"));
  auto primary_address = receive_identity_short_address(*primary);
  if (!primary_address) return fail(std::string("не удалось закодировать короткий адрес кошелька"));

  WalletSummary summary;
  summary.receive_address = std::move(*primary_address);
  // Only allocation failure is caught here; it becomes a failed job instead of an exception.
  try {
    summary.receive_record.assign(primary->record.begin(), primary->record.end());
  } catch (const std::bad_alloc&) {
    return fail(std::string("недостаточно памяти для адресной записи"));
  }

  auto store = obtain_note_store(note_store_path(wallet_path), seed, network);
  // The job still succeeds with just the primary address; note count, total and sub-address stay
  // empty.
  if (!store) {
    summary.note_store_status = std::string(kStoreUnavailableText);
    return summary;
  }
  const auto total = total_of(store->notes);
  // Copied out because store is released below, before the sub-address is derived.
  std::optional<SubaddressRange> range = store->range;
  // On overflow the status says so, count and total stay empty, and no sub-address is added.
  if (!total) {
    summary.note_store_status = std::string(kTotalOverflowText);
  } else {
    summary.note_store_status = store_status(*store);
    summary.note_count = store->notes.size();
    summary.total_atomic = *total;
  }
  // The notes are wiped and the store dropped before deriving the sub-address, so they are not
  // held through that work.
  wipe_note_slice(store->notes);
  store.reset();
  if (!total || !range) return summary;

  // The highest issued index is the newest sub-address; it is signed with the same window as the
  // primary record.
  auto subaddress = derive_subaddress_receive_identity(seed, network, range->account_index,
                                                       range->highest_issued_index, window->low, window->high);
  if (!subaddress) return fail(std::string("не удалось восстановить дополнительный адрес кошелька"));
  auto subaddress_text = receive_identity_short_address(*subaddress);
  if (!subaddress_text) return fail(std::string("не удалось закодировать дополнительный адрес кошелька"));
  summary.subaddress_address = std::move(*subaddress_text);
  summary.subaddress_record = std::vector<std::uint8_t>(subaddress->record.begin(), subaddress->record.end());
  summary.subaddress_index = range->highest_issued_index;
  return summary;
}

JobOutcome<WalletSummary> build_wallet_summary(const WalletSeed& seed, const std::string& wallet_path) {
  return build_wallet_summary_at(seed, wallet_path, current_unix_seconds());
}

}  // namespace tessal::commands
