/*
 * Checks the AES-256-GCM wrapper against the Wycheproof 96-bit-nonce vectors and against hand-made
 * faults. Helpers turn each JSON case into a GcmCase, a cipher keyed from it, and a
 * ciphertext-then-tag buffer, which is the layout encrypt_appending_tag writes and
 * decrypt_removing_tag reads. The tests pin in-place behaviour: encryption appends the 16-byte tag
 * without moving the buffer, and a failed decryption leaves no plaintext behind, either by
 * emptying the buffer or by zeroing it.
 */
#include "tessal/crypto/aes_gcm.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "test_support.hpp"

namespace tessal::crypto {
namespace {

using test::from_hex;
using test::to_hex;

// One Wycheproof test with its byte fields decoded from hex; valid is true only for the result
// "valid", so any other result is a case to reject.
struct GcmCase {
  int id;
  std::vector<std::uint8_t> key, nonce, associated_data, message, ciphertext, tag;
  bool valid;
};

std::vector<GcmCase> load_cases() {
  const auto vectors = test::load_json_vectors("aes-256-gcm/wycheproof_aes_gcm_256_iv96_test.json");
  std::vector<GcmCase> cases;
  for (const auto& group : vectors["testGroups"]) {
    // Every group must use a 256-bit key, a 96-bit nonce and a 128-bit tag; the helpers below
    // build fixed-size spans on that basis.
    EXPECT_EQ(group["keySize"].get<int>(), 256);
    EXPECT_EQ(group["ivSize"].get<int>(), 96);
    EXPECT_EQ(group["tagSize"].get<int>(), 128);
    for (const auto& t : group["tests"]) {
      cases.push_back({t["tcId"].get<int>(), from_hex(t["key"].get<std::string>()), from_hex(t["iv"].get<std::string>()),
                       from_hex(t["aad"].get<std::string>()), from_hex(t["msg"].get<std::string>()),
                       from_hex(t["ct"].get<std::string>()), from_hex(t["tag"].get<std::string>()),
                       t["result"].get<std::string>() == "valid"});
    }
  }
  return cases;
}

// Reads exactly 12 bytes from the case's nonce.
AesGcmNonce nonce_of(const GcmCase& c) { return AesGcmNonce(c.nonce.data(), kAesGcmNonceBytes); }

Aes256Gcm cipher_for(const GcmCase& c) {
  auto cipher = Aes256Gcm::create(std::span<const std::uint8_t, kAesGcmKeyBytes>(c.key.data(), kAesGcmKeyBytes));
  EXPECT_TRUE(cipher);
  return std::move(*cipher);
}

SecureBytes sealed_bytes(const GcmCase& c) {
  SecureBytes buffer(c.ciphertext.begin(), c.ciphertext.end());
  // Appending the tag after the ciphertext gives the single sealed buffer that
  // decrypt_removing_tag expects.
  buffer.insert(buffer.end(), c.tag.begin(), c.tag.end());
  return buffer;
}

TEST(AesGcm, ValidVectorsEncryptAndDecryptWithOneKey) {
  int valid = 0;
  for (const auto& c : load_cases()) {
    if (!c.valid) continue;
    ++valid;
    Aes256Gcm cipher = cipher_for(c);
    SecureBytes buffer;
    // Reserving room for the tag lets encrypt_appending_tag append in place; the pointer check
    // below proves the storage was not moved.
    buffer.reserve(c.message.size() + kAesGcmTagBytes);
    buffer.assign(c.message.begin(), c.message.end());
    const auto* storage = buffer.data();
    ASSERT_TRUE(cipher.encrypt_appending_tag(nonce_of(c), c.associated_data, buffer)) << c.id;
    EXPECT_EQ(buffer.data(), storage) << "reallocated, tcId " << c.id;
    EXPECT_EQ(to_hex(buffer), to_hex(c.ciphertext) + to_hex(c.tag)) << c.id;

    // The same cipher object then decrypts, so one keyed instance serves both directions.
    ASSERT_TRUE(cipher.decrypt_removing_tag(nonce_of(c), c.associated_data, buffer)) << c.id;
    EXPECT_EQ(to_hex(buffer), to_hex(c.message)) << c.id;
  }
  // 39 valid and, below, 27 invalid cases are the vector file's counts; a different count means
  // the loader dropped or misread cases.
  EXPECT_EQ(valid, 39);
}

TEST(AesGcm, ModifiedTagsAreRejectedAndReleaseNoPlaintext) {
  int invalid = 0;
  for (const auto& c : load_cases()) {
    if (c.valid) continue;
    ++invalid;
    Aes256Gcm cipher = cipher_for(c);

    SecureBytes buffer = sealed_bytes(c);
    auto opened = cipher.decrypt_removing_tag(nonce_of(c), c.associated_data, buffer);
    ASSERT_FALSE(opened) << c.id;
    EXPECT_EQ(opened.error(), AeadError::AuthenticationFailed) << c.id;
    // A failed open empties the buffer instead of leaving unchecked plaintext in it.
    EXPECT_TRUE(buffer.empty()) << c.id;

    // The plaintext that decryption wrote before the tag check is wiped.
    std::vector<std::uint8_t> text = c.ciphertext;
    auto tag = std::span<const std::uint8_t, kAesGcmTagBytes>(c.tag.data(), kAesGcmTagBytes);
    // The detached-tag form decrypts text in place and takes the tag as a separate fixed-size
    // span.
    EXPECT_FALSE(cipher.decrypt(nonce_of(c), c.associated_data, text, tag)) << c.id;
    EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](std::uint8_t b) { return b == 0; })) << c.id;
  }
  EXPECT_EQ(invalid, 27);
}

TEST(AesGcm, AnyAlteredInputFailsAuthentication) {
  const auto cases = load_cases();
  // Needs a non-empty message and non-empty associated data so that their first and last bytes can
  // be flipped.
  const auto found = std::find_if(cases.begin(), cases.end(), [](const GcmCase& c) {
    return c.valid && !c.message.empty() && !c.associated_data.empty();
  });
  ASSERT_NE(found, cases.end());
  const GcmCase& c = *found;
  Aes256Gcm cipher = cipher_for(c);

  enum class Target { Ciphertext, Tag, AssociatedData, Nonce };
  for (Target target : {Target::Ciphertext, Target::Tag, Target::AssociatedData, Target::Nonce}) {
    SecureBytes buffer = sealed_bytes(c);
    auto associated_data = c.associated_data;
    auto nonce = c.nonce;
    if (target == Target::Ciphertext) buffer.front() ^= 0x01;
    // 0x80 flips the top bit of the last tag byte.
    if (target == Target::Tag) buffer.back() ^= 0x80;
    if (target == Target::AssociatedData) associated_data.back() ^= 0x01;
    if (target == Target::Nonce) nonce.front() ^= 0x01;
    auto opened = cipher.decrypt_removing_tag(AesGcmNonce(nonce.data(), kAesGcmNonceBytes), associated_data, buffer);
    ASSERT_FALSE(opened) << static_cast<int>(target);
    EXPECT_EQ(opened.error(), AeadError::AuthenticationFailed);
    EXPECT_TRUE(buffer.empty());
  }
}

TEST(AesGcm, BufferWithoutRoomForTheTagIsRefusedNotGrown) {
  const std::vector<std::uint8_t> key(32, 0x11), nonce(12, 0x22);
  auto cipher = Aes256Gcm::create(std::span<const std::uint8_t, 32>(key.data(), 32));
  ASSERT_TRUE(cipher);
  SecureBytes buffer(32, 0x33);
  buffer.shrink_to_fit();
  // shrink_to_fit is only a request, so the test is skipped when 16 spare bytes remain and the
  // refusal could not be triggered.
  if (buffer.capacity() - buffer.size() >= kAesGcmTagBytes) GTEST_SKIP() << "allocator kept spare room";
  auto sealed = cipher->encrypt_appending_tag(AesGcmNonce(nonce.data(), 12), {}, buffer);
  ASSERT_FALSE(sealed);
  EXPECT_EQ(sealed.error(), AeadError::BufferTooSmall);
  // Refusal happens before any encryption: the bytes are still the original plaintext.
  EXPECT_EQ(buffer, SecureBytes(32, 0x33));

  // 15 bytes cannot hold a tag; the buffer is emptied as on any failed open.
  SecureBytes too_short(kAesGcmTagBytes - 1, 0x44);
  auto opened = cipher->decrypt_removing_tag(AesGcmNonce(nonce.data(), 12), {}, too_short);
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error(), AeadError::BufferTooSmall);
  EXPECT_TRUE(too_short.empty());
}

}  // namespace
}  // namespace tessal::crypto
