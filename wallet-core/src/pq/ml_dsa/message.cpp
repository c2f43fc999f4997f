// References:
//   FIPS 204, Algorithm 7 line 6 and Algorithm 8 line 7
#include "pq/ml_dsa/message.hpp"

#include "pq/keccak.hpp"

namespace tessal::pq::ml_dsa {

void compute_mu(std::span<const std::uint8_t, kTrBytes> tr, ByteView prefix, ByteView message,
                std::span<std::uint8_t, kMuBytes> mu) noexcept {
  keccak::Sponge sponge = keccak::Sponge::shake256();
  sponge.absorb(tr);
  sponge.absorb(prefix);
  sponge.absorb(message);
  sponge.squeeze(mu);
}

}  // namespace tessal::pq::ml_dsa
