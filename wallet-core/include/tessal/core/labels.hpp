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

}  // namespace tessal::labels
