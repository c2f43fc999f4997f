/*
 * Runs Argon2id version 1.3 through the argon2 library's argon2_ctx call, filling its context from
 * the caller's cost parameters and inputs. Lengths are first checked to fit the library's 32-bit
 * fields, and the output is wiped whenever derivation fails.
 */
#include "tessal/crypto/argon2id.hpp"

#include <argon2.h>

#include <limits>

#include "tessal/core/secure_memory.hpp"

namespace tessal::crypto {
namespace {

[[nodiscard]] bool fits_length_field(std::size_t length) noexcept {
  return length <= std::numeric_limits<std::uint32_t>::max();
}

// The library takes non-const pointers for its optional clearing flags; with
// no flags set it only reads the inputs.
[[nodiscard]] std::uint8_t* library_pointer(ByteView bytes) noexcept {
  // Empty inputs are passed as null with length zero.
  return bytes.empty() ? nullptr : const_cast<std::uint8_t*>(bytes.data());
}

// Only memory and thread failures get their own kinds; every other library code, including unknown
// ones, is reported as InvalidParameters.
[[nodiscard]] Argon2idError classify(int code) noexcept {
  switch (code) {
    case ARGON2_MEMORY_ALLOCATION_ERROR:
      return Argon2idError::OutOfMemory;
    case ARGON2_THREAD_FAIL:
      return Argon2idError::Failed;
    default:
      return Argon2idError::InvalidParameters;
  }
}

}  // namespace

Expected<void, Argon2idError> argon2id_derive(const Argon2idParameters& parameters, const Argon2idInputs& inputs,
                                              std::span<std::uint8_t> output) noexcept {
  // Checked before the casts below so no length is silently truncated; an empty output is refused
  // too.
  if (output.empty() || !fits_length_field(output.size()) || !fits_length_field(inputs.password.size()) ||
      !fits_length_field(inputs.salt.size()) || !fits_length_field(inputs.secret.size()) ||
      !fits_length_field(inputs.associated_data.size())) {
    secure_wipe(output);
    return fail(Argon2idError::InvalidParameters);
  }

  argon2_context context{};
  context.out = output.data();
  context.outlen = static_cast<std::uint32_t>(output.size());
  context.pwd = library_pointer(inputs.password);
  context.pwdlen = static_cast<std::uint32_t>(inputs.password.size());
  context.salt = library_pointer(inputs.salt);
  context.saltlen = static_cast<std::uint32_t>(inputs.salt.size());
  context.secret = library_pointer(inputs.secret);
  context.secretlen = static_cast<std::uint32_t>(inputs.secret.size());
  context.ad = library_pointer(inputs.associated_data);
  context.adlen = static_cast<std::uint32_t>(inputs.associated_data.size());
  // Costs are passed as given; the library validates them, and classify maps its error code.
  context.t_cost = parameters.passes;
  context.m_cost = parameters.memory_kib;
  context.lanes = parameters.lanes;
  context.threads = parameters.threads;
  context.version = ARGON2_VERSION_13;
  // Null callbacks let the library allocate its own memory.
  context.allocate_cbk = nullptr;
  context.free_cbk = nullptr;
  context.flags = ARGON2_DEFAULT_FLAGS;

  const int code = argon2_ctx(&context, Argon2_id);
  if (code != ARGON2_OK) {
    secure_wipe(output);
    return fail(classify(code));
  }
  return {};
}

}  // namespace tessal::crypto
