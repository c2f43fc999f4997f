// Start-up of the crypto library.
#pragma once

namespace tessal::crypto {

// Initialises libcrypto (including its configuration) once, on the calling
// thread. Call it before starting worker threads: the thread that happens to
// run the library's first initialisation keeps per-thread state that is never
// released if that thread ends first.
void initialize_crypto_library() noexcept;

}  // namespace tessal::crypto
