// Queueing into the pending list. The duplicate test uses a case-insensitive index beside the list and
// a set of the known blank slots, so that queueing stays linear in the number of files; the results,
// the order and the reuse of slots are those of a walk over the entries.
#include "pending_list.h"

#include <cstdlib>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine.h"

namespace {

struct Index {
  std::unordered_map<std::string, int32_t> slotOf;  // upper-cased path -> slot that held it
  std::vector<std::string> keyOf;                   // slot -> its key in slotOf, empty when none
  std::set<int32_t> blank;                          // slots known to be blank
  int32_t trackedCount = -1;                        // count when the index was last in step
};

// One index per list. The table is only ever looked up or grown, under its own short lock.
Index& IndexOf(const cFiles* list) {
  static SRWLOCK tableLock = SRWLOCK_INIT;
  // Never destroyed: watchers may still queue while the process runs its exit.
  static auto* table = new std::unordered_map<const cFiles*, Index>;
  AcquireSRWLockExclusive(&tableLock);
  Index& index = (*table)[list];  // references stay valid while the table grows
  ReleaseSRWLockExclusive(&tableLock);
  return index;
}

std::string KeyOf(const char* path) {
  std::string key(path);
  if (!key.empty()) CharUpperBuffA(&key[0], static_cast<DWORD>(key.size()));
  return key;
}

bool IsBlank(const char* entry) { return !entry || entry[0] == '\0'; }

void Forget(Index& index, int32_t slot) {
  if (slot >= static_cast<int32_t>(index.keyOf.size())) return;
  std::string& key = index.keyOf[slot];
  if (key.empty()) return;
  auto it = index.slotOf.find(key);
  if (it != index.slotOf.end() && it->second == slot) index.slotOf.erase(it);
  key.clear();
}

void Remember(Index& index, int32_t slot, const char* path) {
  if (slot >= static_cast<int32_t>(index.keyOf.size())) index.keyOf.resize(static_cast<size_t>(slot) + 1);
  Forget(index, slot);
  std::string key = KeyOf(path);
  index.keyOf[slot] = key;
  index.slotOf.emplace(std::move(key), slot);  // an earlier slot with the same path keeps it
}

bool InStep(const Index& index, const cFiles& list) { return index.trackedCount == list.count; }

// Rebuilds the index when the list's count was changed other than by queueing (a configuration load);
// true when it did. Requires: the list is held (the worker may otherwise be noting blank slots).
bool Resync(Index& index, const cFiles& list) {
  if (InStep(index, list)) return false;
  index.slotOf.clear();
  index.keyOf.assign(static_cast<size_t>(list.count), std::string());
  index.blank.clear();
  for (int32_t i = 0; i < list.count; ++i) {
    if (IsBlank(list.items[i])) {
      index.blank.insert(i);
    } else {
      Remember(index, i, list.items[i]);
    }
  }
  index.trackedCount = list.count;
  return true;
}

// The slot that holds path, ignoring case, or -1. Stale index entries (slots blanked or reused
// since) are dropped on the way.
int32_t Find(Index& index, const cFiles& list, const char* path) {
  auto it = index.slotOf.find(KeyOf(path));
  if (it == index.slotOf.end()) return -1;
  const int32_t slot = it->second;
  if (slot < list.count && !IsBlank(list.items[slot]) && lstrcmpiA(list.items[slot], path) == 0) return slot;
  index.slotOf.erase(it);
  if (slot < static_cast<int32_t>(index.keyOf.size())) index.keyOf[slot].clear();
  return -1;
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
  list.items[i][0] = '\0';
  IndexOf(&list).blank.insert(i);
}

void NoteBlankEntry(cFiles& list, int32_t i) {
  if (i < 0 || i >= list.count || !list.items[i] || list.items[i][0]) return;
  IndexOf(&list).blank.insert(i);
}

bool cFiles::AddFile(char* path) {
  MakeLongName(path);
  if (path[0] == '\0') return false;
  PendingListLock lock;
  Index& index = IndexOf(this);
  // The duplicate test comes before the wait for the worker, so that a file written again and again
  // while it is queued never waits for a drain.
  if (InStep(index, *this) && Find(index, *this, path) >= 0) return false;
  if (!IsQueueable(path)) return false;

  TakePendingList();
  if (Resync(index, *this) && Find(index, *this, path) >= 0) {
    ReleasePendingList();
    return false;
  }
  // Taken only now: a drain that ended meanwhile may have freed slots.
  int32_t slot = FirstBlank(index, *this);
  if (slot >= 0) {
    index.blank.erase(slot);
  } else {
    char* buffer = static_cast<char*>(std::malloc(kPathBytes));
    if (!buffer || !Reserve(count)) {
      std::free(buffer);
      ReleasePendingList();
      return false;
    }
    slot = count;
    items[slot] = buffer;
    count = slot + 1;
    index.trackedCount = count;
  }
  lstrcpynA(items[slot], path, kPathBytes);
  Remember(index, slot, items[slot]);
  ReleasePendingList();
  RequestFileListRefresh();
  return true;
}

void cFiles::RenameFile(const char* oldPath, char* newPath) {
  if (oldPath[0] == '\0') return;
  PendingListLock lock;
  Index& index = IndexOf(this);
  if (InStep(index, *this) && Find(index, *this, oldPath) < 0) return;  // not queued: nothing to follow
  TakePendingList();
  Resync(index, *this);
  const int32_t slot = Find(index, *this, oldPath);
  if (slot < 0) {
    ReleasePendingList();
    return;
  }
  Forget(index, slot);
  BlankEntry(*this, slot);
  ReleasePendingList();
  AddFile(newPath);
}
