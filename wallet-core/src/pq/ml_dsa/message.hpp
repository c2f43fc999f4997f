// The message representative mu shared by signing and verification.
//
// References:
//   FIPS 204, Algorithm 7 line 6 and Algorithm 8 line 7 (mu = H(tr || M', 64))
#pragma once

#include <cstdint>
#include <span>

#include "pq/ml_dsa/params.hpp"
#include "tessal/core/bytes.hpp"

namespace tessal::pq::ml_dsa {

// mu = H(tr || prefix || message, 64): M' = prefix || message.
void compute_mu(std::span<const std::uint8_t, kTrBytes> tr, ByteView prefix, ByteView message,
                std::span<std::uint8_t, kMuBytes> mu) noexcept;

}  // namespace tessal::pq::ml_dsa
