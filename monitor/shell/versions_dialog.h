// The versions window: the user picks a file by its original path (typed, pasted, from a file dialog
// on the watched drives or from the backup tree) and sees every stored version of it, newest first,
// with where it is kept, its last-write time and its size; the chosen version can be restored, saved
// elsewhere or opened from a temporary copy. Modeless; at most one is open. GUI thread only.
#pragma once

#include <string>
#include <vector>

#include "dialog.h"
#include "version_list.h"

class VersionsDlg : public UnModalDialog {
 public:
  explicit VersionsDlg(ArchiveReader& archives) : archives_(archives) {}

  bool Unicode() const override { return true; }

  bool OnInitDialog() override;
  bool OnOk() override;  // Show, also Enter in the path field
  bool OnCancel() override;
  void OnHelp() override;
  bool OnCommand(int id, int notifyCode) override;
  void OnDestroy() override;

  // Puts path in the path field and lists its versions.
  void ShowFile(const std::wstring& path);
  // Lists the versions of the path in the path field.
  void ListVersions();
  // The text of one row: where it is kept, its last-write time and its size, separated by tabs.
  std::wstring RowText(const StoredVersion& version) const;

  // Act on the selected row; each false when nothing was done.
  bool Restore(bool confirm = true);
  bool SaveAs(const std::wstring* target = nullptr);
  bool OpenCopy();

  const std::vector<StoredVersion>& versions() const { return versions_; }
  const std::wstring& original() const { return original_; }

 private:
  const StoredVersion* Selected() const;
  void UpdateButtons();
  // Whether the chosen file is backed up, and if not, why not (or that it waits, and why).
  void ShowBackupStatus();
  void Browse(bool inBackupTree);
  // A box with text textId about path (long paths broken into lines); returns the box's answer.
  int Tell(UINT textId, const std::wstring& path, UINT style);
  std::wstring PathField() const;

  ArchiveReader& archives_;
  std::wstring original_;
  std::vector<StoredVersion> versions_;
};

// Command "File versions ...": shows the open window (or opens one owned by owner) for path, or with
// the path field as it is when path is empty. False when the window could not be created.
bool ShowVersionsWindow(HWND owner, const std::wstring& path);
bool ShowVersionsWindow(HWND owner, const std::string& ansiPath);  // the ANSI form
// The open versions window, or null.
VersionsDlg* OpenVersionsWindow();
