#include "incoming.h"

#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "engine.h"
#include "locks.h"
#include "pending_list.h"

namespace {

struct Change {
  std::string oldPath;  // the old name of a rename
  std::string path;
  bool rename;
};

struct Incoming {
  SRWLOCK lock = SRWLOCK_INIT;
  std::vector<Change> changes;
  std::atomic<bool> waiting{false};
  HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
};

Incoming& TheIncoming() {
  // Never destroyed: a watcher may hand over while the process runs its exit.
  static auto* incoming = new Incoming;
  return *incoming;
}

void Append(Change change) {
  Incoming& in = TheIncoming();
  bool wasEmpty = false;
  {
    ExclusiveLock held(in.lock);
    wasEmpty = in.changes.empty();
    // A file written again and again while nobody takes the changes over adds one entry, not one a write.
    const bool repeat = !wasEmpty && !change.rename && !in.changes.back().rename &&
                        lstrcmpiA(in.changes.back().path.c_str(), change.path.c_str()) == 0;
    if (!repeat) in.changes.push_back(std::move(change));
    in.waiting = true;
  }
  if (wasEmpty) SetEvent(in.event);
}

}  // namespace

void HandOverFile(const char* path) { Append(Change{std::string(), path, false}); }

void HandOverRename(const char* oldPath, const char* newPath) { Append(Change{oldPath, newPath, true}); }

void TakeOverIncoming(cFiles& list) {
  Incoming& in = TheIncoming();
  if (!in.waiting) return;
  std::vector<Change> changes;
  {
    ExclusiveLock held(in.lock);
    changes.swap(in.changes);
    in.waiting = false;
  }
  char path[kPathBytes];
  for (const Change& change : changes) {
    lstrcpynA(path, change.path.c_str(), sizeof path);
    const bool queued = change.rename ? list.RenameFile(change.oldPath.c_str(), path) : list.AddFile(path);
    if (queued) QuietCountdown = 2;
  }
}

bool IncomingWaiting() { return TheIncoming().waiting; }

HANDLE IncomingEvent() { return TheIncoming().event; }
