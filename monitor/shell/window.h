// The monitor's object layer over Win32 windows: every window or dialog is an object whose virtual
// WndProc gets the messages of its handle; RouteMessage finds the object for a handle. GUI thread only.
#pragma once

#include <windows.h>

#include <initializer_list>
#include <string>

// Module whose resources the windows and dialogs load (the process entry sets it).
extern HINSTANCE AppInstance;
// AppInstance, or the executable's own module while none is set.
HINSTANCE Module();

class WinBase {
 public:
  WinBase() = default;
  WinBase(const WinBase&) = delete;
  WinBase& operator=(const WinBase&) = delete;

  // Colour operations: a brush for the control, or 0 when not handled.
  virtual HBRUSH OnCtlColorBtn(HWND control, HDC dc);
  virtual HBRUSH OnCtlColorDlg(HWND control, HDC dc);
  virtual HBRUSH OnCtlColorListBox(HWND control, HDC dc);
  virtual HBRUSH OnCtlColorMsgBox(HWND control, HDC dc);
  virtual HBRUSH OnCtlColorScrollBar(HWND control, HDC dc);
  virtual HBRUSH OnCtlColorStatic(HWND control, HDC dc);
  virtual HBRUSH OnCtlColorEdit(HWND control, HDC dc);
  virtual void OnDestroy();
  virtual LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) = 0;
  // Destroying the object never destroys its window; it only takes the object out of the routing.
  virtual ~WinBase();

  // Removes this object from WindowList if it is there.
  void Unlink();

  HWND hwnd = nullptr;      // null until the first message of the handle binds the object
  HWND parent = nullptr;    // parent or owner given at creation
  WinBase* next = nullptr;  // next object in WindowList

 protected:
  // The seven WM_CTLCOLOR* messages to their operations; 0 for any other message or when not handled.
  LRESULT ColorDispatch(UINT message, WPARAM wParam, LPARAM lParam);
};

// Objects bound to a handle, newest first, linked through `next`.
extern WinBase* WindowList;
// The object whose window or dialog is being created, or null.
extern WinBase* CreatingWindow;

// Window procedure of every registered class and dialog procedure of every dialog of the layer.
LRESULT CALLBACK RouteMessage(HWND handle, UINT message, WPARAM wParam, LPARAM lParam);

// LoadStringA on the program's module; returns the number of characters.
int LoadText(UINT id, char* buffer, int size);
// The text of id in a language (languageOffset 0 German, 1000 English); "" when the table lacks it.
// Any thread: every user text of the shell is looked up here.
std::string LanguageText(UINT id, int languageOffset);

// Where a text formatted from the table (snprintf of a LanguageText) stands for a value of any
// characters: WithValues puts the values in, in their order.
constexpr char kValueMark = '\x01';
extern const char kValueMarkText[];  // kValueMark as a string, the argument of a "%s"
std::wstring WithValues(const std::string& formatted, std::initializer_list<std::wstring> values);

class Window : public WinBase {
 public:
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  virtual LRESULT DefaultProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual DWORD Style();
  virtual DWORD ExStyle();
  virtual UINT ClassStyle();
  virtual const char* ClassName();
  virtual bool CanClose();
  virtual void ModifyClass(WNDCLASSA& wndClass);
  virtual void OnCreate();
  virtual void OnPaint();

  // Registers the class (an existing registration serves) and creates the window; null on failure.
  HWND Create(HWND parentWindow, const char* title);
};

class MainWindow : public Window {
 public:
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  DWORD Style() override;
  const char* ClassName() override;
  virtual void OnCommand(int id);
  virtual void OnStart();

  // Create, OnStart, then the message loop; returns the wParam of WM_QUIT, or 0 at once when the window
  // cannot be created.
  int Run(HWND parentWindow, const char* title);

  HMENU menu = nullptr;
  HACCEL accel = nullptr;
};
