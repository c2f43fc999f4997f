# ML-DSA-87 public-key parsing and verification of arbitrary signatures.
tessal_fuzz_target(ml_dsa_verify
  SOURCES ml_dsa_verify.cpp
  LIBS tessal_ml_dsa)
