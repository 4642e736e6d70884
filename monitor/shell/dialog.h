// Dialogs of the object layer: the dialog procedure with its command routing, modal and modeless
// dialogs. GUI thread only.
#pragma once

#include "window.h"

// Handle of the modeless dialog that is active now, or null; the message loop hands it the keyboard.
extern HWND ActiveDialog;

class DialogBase : public WinBase {
 public:
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  virtual bool OnInitDialog();  // true lets the system set the focus
  virtual bool OnOk();
  virtual bool OnCancel();
  virtual bool OnYes();
  virtual bool OnNo();
  virtual void OnHelp();
  virtual void OnSetActive();
  virtual void OnKillActive();
  virtual int HelpContextFor(int controlId);  // 0: no help for this control
  virtual void ShowContextHelp(int context);
  virtual bool OnCommand(int id, int notifyCode);
  virtual INT_PTR Open(HWND parentWindow, int templateId) = 0;
  virtual void End(int result) = 0;

  // True for a dialog whose controls hold UTF-16 text (made by the wide dialog functions): any name
  // shows and comes back exactly. Text sent through SendItem is then converted from the ANSI code page.
  virtual bool Unicode() const { return false; }

  HWND Item(int id) const;
  LRESULT SendItem(int id, UINT message, WPARAM wParam, LPARAM lParam) const;
  void EnableItem(int id, bool enable) const;

  int result = 0;  // the value the dialog was ended with
};

class ModalDialog : public DialogBase {
 public:
  // Runs the dialog; returns `result` once it has ended.
  INT_PTR Open(HWND parentWindow, int templateId) override;
  void End(int r) override;
};

class UnModalDialog : public DialogBase {
 public:
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // Creates the dialog and returns at once: nonzero when its window was created.
  INT_PTR Open(HWND parentWindow, int templateId) override;
  // Destroys the dialog window and gives the focus back to the parent.
  void End(int r) override;
};
