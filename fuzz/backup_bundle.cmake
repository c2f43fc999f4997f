tessal_fuzz_target(backup_bundle
  SOURCES backup_bundle.cpp
  LIBS tessal_backup_bundle)
