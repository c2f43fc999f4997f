// Shared pieces of the wallet-file operation tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "note_store/note_store_fixtures.hpp"
#include "tessal/core/backup_bundle.hpp"
#include "tessal/core/wallet_core_error.hpp"

namespace tessal {

inline void PrintTo(const WalletCoreError& error, std::ostream* out) { *out << "WalletCoreError(" << render(error) << ")"; }

}  // namespace tessal

namespace tessal::test {

using Bytes = std::vector<std::uint8_t>;

inline const ByteView kPassword = as_bytes("correct horse battery");
inline const ByteView kNewPassword = as_bytes("staple of the new password");

// The note store inside a bundle's bytes, read by the test's own offsets.
inline Bytes carried_store_of(const Bytes& bundle) {
  const std::size_t length = load_be32(bundle.data() + 10);
  return Bytes(bundle.begin() + 96, bundle.begin() + 96 + static_cast<std::ptrdiff_t>(length));
}

inline bool same_seed(const WalletSeed& a, const WalletSeed& b) {
  return std::equal(a.bytes().begin(), a.bytes().end(), b.bytes().begin());
}

// Notes, a range and a cursor that an empty store never has.
struct StoreContent {
  std::vector<PrivateNote> notes;
  SubaddressRange range{};
  ScanCursor cursor{};
};

inline StoreContent sample_content() {
  StoreContent content{make_notes(NetworkProfileId::mainnet(), 3), SubaddressRange{2, 5}, ScanCursor{}};
  content.cursor.height = 120'000;
  content.cursor.block_hash.fill(0xC7);
  return content;
}

inline void expect_content(const OpenedNoteStore& opened, const StoreContent& expected) {
  ASSERT_EQ(opened.notes.size(), expected.notes.size());
  for (std::size_t i = 0; i < expected.notes.size(); ++i) EXPECT_TRUE(same_note(opened.notes[i], expected.notes[i]));
  EXPECT_EQ(opened.range, expected.range);
  EXPECT_EQ(opened.cursor, expected.cursor);
}

}  // namespace tessal::test
