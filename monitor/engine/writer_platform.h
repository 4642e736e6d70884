// The file operations of the backup writer, a seam for tests: Wine run as root lets a read-only file
// be replaced or deleted where Windows refuses, and the date and the compression request cannot be
// observed otherwise. Paths are given as the tree names them, of any length: the real operations add
// the long-path prefix where a path needs it (WidePath::ForPlatform).
#pragma once

#include <windows.h>

#include <string>

#include "seam.h"

class WriterPlatform {
 public:
  virtual ~WriterPlatform() = default;
  // Each returns like its platform function.
  virtual BOOL CopyNew(const std::wstring& from, const std::wstring& to) = 0;  // CopyFileW, failing when `to` exists
  virtual BOOL Move(const std::wstring& from, const std::wstring& to, bool replace) = 0;
  virtual BOOL Delete(const std::wstring& path) = 0;
  virtual BOOL SetAttributes(const std::wstring& path, DWORD attributes) = 0;
  // Makes the file's creation time now: Windows gives a file that takes a name freed a moment before the
  // old file's creation time (name tunneling), and the status shows that time as the copy's.
  virtual BOOL StampCreated(const std::wstring& path) = 0;
  // A new copy moved onto a free name (Move without replacing) and stamped (StampCreated, whose failure
  // is ignored); like Move, it fails when `to` exists. The real one does both through one handle.
  virtual BOOL Place(const std::wstring& from, const std::wstring& to) {
    if (!Move(from, to, false)) return FALSE;
    StampCreated(to);
    return TRUE;
  }
  virtual void CompressFolder(const std::wstring& path) = 0;  // the request to compress a new folder
  virtual void LocalDate(SYSTEMTIME* now) = 0;

  static WriterPlatform& Real();
};

// The last error of a call that failed, or fallback when the call set none.
inline DWORD LastErrorOr(DWORD fallback) {
  const DWORD code = GetLastError();
  return code ? code : fallback;
}

// The operations in use. Overridden only while no drain runs.
inline WriterPlatform& Platform() { return Seam<WriterPlatform>::Get(); }
