// Recording fakes of the engine's seams, each installed for the lifetime of the object: the writer's
// platform, the worker's error box, the notice of an unusable backup folder and the paths' code page.
#pragma once

#include <windows.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "backup_folder.h"
#include "path_chars.h"
#include "unicode_text.h"
#include "wide_path.h"
#include "worker.h"
#include "writer_platform.h"

namespace fixture {

// Makes the paths' code page another one (932: Japanese), which these machines have no locale of.
class ForcedCodePage : public PathCodePage {
 public:
  explicit ForcedCodePage(UINT codePage) : codePage_(codePage), override_(*this) {}
  bool IsLeadByte(unsigned char byte) override { return IsDBCSLeadByteEx(codePage_, byte) != 0; }

 private:
  UINT codePage_;
  SeamOverride<PathCodePage> override_;
};

// Keeps the folders of the notices instead of showing them.
class RecordingFolderNotice : public BackupFolderNotice {
 public:
  RecordingFolderNotice() : override_(*this) {}
  void Show(const std::wstring& folder) override {
    std::string ansi;
    AnsiFromWide(folder, &ansi);
    folders.push_back(ansi);
  }

  std::vector<std::string> folders;  // of the notices shown, in order

 private:
  SeamOverride<BackupFolderNotice> override_;
};

// Counts the error boxes instead of showing them.
class RecordingErrorBox : public BackupErrorBox {
 public:
  RecordingErrorBox() : override_(*this) {}
  void Show(DWORD code) override { codes.push_back(code); }

  std::vector<DWORD> codes;  // of the boxes shown, in order

 private:
  SeamOverride<BackupErrorBox> override_;
};

// The writer's platform: does what the real one does on the test drives, records every call in order,
// and can fail chosen calls.

class RecordingPlatform : public WriterPlatform {
 public:
  enum Op { kCopy, kMove, kDelete, kAttributes, kCompress, kStamp, kOps };
  struct Call {
    Op op;
    std::string from;  // the path of a delete, an attribute change or a compression
    std::string to;    // empty unless a copy or a move
    bool failed;
    std::wstring wideFrom;  // the paths as given
    std::wstring wideTo;
  };

  RecordingPlatform() : override_(*this) {}

  static constexpr int kEvery = 1 << 30;
  // From the n-th call of op on (1: the next one), times calls (kEvery: all) fail with code and change
  // nothing. Replaces an earlier failure of op.
  void Fail(Op op, int n, DWORD code, int times = 1) { failures_[op] = Failure{seen_[op] + n, code, times}; }
  // No more failures.
  void Heal() { failures_ = {}; }

  // Runs inside every copy before the real one (a test changes the source there, or raises a flag).
  std::function<void(const char* from, const char* to)> beforeCopy;
  // Refuses, as Windows does, to replace or delete a read-only file; Wine run as root does not.
  bool windowsReadOnly = false;
  // The date that LocalDate gives while wDay is not 0.
  SYSTEMTIME today{};

  std::vector<Call> calls;

  // The calls in short form, file names only, temporary names as "~tmp" and "~old":
  // "copy report.doc > ~tmp", "move report01.doc > report02.doc", "delete ~old", "failed move ...".
  // Attribute changes, compressions and creation stamps are left out unless withOthers.
  std::vector<std::string> Log(bool withOthers = false) const {
    static const char* const kNames[kOps] = {"copy", "move", "delete", "attributes", "compress", "stamp"};
    std::vector<std::string> out;
    for (const Call& call : calls) {
      if (!withOthers && (call.op == kAttributes || call.op == kCompress || call.op == kStamp)) continue;
      std::string line = std::string(call.failed ? "failed " : "") + kNames[call.op] + " " + ShortName(call.from);
      if (!call.to.empty()) line += " > " + ShortName(call.to);
      out.push_back(line);
    }
    return out;
  }
  void Clear() { calls.clear(); }

  // True when some call named path (ignoring case) as its source or target.
  bool Touched(const std::string& path) const {
    for (const Call& call : calls) {
      if (lstrcmpiA(call.from.c_str(), path.c_str()) == 0 || lstrcmpiA(call.to.c_str(), path.c_str()) == 0) {
        return true;
      }
    }
    return false;
  }

  BOOL CopyNew(const std::wstring& from, const std::wstring& to) override {
    if (beforeCopy) beforeCopy(Ansi(from).c_str(), Ansi(to).c_str());
    if (Refused(kCopy, from, to)) return FALSE;
    return Outcome(Real().CopyNew(from, to));
  }
  BOOL Move(const std::wstring& from, const std::wstring& to, bool replace) override {
    if (Refused(kMove, from, to)) return FALSE;
    if (windowsReadOnly && replace && ReadOnly(to)) return Refuse(ERROR_ACCESS_DENIED);
    return Outcome(Real().Move(from, to, replace));
  }
  BOOL Delete(const std::wstring& path) override {
    if (Refused(kDelete, path, L"")) return FALSE;
    if (windowsReadOnly && ReadOnly(path)) return Refuse(ERROR_ACCESS_DENIED);
    return Outcome(Real().Delete(path));
  }
  BOOL SetAttributes(const std::wstring& path, DWORD attributes) override {
    if (Refused(kAttributes, path, L"")) return FALSE;
    return Outcome(Real().SetAttributes(path, attributes));
  }
  BOOL StampCreated(const std::wstring& path) override {
    if (Refused(kStamp, path, L"")) return FALSE;
    return Outcome(Real().StampCreated(path));
  }
  void CompressFolder(const std::wstring& path) override {
    if (!Refused(kCompress, path, L"")) Real().CompressFolder(path);
  }
  void LocalDate(SYSTEMTIME* now) override {
    if (today.wDay) {
      *now = today;
    } else {
      Real().LocalDate(now);
    }
  }

 private:
  struct Failure {
    int at = 0;  // the count of calls of its op at which it strikes first; 0: none
    DWORD code = 0;
    int times = 0;
  };

  static WriterPlatform& Real() { return WriterPlatform::Real(); }

  static std::string ShortName(const std::string& path) {
    const size_t slash = path.rfind('\\');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.size() == 11 && name.compare(0, 3, "cv~") == 0) name = "~" + name.substr(8);
    return name;
  }
  // The calls are recorded in the ANSI code page ('?' for what it lacks), as the tests name their paths.
  static std::string Ansi(const std::wstring& path) {
    std::string out;
    AnsiFromWide(path, &out);
    return out;
  }
  static bool ReadOnly(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(WidePath(path).ForPlatform().c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
  }
  BOOL Refuse(DWORD code) {
    calls.back().failed = true;
    SetLastError(code);
    return FALSE;
  }
  BOOL Outcome(BOOL result) {
    if (!result) calls.back().failed = true;
    return result;
  }

  // Records the call; true when it is to fail (the last error is then set).
  bool Refused(Op op, const std::wstring& from, const std::wstring& to) {
    const int n = ++seen_[op];
    const Failure& failure = failures_[op];
    const bool fails = failure.at && n >= failure.at && n - failure.at < failure.times;
    calls.push_back(Call{op, Ansi(from), Ansi(to), fails, from, to});
    if (fails) SetLastError(failure.code);
    return fails;
  }

  std::array<int, kOps> seen_{};
  std::array<Failure, kOps> failures_{};
  SeamOverride<WriterPlatform> override_;
};

}  // namespace fixture
