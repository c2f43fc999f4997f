/*
 * Gives PrivateNote its secret handling: the amount, blinding factor and spend secret are wiped on
 * destruction and when a note is moved from, and clone makes explicit copies.
 */
#include "tessal/core/private_note.hpp"

#include "tessal/core/secure_memory.hpp"

namespace tessal {

PrivateNote::~PrivateNote() { wipe_note_secrets(*this); }

// Every field is copied, but only the three secret fields of the source are wiped, so its network,
// output id, index and commitment stay readable.
PrivateNote::PrivateNote(PrivateNote&& other) noexcept
    : network(other.network),
      output_id(other.output_id),
      output_index(other.output_index),
      commitment(other.commitment),
      amount(other.amount),
      blinding_factor(other.blinding_factor),
      spend_secret(other.spend_secret),
      carried_value(other.carried_value),
      leaf_position(other.leaf_position) {
  wipe_note_secrets(other);
}

PrivateNote& PrivateNote::operator=(PrivateNote&& other) noexcept {
  // Without the self-check, moving a note onto itself would wipe its own secrets.
  if (this != &other) {
    network = other.network;
    output_id = other.output_id;
    output_index = other.output_index;
    commitment = other.commitment;
    amount = other.amount;
    blinding_factor = other.blinding_factor;
    spend_secret = other.spend_secret;
    carried_value = other.carried_value;
    leaf_position = other.leaf_position;
    wipe_note_secrets(other);
  }
  return *this;
}

PrivateNote PrivateNote::clone() const noexcept {
  PrivateNote copy;
  copy.network = network;
  copy.output_id = output_id;
  copy.output_index = output_index;
  copy.commitment = commitment;
  copy.amount = amount;
  copy.blinding_factor = blinding_factor;
  copy.spend_secret = spend_secret;
  copy.carried_value = carried_value;
  copy.leaf_position = leaf_position;
  return copy;
}

void wipe_note_secrets(PrivateNote& note) noexcept {
  secure_wipe(&note.amount, sizeof note.amount);
  secure_wipe(note.blinding_factor);
  secure_wipe(note.spend_secret);
}

// Wipes secrets in place; the notes themselves are neither destroyed nor removed.
void wipe_note_slice(std::span<PrivateNote> notes) noexcept {
  for (PrivateNote& note : notes) wipe_note_secrets(note);
}

bool commitments_equal(const NoteCommitment& a, const NoteCommitment& b) noexcept { return a == b; }

}  // namespace tessal
