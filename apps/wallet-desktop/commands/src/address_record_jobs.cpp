// Exporting a signed address record to a ".tslr" file, and checking a record
// file received from someone else against the short address they gave. The
// window of both is [now, now + 30 days]; neither takes the wallet gate.
#include <new>
#include <span>

#include "tessal/commands/error_texts.hpp"
#include "tessal/commands/jobs.hpp"
#include "tessal/commands/unix_clock.hpp"
#include "tessal/core/address_record.hpp"
#include "tessal/core/wallet_files.hpp"
#include "tessal/platform/files.hpp"

namespace tessal::commands {
namespace {

constexpr std::string_view kWrongRecordSizeText = "файл адресной записи имеет неверный размер";
constexpr std::string_view kBadShortAddressText = "короткий адрес повреждён или имеет неверный формат";

// A hash the library could not compute says nothing about the address or the
// record; every other failure gets the job's own text.
std::string address_failure_text(const AddressError& error, std::string_view otherwise) {
  return std::string(error.kind == AddressError::Kind::HashUnavailable ? kHashUnavailableText : otherwise);
}

// Up to limit + 1 bytes of an open file, so a file that grew shows as too long.
Expected<std::vector<std::uint8_t>, platform::IoError> read_at_most(platform::File& file,
                                                                    std::vector<std::uint8_t> buffer,
                                                                    std::size_t limit) {
  buffer.resize(limit + 1);
  std::size_t total = 0;
  while (total < buffer.size()) {
    const auto count = file.read_some(std::span<std::uint8_t>(buffer).subspan(total));
    if (!count) return fail(count.error());
    if (*count == 0) break;
    total += *count;
  }
  buffer.resize(total);
  return buffer;
}

}  // namespace

JobOutcome<void> save_receive_address_record_blocking(AddressRecordExport request) {
  if (request.record.size() != kAddressRecordBytes) return fail(std::string(kWrongRecordSizeText));
  const auto address = parse_short_address(request.address);
  if (!address) return fail(address_failure_text(address.error(), kBadShortAddressText));
  const auto window = current_address_record_window();
  if (!window) return fail(window.error());
  const NetworkProfileId network = NetworkProfileId::mainnet();
  if (auto verified = verify_address_record(request.record, *address, network, window->low, window->high, std::nullopt);
      !verified) {
    return fail(address_failure_text(verified.error(), "подпись, сеть или срок действия записи не прошли проверку"));
  }

  // Written to a temporary file, flushed, then moved under the name without
  // replacing anything: a crash never leaves a truncated record there.
  const std::filesystem::path record_path = request.record_path;
  auto created = create_file_exclusive(record_path, request.record);
  if (created) return {};
  const WalletCoreError& error = created.error();
  // The complete record is flushed and in place; only the folder entry was
  // not confirmed, which a plain create-and-flush never asks for either.
  if (error.kind == WalletCoreError::Kind::DirectorySync) return {};
  // A record already under its name whose last flush failed is taken back.
  if (error.context == WalletIoContext::SyncCreatedEncryptedWalletFile) (void)platform::remove_file(record_path);
  return fail(describe_write_error(record_path, error.io));
}

JobOutcome<VerifiedAddressRecord> verify_recipient_address_record_blocking(std::string address,
                                                                           std::string record_path) {
  const auto short_address = parse_short_address(address);
  if (!short_address) return fail(address_failure_text(short_address.error(), kBadShortAddressText));

  const std::filesystem::path path = record_path;
  auto file = platform::File::open_for_reading(path);
  if (!file) return fail(describe_write_error(path, file.error()));
  // The size of the file just opened, not of whatever the path names by now.
  const auto size = file->size();
  if (!size) return fail(describe_write_error(path, size.error()));
  if (*size != kAddressRecordBytes) return fail(std::string(kWrongRecordSizeText));

  std::vector<std::uint8_t> buffer;
  try {
    buffer.reserve(kAddressRecordBytes + 1);
  } catch (const std::bad_alloc&) {
    return fail(std::string("недостаточно памяти для чтения адресной записи"));
  }
  auto bytes = read_at_most(*file, std::move(buffer), kAddressRecordBytes);
  if (!bytes) return fail(describe_write_error(path, bytes.error()));
  // Only read: a failing close loses nothing.
  (void)file->close();
  if (bytes->size() != kAddressRecordBytes) return fail(std::string("файл адресной записи изменился во время чтения"));

  const auto window = current_address_record_window();
  if (!window) return fail(window.error());
  const NetworkProfileId network = NetworkProfileId::mainnet();
  const auto record = verify_address_record(*bytes, *short_address, network, window->low, window->high, std::nullopt);
  if (!record) {
    return fail(address_failure_text(record.error(), "подпись, сеть, срок или привязка записи к адресу не прошли проверку"));
  }
  return VerifiedAddressRecord{record->sequence, record->expiry, static_cast<std::uint16_t>(kNetworkProfileVersion)};
}

}  // namespace tessal::commands
