# ML-KEM-1024 key generation (field arithmetic, NTT, sampling, encoding, key generation).
tessal_core_module(tessal_ml_kem
  SOURCES src/pq/ml_kem/ntt.cpp src/pq/ml_kem/sampling.cpp src/pq/ml_kem/encoding.cpp
          src/pq/ml_kem/key_generation.cpp
  DEPS tessal_keccak)

tessal_test(ml_kem_tests
  SOURCES tests/pq/ml_kem_arithmetic_test.cpp tests/pq/ml_kem_key_generation_test.cpp
  LIBS tessal_ml_kem core_test_support)
if(TARGET ml_kem_tests)
  target_include_directories(ml_kem_tests PRIVATE ${TESSAL_CORE_SRC})
endif()
