/*
 * Pins the exact JSON that serialize_command_result writes for each result record. Keys are
 * camelCase and come in a fixed order, and unset optionals are written as null. Byte vectors
 * become arrays of decimal numbers with no spaces, and the 128-bit atomic total is written as a
 * quoted decimal string. The last test covers the plain text helpers: string escaping, optional
 * text and null.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "tessal/commands/result_records.hpp"

namespace tessal::commands {
namespace {

// networkProfileVersion is written as 3 even though this test never sets it. Every subaddress
// field left unset is written as null.
TEST(ResultRecords, WalletSummaryWithoutSubaddress) {
  WalletSummary summary;
  summary.receive_address = "tsl2:abc";
  // Bytes are written as numbers, so 255 stays 255 rather than becoming a character.
  summary.receive_record = {0, 255, 7};
  summary.note_count = 2;
  // totalAtomic is quoted ("15") while noteCount stays a bare number, so large totals survive JSON
  // readers that lose precision on big numbers.
  summary.total_atomic = 15;
  summary.note_store_status = "готово";
  EXPECT_EQ(serialize_command_result(summary),
            R"({"receiveAddress":"tsl2:abc","receiveRecord":[0,255,7],"subaddressAddress":null,)"
            R"("subaddressRecord":null,"subaddressIndex":null,"networkProfileVersion":3,"noteCount":2,)"
            R"("totalAtomic":"15","noteStoreStatus":"готово"})");
}

// With the note count and total unset, both are written as null. An empty receive record is
// written as [] rather than null.
TEST(ResultRecords, WalletSummaryWithSubaddressAndUnusableStore) {
  WalletSummary summary;
  summary.receive_address = "a";
  summary.subaddress_address = "b";
  summary.subaddress_record = std::vector<std::uint8_t>{1};
  summary.subaddress_index = 4;
  summary.note_store_status = "s";
  EXPECT_EQ(serialize_command_result(summary),
            R"({"receiveAddress":"a","receiveRecord":[],"subaddressAddress":"b","subaddressRecord":[1],)"
            R"("subaddressIndex":4,"networkProfileVersion":3,"noteCount":null,"totalAtomic":null,"noteStoreStatus":"s"})");
}

TEST(ResultRecords, TotalsAbove64BitsAreWrittenInFull) {
  WalletSummary summary;
  // 21,000,000,000 × 1,000,000,000 = 21,000,000,000,000,000,000, which is above the uint64 maximum
  // (about 1.8 × 10^19). The cast comes first so the multiplication happens in 128 bits and does
  // not wrap.
  summary.total_atomic = static_cast<uint128>(21'000'000'000ull) * 1'000'000'000ull;
  summary.note_count = 1;
  EXPECT_NE(serialize_command_result(summary).find(R"("totalAtomic":"21000000000000000000")"), std::string::npos);
  // Zero must be written as "0", not as an empty string.
  summary.total_atomic = 0;
  EXPECT_NE(serialize_command_result(summary).find(R"("totalAtomic":"0")"), std::string::npos);
}

TEST(ResultRecords, FullRecordIsAnArrayOf8841Numbers) {
  CreatedSubaddress created{"tsl2:x", std::vector<std::uint8_t>(8841, 255), 0, 1};
  const std::string json = serialize_command_result(created);
  // The record is the only array in this JSON, so the first '[' and the first ']' bound it
  // exactly.
  const auto open = json.find('['), close = json.find(']');
  const std::string array = json.substr(open + 1, close - open - 1);
  // 8841 elements joined by commas give 8840 commas.
  EXPECT_EQ(std::count(array.begin(), array.end(), ','), 8840);
  EXPECT_EQ(array.find(' '), std::string::npos);
  // The two indexes follow the array, account before address.
  EXPECT_EQ(json.substr(close), R"(],"accountIndex":0,"addressIndex":1})");
}

TEST(ResultRecords, SmallRecords) {
  EXPECT_EQ(serialize_command_result(WalletFileStatus{true, false}), R"({"exists":true,"isFile":false})");
  EXPECT_EQ(serialize_command_result(WalletDefaultPath{"/d/wallets", "/d/wallets/Tessal Wallet.tslw"}),
            R"({"directory":"/d/wallets","path":"/d/wallets/Tessal Wallet.tslw"})");
  // Integer fields are bare numbers, not quoted strings as totalAtomic is.
  EXPECT_EQ(serialize_command_result(VerifiedAddressRecord{1700000000, 1702592000, 3}),
            R"({"sequence":1700000000,"expiresAtUnixSeconds":1702592000,"networkProfileVersion":3})");
}

TEST(ResultRecords, NodeStatus) {
  // A default node status writes false for both flags and null for the three optionals.
  node::LocalNodeStatus unreachable;
  unreachable.message = "узел недоступен";
  EXPECT_EQ(serialize_command_result(unreachable),
            R"({"apiReachable":false,"chainInitialized":false,"networkMatches":null,"height":null,"tipHash":null,)"
            R"("message":"узел недоступен"})");
  node::LocalNodeStatus ready;
  ready.api_reachable = ready.chain_initialized = true;
  ready.network_matches = true;
  // Height is a string field, so leading zeros such as "0012" pass through unchanged.
  ready.height = "0012";
  ready.tip_hash = std::string(64, 'a');
  ready.message = "m";
  EXPECT_EQ(serialize_command_result(ready),
            R"({"apiReachable":true,"chainInitialized":true,"networkMatches":true,"height":"0012","tipHash":")" +
                std::string(64, 'a') + R"(","message":"m"})");
}

TEST(ResultRecords, StringEscaping) {
  EXPECT_EQ(serialize_text_result("a\"b\\c\nd\te\rf\bg\fh\x01i\x1fj Ж"),
            "\"a\\\"b\\\\c\\nd\\te\\rf\\bg\\fh\\u0001i\\u001fj Ж\"");
  EXPECT_EQ(serialize_optional_text_result(std::nullopt), "null");
  EXPECT_EQ(serialize_optional_text_result(std::string("/w/a.tslw")), "\"/w/a.tslw\"");
  EXPECT_EQ(serialize_null_result(), "null");
}

}  // namespace
}  // namespace tessal::commands
