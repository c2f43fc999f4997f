// Every domain-separation label of the wallet core, in one place.
//
// These byte strings define every wallet's files, hashes and addresses: they
// are fixed forever. A trailing zero byte, where a label has one, is part of
// the label and of its length. Each length is checked at compile time, and the
// known-answer tests pin the values.
#pragma once

#include <string_view>

namespace tessal::labels {

using namespace std::string_view_literals;

// Prefix of every domain_hash input: 20 ASCII characters and a zero byte.
inline constexpr std::string_view kDomainHashPrefix = "TessalWallet-DomHash\0"sv;
static_assert(kDomainHashPrefix.size() == 21);

// Note commitment (domain_hash label), no trailing zero.
inline constexpr std::string_view kNoteCommitment = "Tessal-Wallet-Note-Commitment-v01"sv;
static_assert(kNoteCommitment.size() == 33);

// Receive keys: HKDF-SHA-512 salts and the starts of the HKDF infos of the
// note-receive (ML-KEM-1024) and identity-signing (ML-DSA-87) keys.
inline constexpr std::string_view kWalletKeyDerivationSalt = "Tessal-Wallet-KeyDerivation-v01"sv;
static_assert(kWalletKeyDerivationSalt.size() == 31);
inline constexpr std::string_view kPrimaryNoteKey = "Tessal-Wallet-PrimaryNoteKey-v1\0"sv;
static_assert(kPrimaryNoteKey.size() == 32);
inline constexpr std::string_view kSubaddressNoteKey = "Tessal-Wallet-SubaddressNoteKey-v1\0"sv;
static_assert(kSubaddressNoteKey.size() == 35);
inline constexpr std::string_view kIdentityDerivationSalt = "Tessal-Wallet-IdentitySigningKey-Derivation-v1\0"sv;
static_assert(kIdentityDerivationSalt.size() == 47);
inline constexpr std::string_view kPrimaryIdentity = "Tessal-Wallet-PrimaryId-v01\0"sv;
static_assert(kPrimaryIdentity.size() == 28);
inline constexpr std::string_view kSubaddressIdentity = "Tessal-Wallet-SubaddressId-v01\0"sv;
static_assert(kSubaddressIdentity.size() == 31);

// Short addresses (domain_hash labels).
inline constexpr std::string_view kIdentityAddress = "Tessal-Wallet-Identity-Address-v01\0"sv;
static_assert(kIdentityAddress.size() == 35);
inline constexpr std::string_view kNetworkTag = "Tessal-Wallet-AddressNetworkTag-v01\0"sv;
static_assert(kNetworkTag.size() == 36);
inline constexpr std::string_view kAddressChecksum = "Tessal-Wallet-AddressChecksum-v1\0"sv;
static_assert(kAddressChecksum.size() == 33);

// Prefix of the bytes an address record's signature covers.
inline constexpr std::string_view kAddressRecordSigning = "Tessal-Wallet-AddressRecord-v01\0"sv;
static_assert(kAddressRecordSigning.size() == 32);

// Note-store key (HKDF-SHA-256 expand info), one per file version: a fixed
// 38-character text followed by the version as one ASCII digit. No trailing zero.
inline constexpr std::string_view kNoteStoreKeyCommon = "Tessal-Wallet-Note-Store-AES-GCM-Key-v"sv;
inline constexpr std::string_view kNoteStoreKeyV1 = "Tessal-Wallet-Note-Store-AES-GCM-Key-v1"sv;
inline constexpr std::string_view kNoteStoreKeyV2 = "Tessal-Wallet-Note-Store-AES-GCM-Key-v2"sv;
inline constexpr std::string_view kNoteStoreKeyV3 = "Tessal-Wallet-Note-Store-AES-GCM-Key-v3"sv;
inline constexpr std::string_view kNoteStoreKeyV4 = "Tessal-Wallet-Note-Store-AES-GCM-Key-v4"sv;
static_assert(kNoteStoreKeyCommon.size() == 38);
static_assert(kNoteStoreKeyV1.size() == 39 && kNoteStoreKeyV1.starts_with(kNoteStoreKeyCommon) && kNoteStoreKeyV1.back() == '1');
static_assert(kNoteStoreKeyV2.size() == 39 && kNoteStoreKeyV2.starts_with(kNoteStoreKeyCommon) && kNoteStoreKeyV2.back() == '2');
static_assert(kNoteStoreKeyV3.size() == 39 && kNoteStoreKeyV3.starts_with(kNoteStoreKeyCommon) && kNoteStoreKeyV3.back() == '3');
static_assert(kNoteStoreKeyV4.size() == 39 && kNoteStoreKeyV4.starts_with(kNoteStoreKeyCommon) && kNoteStoreKeyV4.back() == '4');

// Backup bundle MAC key (HKDF-SHA-384 extract salt and expand info). No trailing zero.
inline constexpr std::string_view kBackupMacSalt = "Tessal-Wallet-Backup-MAC-Salt-v0003"sv;
static_assert(kBackupMacSalt.size() == 35);
inline constexpr std::string_view kBackupMacInfo = "Tessal-Wallet-Backup-Bundle-HMAC-Key-v03"sv;
static_assert(kBackupMacInfo.size() == 40);

}  // namespace tessal::labels
