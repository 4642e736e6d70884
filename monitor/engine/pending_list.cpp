// Queueing into the pending list. The duplicate test uses a case-insensitive index beside the list and
// a set of the known blank slots, so that queueing stays linear in the number of files; the results,
// the order and the reuse of slots are those of a walk over the entries.
#include "pending_list.h"

#include <cstdlib>
#include <cwchar>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine.h"
#include "file_list_log.h"
#include "last_attempts.h"
#include "locks.h"
#include "long_name.h"
#include "unicode_text.h"
#include "wake_schedule.h"
#include "wide_path.h"
#include "wildcard.h"

namespace {

class Fnv1aPathHash : public PathHash {
 public:
  uint64_t Of(const wchar_t* upperPath, size_t length) override {
    uint64_t hash = 14695981039346656037ull;
    for (size_t i = 0; i < length; ++i) {
      const unsigned unit = static_cast<unsigned short>(upperPath[i]);
      hash ^= unit & 0xFF;
      hash *= 1099511628211ull;
      hash ^= unit >> 8;
      hash *= 1099511628211ull;
    }
    return hash;
  }
};

// Keyed by a hash of the upper-cased path rather than by the path itself: a second copy of every path
// would cost nearly as much as the list. A hit is confirmed against the entry.
struct Index {
  std::unordered_multimap<uint64_t, int32_t> slotsOf;  // path hash -> slots that held such a path
  std::vector<uint64_t> hashOf;  // slot -> its key in slotsOf; each slot has at most that one entry there
  std::set<int32_t> blank;       // slots known to be blank
  int32_t trackedCount = -1;     // count when the index was last in step
  PathHash* hash = nullptr;      // the hash of its keys
};

struct IndexTable {
  SRWLOCK lock = SRWLOCK_INIT;
  std::unordered_map<const cFiles*, Index> indexes;
};

IndexTable& Table() {
  // Never destroyed: watchers may still queue while the process runs its exit.
  static auto* table = new IndexTable;
  return *table;
}

// One index per list. The table is only ever looked up or grown, under its own short lock.
Index& IndexOf(const cFiles* list) {
  IndexTable& table = Table();
  ExclusiveLock held(table.lock);
  return table.indexes[list];  // references stay valid while the table grows
}

// The list's index for a queueing or a rename, marked out of step when the hash changed since its keys
// were made. Requires: the pending-list lock.
Index& IndexToChange(const cFiles* list) {
  Index& index = IndexOf(list);
  PathHash* hash = &Seam<PathHash>::Get();
  if (index.hash != hash) {
    index.hash = hash;
    index.trackedCount = -1;  // keys of the old hash: rebuild
  }
  return index;
}

// The hash of path upper-cased (UpperPath). Upper-cased into a buffer of the thread's that keeps its
// room, so that queueing allocates nothing for it.
uint64_t HashOf(const Index& index, const wchar_t* path, size_t length) {
  thread_local std::wstring upper;
  upper.assign(path, length);
  UpperPath(upper);
  return index.hash->Of(upper.data(), length);
}

uint64_t HashOf(const Index& index, const wchar_t* path) { return HashOf(index, path, std::wcslen(path)); }

// Equal as the file system compares names: each UTF-16 unit upper-cased by the platform's table.
bool SameName(const wchar_t* entry, const std::wstring& path) {
  const size_t length = std::wcslen(entry);
  return length == path.size() && CompareStringOrdinal(entry, static_cast<int>(length), path.data(),
                                                       static_cast<int>(path.size()), TRUE) == CSTR_EQUAL;
}

bool IsBlank(const wchar_t* entry) { return !entry || entry[0] == '\0'; }

void Forget(Index& index, int32_t slot) {
  if (slot >= static_cast<int32_t>(index.hashOf.size())) return;
  const auto range = index.slotsOf.equal_range(index.hashOf[slot]);
  for (auto it = range.first; it != range.second; ++it) {
    if (it->second == slot) {
      index.slotsOf.erase(it);
      return;
    }
  }
}

// Requires: hash is HashOf(the entry in slot).
void Remember(Index& index, int32_t slot, uint64_t hash) {
  if (slot >= static_cast<int32_t>(index.hashOf.size())) index.hashOf.resize(static_cast<size_t>(slot) + 1);
  Forget(index, slot);
  index.hashOf[slot] = hash;
  index.slotsOf.emplace(hash, slot);
}

bool InStep(const Index& index, const cFiles& list) { return index.trackedCount == list.count; }

// Rebuilds the index when the list's count was changed other than by queueing (a configuration load);
// true when it did. Requires: the list is held (the worker may otherwise be noting blank slots).
bool Resync(Index& index, const cFiles& list) {
  if (InStep(index, list)) return false;
  index.slotsOf.clear();
  index.hashOf.assign(static_cast<size_t>(list.count), 0);
  index.blank.clear();
  for (int32_t i = 0; i < list.count; ++i) {
    if (IsBlank(list.items[i])) {
      index.blank.insert(i);
    } else {
      Remember(index, i, HashOf(index, list.items[i]));
    }
  }
  index.trackedCount = list.count;
  return true;
}

// The first slot that holds path, ignoring case, or -1; hash is HashOf(path). Index entries of slots
// blanked since are dropped on the way; other paths with the same hash stay.
int32_t Find(Index& index, const cFiles& list, const std::wstring& path, uint64_t hash) {
  int32_t found = -1;
  const auto range = index.slotsOf.equal_range(hash);
  for (auto it = range.first; it != range.second;) {
    const int32_t slot = it->second;
    if (slot >= list.count || IsBlank(list.items[slot])) {
      it = index.slotsOf.erase(it);
      continue;
    }
    if ((found < 0 || slot < found) && SameName(list.items[slot], path)) found = slot;
    ++it;
  }
  return found;
}

// The first blank slot, or -1.
int32_t FirstBlank(Index& index, const cFiles& list) {
  while (!index.blank.empty()) {
    const int32_t slot = *index.blank.begin();
    if (slot < list.count && IsBlank(list.items[slot]) && list.items[slot]) return slot;
    index.blank.erase(index.blank.begin());
  }
  return -1;
}

}  // namespace

void BlankEntry(cFiles& list, int32_t i) {
  if (i < 0 || i >= list.count || !list.items[i]) return;
  list.items[i][0] = L'\0';
  IndexOf(&list).blank.insert(i);
  NotePendingListChanged();
}

void NoteBlankEntry(cFiles& list, int32_t i) {
  if (i < 0 || i >= list.count || !list.items[i] || list.items[i][0]) return;
  IndexOf(&list).blank.insert(i);
}

bool cFiles::AddFile(std::wstring path) {
  MakeLongName(path);
  if (path.empty() || path.size() > kMostPathChars) return false;
  // The lock keeps the file list dialog, which reads under it alone, from meeting a grown slot array.
  PendingListLock lock;
  Index& index = IndexToChange(this);
  const uint64_t hash = HashOf(index, path.data(), path.size());
  Resync(index, *this);
  if (Find(index, *this, path, hash) >= 0) return false;
  if (!IsQueueable(path)) return false;
  wchar_t* entry = HeapCopyOf(path);  // the exact length: a list of many paths stays small
  if (!entry) return false;
  int32_t slot = FirstBlank(index, *this);
  if (slot >= 0) {
    index.blank.erase(slot);
    std::free(items[slot]);
  } else {
    if (!Reserve(count)) {
      std::free(entry);
      return false;
    }
    slot = count;
    count = slot + 1;
    index.trackedCount = count;
  }
  items[slot] = entry;
  NoteAttempt(path, 0);         // a failure before it left the list is not this entry's: nothing was tried since
  Remember(index, slot, hash);  // the entry holds what HashOf looked at
  NoteNewlyQueued(GetTickCount());
  NotePendingListChanged();
  RequestFileListRefresh();
  return true;
}

bool cFiles::AddFile(const char* path) { return AddFile(WideFromAnsi(path)); }

bool cFiles::RenameFile(const std::wstring& oldPath, std::wstring newPath) {
  if (!oldPath.empty()) {
    PendingListLock lock;
    Index& index = IndexToChange(this);
    Resync(index, *this);
    const int32_t slot = Find(index, *this, oldPath, HashOf(index, oldPath.data(), oldPath.size()));
    if (slot >= 0) {
      Forget(index, slot);
      BlankEntry(*this, slot);
    }
  }
  // Queued like a modified file whether or not the old name was: a file renamed or moved in from
  // elsewhere on the drive gets no write of its own. A pending entry's freed slot is the first taken.
  return AddFile(std::move(newPath));
}

PathHash& PathHash::Real() {
  static auto* hash = new Fnv1aPathHash;  // never destroyed, like the index table
  return *hash;
}

int32_t cFiles::Waiting(int32_t end) const {
  int32_t waiting = 0;
  for (int32_t i = 0; i < end && i < count; ++i)
    if (items[i] && items[i][0]) ++waiting;
  return waiting;
}
