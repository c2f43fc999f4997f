/*
 * Turns each command's result into one JSON text: every overload starts a JsonWriter, writes its
 * fields in a fixed key order, closes the object and takes the finished text out of the writer. An
 * absent optional value is written as an explicit null under its key rather than leaving the key
 * out. The text, optional-text and null overloads produce a bare JSON value, not an object.
 */
#include "tessal/commands/result_records.hpp"

#include "tessal/commands/json_writer.hpp"

namespace tessal::commands {

std::string serialize_command_result(const WalletSummary& summary) {
  JsonWriter json;
  json.begin_object();
  json.key("receiveAddress").string(summary.receive_address);
  json.key("receiveRecord").bytes(summary.receive_record);
  json.key("subaddressAddress").optional_string(summary.subaddress_address);
  // Each if/else pair writes null for an empty optional, so the key is present in the object
  // either way.
  if (summary.subaddress_record) json.key("subaddressRecord").bytes(*summary.subaddress_record);
  else json.key("subaddressRecord").null();
  if (summary.subaddress_index) json.key("subaddressIndex").unsigned_number(*summary.subaddress_index);
  else json.key("subaddressIndex").null();
  json.key("networkProfileVersion").unsigned_number(summary.network_profile_version);
  if (summary.note_count) json.key("noteCount").unsigned_number(*summary.note_count);
  else json.key("noteCount").null();
  // The total goes out as a decimal string, for example "18446744073709551616" for 2^64, because a
  // 128-bit amount exceeds what JSON readers that parse numbers as doubles can hold exactly.
  if (summary.total_atomic) json.key("totalAtomic").string(decimal_text(*summary.total_atomic));
  else json.key("totalAtomic").null();
  json.key("noteStoreStatus").string(summary.note_store_status);
  json.end_object();
  // take() is reached through std::move, so this is the writer's last use.
  return std::move(json).take();
}

std::string serialize_command_result(const CreatedSubaddress& created) {
  JsonWriter json;
  json.begin_object();
  json.key("address").string(created.address);
  json.key("record").bytes(created.record);
  json.key("accountIndex").unsigned_number(created.account_index);
  json.key("addressIndex").unsigned_number(created.address_index);
  json.end_object();
  return std::move(json).take();
}

std::string serialize_command_result(const WalletFileStatus& status) {
  JsonWriter json;
  json.begin_object();
  json.key("exists").boolean(status.exists);
  json.key("isFile").boolean(status.is_file);
  json.end_object();
  return std::move(json).take();
}

std::string serialize_command_result(const WalletDefaultPath& location) {
  JsonWriter json;
  json.begin_object();
  json.key("directory").string(location.directory);
  json.key("path").string(location.path);
  json.end_object();
  return std::move(json).take();
}

std::string serialize_command_result(const VerifiedAddressRecord& record) {
  JsonWriter json;
  json.begin_object();
  json.key("sequence").unsigned_number(record.sequence);
  json.key("expiresAtUnixSeconds").unsigned_number(record.expires_at_unix_seconds);
  json.key("networkProfileVersion").unsigned_number(record.network_profile_version);
  json.end_object();
  return std::move(json).take();
}

std::string serialize_command_result(const node::LocalNodeStatus& status) {
  JsonWriter json;
  json.begin_object();
  json.key("apiReachable").boolean(status.api_reachable);
  json.key("chainInitialized").boolean(status.chain_initialized);
  if (status.network_matches) json.key("networkMatches").boolean(*status.network_matches);
  else json.key("networkMatches").null();
  json.key("height").optional_string(status.height);
  json.key("tipHash").optional_string(status.tip_hash);
  json.key("message").string(status.message);
  json.end_object();
  return std::move(json).take();
}

// A lone JSON string value with no surrounding object.
std::string serialize_text_result(std::string_view text) {
  JsonWriter json;
  json.string(text);
  return std::move(json).take();
}

std::string serialize_optional_text_result(const std::optional<std::string>& text) {
  JsonWriter json;
  json.optional_string(text);
  return std::move(json).take();
}

// The literal JSON null, for commands that answer with no value.
std::string serialize_null_result() { return "null"; }

}  // namespace tessal::commands
