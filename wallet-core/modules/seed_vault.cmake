# The wallet seed and its password-sealed 82-byte form.
tessal_core_module(tessal_seed_vault
  SOURCES src/seed_vault.cpp src/seed_vault_text.cpp
  DEPS tessal_crypto tessal_core_base)

tessal_test(seed_vault_tests
  SOURCES tests/seed_vault_test.cpp tests/seed_vault_text_test.cpp
  LIBS tessal_seed_vault core_test_support)
if(TARGET seed_vault_tests)
  # The tests read the vault's internal derivation counter.
  target_include_directories(seed_vault_tests PRIVATE ${TESSAL_CORE_SRC})
endif()
