#include "incoming.h"

#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "engine.h"
#include "locks.h"
#include "pending_list.h"
#include "wide_path.h"

namespace {

struct Change {
  std::wstring oldPath;  // the old name of a rename
  std::wstring path;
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
                        SamePathIgnoringCase(in.changes.back().path, change.path);
    if (!repeat) in.changes.push_back(std::move(change));
    in.waiting = true;
  }
  if (wasEmpty) SetEvent(in.event);
}

}  // namespace

void HandOverFile(const std::wstring& path) { Append(Change{std::wstring(), path, false}); }

void HandOverRename(const std::wstring& oldPath, const std::wstring& newPath) {
  Append(Change{oldPath, newPath, true});
}

void TakeOverIncoming(cFiles& list) {
  Incoming& in = TheIncoming();
  if (!in.waiting) return;
  std::vector<Change> changes;
  {
    ExclusiveLock held(in.lock);
    changes.swap(in.changes);
    in.waiting = false;
  }
  for (Change& change : changes) {
    const bool queued =
        change.rename ? list.RenameFile(change.oldPath, std::move(change.path)) : list.AddFile(std::move(change.path));
    if (queued) QuietCountdown = 2;
  }
}

bool IncomingWaiting() { return TheIncoming().waiting; }

HANDLE IncomingEvent() { return TheIncoming().event; }
