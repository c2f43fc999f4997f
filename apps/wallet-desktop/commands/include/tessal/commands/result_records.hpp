// The JSON answers of the commands: one compact object per record, keys in a
// fixed order, absent values as null, byte sequences as arrays of numbers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tessal/core/bytes.hpp"
#include "tessal/node_status/local_node_status.hpp"

namespace tessal::commands {

struct WalletSummary {
  std::string receive_address;
  std::vector<std::uint8_t> receive_record;
  std::optional<std::string> subaddress_address;
  std::optional<std::vector<std::uint8_t>> subaddress_record;
  std::optional<std::uint32_t> subaddress_index;
  std::uint16_t network_profile_version = 3;
  // Both absent when the note store is unusable or its total overflows.
  std::optional<std::uint64_t> note_count;
  std::optional<uint128> total_atomic;
  std::string note_store_status;
};

struct CreatedSubaddress {
  std::string address;
  std::vector<std::uint8_t> record;
  std::uint32_t account_index = 0;
  std::uint32_t address_index = 0;
};

struct WalletFileStatus {
  bool exists = false;
  bool is_file = false;
};

struct WalletDefaultPath {
  std::string directory;  // path texts
  std::string path;
};

struct VerifiedAddressRecord {
  std::uint64_t sequence = 0;
  std::uint64_t expires_at_unix_seconds = 0;
  std::uint16_t network_profile_version = 3;
};

[[nodiscard]] std::string serialize_command_result(const WalletSummary& summary);
[[nodiscard]] std::string serialize_command_result(const CreatedSubaddress& created);
[[nodiscard]] std::string serialize_command_result(const WalletFileStatus& status);
[[nodiscard]] std::string serialize_command_result(const WalletDefaultPath& location);
[[nodiscard]] std::string serialize_command_result(const VerifiedAddressRecord& record);
[[nodiscard]] std::string serialize_command_result(const node::LocalNodeStatus& status);

// Plain results: a string, a string or null, and null.
[[nodiscard]] std::string serialize_text_result(std::string_view text);
[[nodiscard]] std::string serialize_optional_text_result(const std::optional<std::string>& text);
[[nodiscard]] std::string serialize_null_result();

}  // namespace tessal::commands
