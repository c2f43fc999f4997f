// Argon2id (RFC 9106, version 0x13) over libargon2: raw derivation of a key
// from a password with explicit parameters, and the wallet's fixed cost.
//
// References: RFC 9106, sections 3.1 (inputs) and 4 (parameter choice).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "tessal/core/bytes.hpp"
#include "tessal/core/expected.hpp"

namespace tessal::crypto {

struct Argon2idParameters {
  std::uint32_t memory_kib = 0;  // m: memory cost in KiB, at least 8 per lane
  std::uint32_t passes = 0;      // t: number of passes over memory
  std::uint32_t lanes = 0;       // p: degree of parallelism
  std::uint32_t threads = 0;     // worker threads used for the lanes (1..lanes)
};

// The cost of the sealed wallet seed: 64 MiB, 3 passes, 4 lanes on 4 threads,
// a 32-byte key. Fixed by the file version; never tuned to the machine.
inline constexpr Argon2idParameters kWalletArgon2idParameters{65536, 3, 4, 4};
inline constexpr std::size_t kWalletArgon2idKeyBytes = 32;

struct Argon2idInputs {
  ByteView password;
  ByteView salt;
  ByteView secret{};           // optional secret key K
  ByteView associated_data{};  // optional associated data X
};

enum class Argon2idError : std::uint8_t {
  InvalidParameters,  // a length or cost outside what Argon2id allows
  OutOfMemory,        // the memory matrix could not be reserved
  Failed,             // any other failure (threads could not be started)
};

// Derives `output.size()` bytes (4..2^32-1) into the caller's buffer. Inputs
// are only read: no clearing flag is passed to the library, so it never
// writes to the password or the secret. On failure `output` is zeroed.
[[nodiscard]] Expected<void, Argon2idError> argon2id_derive(const Argon2idParameters& parameters,
                                                            const Argon2idInputs& inputs,
                                                            std::span<std::uint8_t> output) noexcept;

}  // namespace tessal::crypto
