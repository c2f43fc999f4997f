#include "tessal/core/note_store.hpp"

#include <algorithm>
#include <new>
#include <stdexcept>

namespace tessal {
namespace {

using BuildKind = NoteStoreBuildError::Kind;

[[nodiscard]] NoteStoreBuildError build_error(BuildKind kind) noexcept {
  return {kind, kind == BuildKind::TooManyRecords ? kNoteStoreMaxRecords : 0};
}

// Checks the incoming notes against the store without changing it: the count
// limit, one network, no duplicates among them or with the store's notes.
[[nodiscard]] Expected<void, NoteStoreBuildError> check_new_notes(const NoteStore& store,
                                                                  std::span<const PrivateNote> notes) noexcept {
  std::vector<OutputKey> keys;
  try {
    keys.reserve(notes.size());
  } catch (const std::exception&) {
    return fail(build_error(BuildKind::AllocationFailed));
  }
  for (const PrivateNote& note : notes) {
    if (!(note.network == store.network())) return fail(build_error(BuildKind::WrongNetwork));
    keys.push_back(output_key_of(note));
  }
  std::sort(keys.begin(), keys.end());
  if (std::adjacent_find(keys.begin(), keys.end()) != keys.end()) return fail(build_error(BuildKind::DuplicateOutput));
  for (const OutputKey& key : keys) {
    if (store.contains(key)) return fail(build_error(BuildKind::DuplicateOutput));
  }
  return {};
}

}  // namespace

NoteStore::~NoteStore() { wipe_note_slice(notes_); }

Expected<NoteStore, NoteStoreBuildError> build_note_store(const NetworkProfileId& network,
                                                          std::vector<PrivateNote> notes) noexcept {
  NoteStore store(network);
  auto added = note_store_add_notes(store, std::move(notes));
  if (!added) return fail(added.error());
  return store;
}

Expected<std::size_t, NoteStoreBuildError> note_store_add_notes(NoteStore& store,
                                                                std::vector<PrivateNote> notes) noexcept {
  // The incoming notes are wiped on every failure; on success they were moved out.
  WipeGuard wipe_incoming([&notes] { wipe_note_slice(notes); });
  if (store.notes_.size() + notes.size() > kNoteStoreMaxRecords) return fail(build_error(BuildKind::TooManyRecords));
  if (notes.empty()) return std::size_t{0};
  if (auto checked = check_new_notes(store, notes); !checked) return fail(checked.error());

  const std::size_t total = store.notes_.size() + notes.size();
  try {
    store.notes_.reserve(total);
  } catch (const std::exception&) {
    return fail(build_error(BuildKind::AllocationFailed));
  }
  if (!store.outputs_.reserve(total)) return fail(build_error(BuildKind::AllocationFailed));

  // Nothing below allocates: both containers have room for every new note.
  for (PrivateNote& note : notes) {
    const OutputKey key = output_key_of(note);
    store.notes_.push_back(std::move(note));
    (void)store.outputs_.insert(key);
  }
  return notes.size();
}

}  // namespace tessal
