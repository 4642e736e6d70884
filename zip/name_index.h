#pragma once
// Finds members by their names' text (case ignored as the file system ignores it) in one look-up, so
// that an update with many members compares each name once, not with every other. The index keeps its
// own copy of each text: the member records carry only the stored bytes.

#include <cstddef>
#include <cstdint>

#include "zip_records.h"

class name_index {
 public:
  name_index() = default;
  ~name_index();
  name_index(const name_index&) = delete;
  name_index& operator=(const name_index&) = delete;

  // Room for about most entries before the table grows; false when memory runs out.
  bool reserve(size_t most);
  // The entry added under text (a name's text, '\' between folders), or null. An empty text is never
  // found.
  const zip_entry* find(const wchar_t* text) const;
  // Adds entry under text, with tag kept beside it; the count of holders goes up (entry and tag are not
  // taken, and already is set) when the name is already there. An empty text is not added. False when
  // memory runs out.
  bool add(const zip_entry& entry, const wchar_t* text, uint32_t tag = 0, bool* already = nullptr);
  // How many entries added have text's name.
  uint32_t holders(const wchar_t* text) const;
  // The tag of the first entry added under text's name; false when there is none.
  bool tag_of(const wchar_t* text, uint32_t& tag) const;

 private:
  struct slot {
    const zip_entry* entry;
    wchar_t* text;
    uint32_t hash;
    uint32_t count;
    uint32_t tag;
  };
  const slot* lookup(const wchar_t* text, uint32_t hash) const;
  bool grow();

  slot* slots_ = nullptr;
  size_t size_ = 0;  // a power of two, at least twice the entries
  size_t used_ = 0;
};
