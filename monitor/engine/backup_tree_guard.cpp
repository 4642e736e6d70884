#include "backup_tree_guard.h"

namespace {

// In the user's session: another user's monitor keeps another tree.
constexpr wchar_t kGuardName[] = L"Local\\Corvana.BackupTreeWriter";

}  // namespace

BackupTreeGuard::BackupTreeGuard() : mutex_(CreateMutexW(nullptr, FALSE, kGuardName)) {
  if (!mutex_) return;
  const DWORD waited = WaitForSingleObject(mutex_, INFINITE);
  held_ = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
}

BackupTreeGuard::~BackupTreeGuard() {
  if (held_) ReleaseMutex(mutex_);
  if (mutex_) CloseHandle(mutex_);
}
