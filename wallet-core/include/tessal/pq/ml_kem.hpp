// ML-KEM-1024 (FIPS 203) key generation from the seeds d and z: the only part
// of ML-KEM the wallet needs. Another implementation can stand behind this header.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "tessal/core/secure_memory.hpp"

namespace tessal::pq {

inline constexpr std::size_t kMlKem1024EncapsulationKeyBytes = 1568;
inline constexpr std::size_t kMlKem1024DecapsulationKeyBytes = 3168;

// A key pair; the decapsulation key is wiped when released.
class MlKem1024KeyPair {
 public:
  // FIPS 203 ML-KEM.KeyGen_internal(d, z). Cannot fail.
  [[nodiscard]] static MlKem1024KeyPair from_seeds(std::span<const std::uint8_t, 32> d,
                                                   std::span<const std::uint8_t, 32> z);

  [[nodiscard]] std::span<const std::uint8_t, kMlKem1024EncapsulationKeyBytes> encapsulation_key() const noexcept {
    return encapsulation_key_;
  }
  [[nodiscard]] std::span<const std::uint8_t, kMlKem1024DecapsulationKeyBytes> decapsulation_key() const noexcept {
    return decapsulation_key_.bytes();
  }

 private:
  MlKem1024KeyPair() = default;
  std::array<std::uint8_t, kMlKem1024EncapsulationKeyBytes> encapsulation_key_{};
  SecretArray<kMlKem1024DecapsulationKeyBytes> decapsulation_key_;
};

}  // namespace tessal::pq
