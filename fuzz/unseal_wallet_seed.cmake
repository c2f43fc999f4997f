# Arbitrary sealed bytes and a short password into unseal_wallet_seed.
tessal_fuzz_target(unseal_wallet_seed
  SOURCES unseal_wallet_seed.cpp
  LIBS tessal_seed_vault)
