// Receive identities: a wallet's primary address and sub-addresses derived
// from the seed, each published as an address record signed with its
// identity key (hedged ML-DSA-87, pure signing, empty context).
#pragma once

#include <cstdint>

#include "tessal/core/address_record.hpp"
#include "tessal/core/expected.hpp"
#include "tessal/core/network_profile.hpp"
#include "tessal/core/receive_keys.hpp"
#include "tessal/core/seed_vault.hpp"

namespace tessal {

// Builds the record of this key, network, sequence, expiry and encapsulation
// key and signs it.
[[nodiscard]] Expected<ReceiveIdentity, ReceiveIdentityError> sign_address_record(
    const IdentitySigningKey& signing_key, const NetworkProfileId& network, std::uint64_t sequence,
    std::uint64_t expiry, EncapsulationKeyView encapsulation_key);

// The primary address: its note-receive key, its identity key (primary
// identity label, empty extra) and their signed record.
[[nodiscard]] Expected<ReceiveIdentity, ReceiveIdentityError> derive_primary_receive_identity(
    const WalletSeed& seed, const NetworkProfileId& network, std::uint64_t sequence, std::uint64_t expiry);

// A sub-address (account, index): as the primary one with the sub-address
// labels, the identity extra being account then index, each big-endian u32.
[[nodiscard]] Expected<ReceiveIdentity, ReceiveIdentityError> derive_subaddress_receive_identity(
    const WalletSeed& seed, const NetworkProfileId& network, std::uint32_t account_index,
    std::uint32_t address_index, std::uint64_t sequence, std::uint64_t expiry);

}  // namespace tessal
