// The page models: each fills one page of the main window from the file, writes it back and opens
// its help. Loading sets controls the way a user edit would, which fires their change events; the
// caller clears Modified afterwards.
#pragma once

class TPanel;
class TControl;

class cBasis {
 public:
  cBasis() = default;
  cBasis(const cBasis&) = delete;
  cBasis& operator=(const cBasis&) = delete;
  virtual ~cBasis() = default;

  virtual void Load() = 0;
  virtual void Save() = 0;
  virtual void Help() = 0;

  void Place();  // bounds of the page area of the main window
  void Show();
  void Hide();

  TPanel* Panel = nullptr;
  TControl* FocusControl = nullptr;
};
