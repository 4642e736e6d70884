#pragma once
// Finds members by their names' text (case ignored as the file system ignores it) in one look-up, so
// that an update with many members compares each name once, not with every other.

#include <cstddef>
#include <cstdint>

#include "zip_records.h"

class name_index {
 public:
  name_index() = default;
  ~name_index();
  name_index(const name_index&) = delete;
  name_index& operator=(const name_index&) = delete;

  // Room for up to most entries; false when memory runs out.
  bool reserve(size_t most);
  // The entry already added under entry's name, or null. Entries without a text are never found.
  const zip_entry* find(const zip_entry& entry) const;
  // Adds entry (whose wide_name stays as it is while the index lives); its count of holders goes up
  // when its name is already there. False when the index is full.
  bool add(const zip_entry& entry);
  // How many entries added have entry's name.
  uint32_t holders(const zip_entry& entry) const;

 private:
  struct slot {
    const zip_entry* entry;
    uint32_t hash;
    uint32_t count;
  };
  const slot* lookup(const zip_entry& entry, uint32_t hash) const;

  slot* slots_ = nullptr;
  size_t size_ = 0;  // a power of two, at least twice the entries reserved
  size_t used_ = 0;
};
