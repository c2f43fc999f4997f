# ML-DSA-87 (FIPS 204): key generation from a seed, signing, verification.
tessal_core_module(tessal_ml_dsa
  SOURCES src/pq/ml_dsa/ntt.cpp src/pq/ml_dsa/encoding.cpp src/pq/ml_dsa/sampling.cpp
          src/pq/ml_dsa/message.cpp src/pq/ml_dsa/keygen.cpp src/pq/ml_dsa/sign.cpp
          src/pq/ml_dsa/verify.cpp src/pq/ml_dsa/ml_dsa.cpp
  DEPS tessal_keccak tessal_core_base)

tessal_test(ml_dsa_tests
  SOURCES tests/pq/ml_dsa_keygen_test.cpp tests/pq/ml_dsa_sign_test.cpp tests/pq/ml_dsa_verify_test.cpp
          tests/pq/ml_dsa_arithmetic_test.cpp tests/pq/ml_dsa_interface_test.cpp
  LIBS tessal_ml_dsa core_test_support)
if(TARGET ml_dsa_tests)
  target_include_directories(ml_dsa_tests PRIVATE ${TESSAL_CORE_SRC})
endif()
