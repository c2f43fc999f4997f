# The recovery phrase: seed <-> 24 English BIP-39 words. The word list is
# compiled in from data/bip39-english.txt; nothing is read at run time.
set(TESSAL_WORD_LIST_FILE ${CMAKE_CURRENT_SOURCE_DIR}/data/bip39-english.txt)
set(TESSAL_WORD_LIST_SOURCE ${CMAKE_CURRENT_BINARY_DIR}/generated/recovery_phrase_english_words.cpp)
add_custom_command(
  OUTPUT ${TESSAL_WORD_LIST_SOURCE}
  COMMAND ${CMAKE_COMMAND} -DINPUT=${TESSAL_WORD_LIST_FILE} -DOUTPUT=${TESSAL_WORD_LIST_SOURCE}
          -DEXPECTED_WORDS=2048 -P ${PROJECT_SOURCE_DIR}/cmake/embed_word_list.cmake
  DEPENDS ${TESSAL_WORD_LIST_FILE} ${PROJECT_SOURCE_DIR}/cmake/embed_word_list.cmake
  COMMENT "Compiling in the English recovery word list"
  VERBATIM)

tessal_core_module(tessal_recovery_phrase
  SOURCES src/recovery_phrase.cpp src/recovery_phrase_mnemonic.cpp src/recovery_phrase_text.cpp
          src/recovery_phrase_word_list.cpp ${TESSAL_WORD_LIST_SOURCE}
  DEPS tessal_core_base OpenSSL::Crypto PkgConfig::UTF8PROC)

tessal_test(recovery_phrase_tests
  SOURCES tests/recovery_phrase_test.cpp tests/recovery_phrase_parsing_test.cpp
  LIBS tessal_recovery_phrase core_test_support OpenSSL::Crypto)
if(TARGET recovery_phrase_tests)
  # The word-list tests check the compiled-in list itself.
  target_include_directories(recovery_phrase_tests PRIVATE ${TESSAL_CORE_SRC})
endif()
