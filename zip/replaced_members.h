#pragma once
// Old members that a new member of the same name is to replace. They are not copied with the other old
// members but held back until the new members are in: one whose replacement did not go in (left out for
// its size, a limit, or a source that could not be opened or read) is copied after them, so that an
// update never loses what the archive held. The archive writer uses it.

#include <cstddef>
#include <cstdint>

#include "name_index.h"
#include "zip_records.h"

// The bytes an old member takes in the archive: local header, data, descriptor and central header.
uint64_t archived_bytes(const zip_entry& member);

class replaced_members {
 public:
  replaced_members() = default;
  // Frees the records still held.
  ~replaced_members();
  replaced_members(const replaced_members&) = delete;
  replaced_members& operator=(const replaced_members&) = delete;

  // Room for up to most members; false when memory runs out.
  bool reserve(size_t most);
  // Takes member, whose name's text is text ('\' between folders). False when there is no room; member
  // is then still the caller's.
  bool hold(zip_entry* member, const wchar_t* text);
  // A new member went in: the held member of its name, if any, is freed. True then, with the bytes it
  // held back (archived_bytes).
  bool drop_replaced_by(const zip_entry& added, uint64_t& freed_bytes);
  // The next member still held, in the order they were held; null when none is left. It is the caller's.
  zip_entry* take_next();
  // Members held now.
  size_t held() const { return held_; }

 private:
  name_index names_;
  zip_entry** members_ = nullptr;  // in the order held; null where dropped or taken
  size_t capacity_ = 0;
  size_t count_ = 0;
  size_t next_ = 0;
  size_t held_ = 0;
};
