// A small form and control layer over Win32 controls: the part of a classic form library that the
// configuration program uses. Every control is a real window; containers (forms, panels) route the
// notifications of their children back to the child objects. Setting an edit's text or a check box's
// state fires its change or click event, as a user edit would. Text is UTF-16 throughout: the windows
// are Unicode ones, so that an edit or a list shows and returns any name, whatever the code page.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* sender)>;

// Colours: plain RGB values, or a system colour index with the top bit set.
using TColor = DWORD;
constexpr TColor SysColor(int index) { return 0x80000000u | static_cast<DWORD>(index); }
constexpr TColor clBlack = RGB(0, 0, 0);
constexpr TColor clWhite = RGB(255, 255, 255);
constexpr TColor clGray = RGB(128, 128, 128);
constexpr TColor clMaroon = RGB(128, 0, 0);
constexpr TColor clAppWorkSpace = SysColor(COLOR_APPWORKSPACE);
constexpr TColor clBtnFace = SysColor(COLOR_BTNFACE);
constexpr TColor clWindow = SysColor(COLOR_WINDOW);
constexpr TColor clWindowText = SysColor(COLOR_WINDOWTEXT);
COLORREF ColorToRGB(TColor c);
HBRUSH ColorBrush(TColor c);  // cached; never freed by the caller

struct TFont {
  std::wstring Name = L"MS Sans Serif";
  int Height = -11;
  bool Bold = false;
  bool Italic = false;
  TColor Color = clWindowText;
  HFONT Handle() const;  // cached per face, size and style
};

enum TAlign { alNone, alTop, alClient };
enum TAnchor : unsigned { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
enum TBevelCut { bvNone, bvLowered, bvRaised };

class TWinControl;
class TForm;
class TUpDown;

class TControl : public TObject {
 public:
  explicit TControl(TWinControl* parent);
  ~TControl() override;

  HWND Handle() const { return handle_; }
  TWinControl* Parent() const { return parent_; }
  TForm* ParentForm();

  int Left() const;
  int Top() const;
  int Width() const;
  int Height() const;
  int ClientWidth() const;
  int ClientHeight() const;
  void SetBounds(int left, int top, int width, int height);
  void MoveTo(int left, int top) { SetBounds(left, top, Width(), Height()); }

  bool Visible() const;
  void SetVisible(bool visible);
  bool Enabled() const;
  void SetEnabled(bool enabled);
  void SetFocus();
  bool Focused() const;

  std::wstring Text() const;
  virtual void SetText(const std::wstring& text);

  TAlign Align() const { return align_; }
  void SetAlign(TAlign align);
  unsigned Anchors = akLeft | akTop;

  const TFont& Font() const { return font_; }
  void SetFont(const TFont& font);
  TColor Color() const { return color_; }
  void SetColor(TColor color);

  const std::wstring& Hint() const { return hint_; }
  void SetHint(const std::wstring& hint);

  int Tag = 0;
  TNotifyEvent OnClick;

  // Routing from the container: a notification code of WM_COMMAND, owner drawing, colours.
  virtual void Command(WORD code) { (void)code; }
  virtual void DrawItem(const DRAWITEMSTRUCT& di) { (void)di; }
  virtual void MeasureItem(MEASUREITEMSTRUCT& mi) { (void)mi; }
  virtual HBRUSH CtlColor(HDC dc);
  static TControl* FromHandle(HWND hwnd);

  // Parent's resize: alignment is done by the parent, anchors here.
  void Anchor(int parent_width, int parent_height);

 protected:
  void CreateHandle(const wchar_t* cls, DWORD style, DWORD ex_style, const wchar_t* text = L"");
  // Replaces the window procedure of a standard control; SubclassProc sees messages first.
  void Subclass();
  virtual bool SubclassProc(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);
  LRESULT CallOriginal(UINT msg, WPARAM wp, LPARAM lp);
  void RememberMargins();

  HWND handle_ = nullptr;
  TWinControl* parent_;
  TAlign align_ = alNone;
  TFont font_;
  TColor color_;
  std::wstring hint_;
  WNDPROC original_ = nullptr;
  int right_margin_ = 0;
  int bottom_margin_ = 0;

 private:
  friend class TWinControl;
  static LRESULT CALLBACK SubclassThunk(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
};

// A container window of our own class: panels and forms.
class TWinControl : public TControl {
 public:
  explicit TWinControl(TWinControl* parent);
  ~TWinControl() override;

  void AddChild(TControl* child) { children_.push_back(child); }
  const std::vector<TControl*>& Children() const { return children_; }
  void RemoveChild(TControl* child);
  void Realign();
  RECT ContentRect() const;  // client area less bevels, where aligned children go

  TBevelCut BevelInner = bvNone;
  TBevelCut BevelOuter = bvNone;
  std::function<void(HDC dc)> OnPaint;

 protected:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  virtual LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp);
  virtual void Resized() {}
  void CreateContainer(DWORD style, DWORD ex_style, HWND parent_hwnd, const wchar_t* text);
  void PaintBackground(HDC dc);
  std::vector<TControl*> children_;
};

class TPanel : public TWinControl {
 public:
  explicit TPanel(TWinControl* parent);
};

class TLabel : public TControl {
 public:
  explicit TLabel(TWinControl* parent, const std::wstring& caption = L"");
  void SetText(const std::wstring& text) override;
  bool AutoSize = true;
  bool Transparent = true;
  HBRUSH CtlColor(HDC dc) override;

 private:
  void Fit();
};

class TStaticText : public TLabel {
 public:
  explicit TStaticText(TWinControl* parent, const std::wstring& caption = L"");
};

class TBevel : public TControl {
 public:
  explicit TBevel(TWinControl* parent);
};

// A picture area with a canvas of its own, shown as painted into.
class TImage : public TWinControl {
 public:
  explicit TImage(TWinControl* parent);
  ~TImage() override;
  HDC Canvas();    // a memory canvas of the image's size
  void Changed();  // shows what was drawn on the canvas
  bool Transparent = false;

 protected:
  LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  struct CanvasBits;
  std::unique_ptr<CanvasBits> canvas_;
  int canvas_w_ = 0;
  int canvas_h_ = 0;
};

class TEdit : public TControl {
 public:
  explicit TEdit(TWinControl* parent);
  void SetText(const std::wstring& text) override;
  void SetReadOnly(bool read_only);
  bool ReadOnly() const { return read_only_; }
  TNotifyEvent OnChange;
  void Command(WORD code) override;
  HBRUSH CtlColor(HDC dc) override;

  bool AutoSelect = true;  // a single-line edit selects its text when it gets the focus

 protected:
  TEdit(TWinControl* parent, DWORD style);
  bool SubclassProc(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

 private:
  friend class TUpDown;
  int quiet_ = 0;
  bool read_only_ = false;
  TUpDown* updown_ = nullptr;  // an up-down bound to this edit follows text set in code
};

// A multi-line edit without word wrap: every line the user sees is one entry of Lines.
class TMemo : public TEdit {
 public:
  explicit TMemo(TWinControl* parent);
  std::vector<std::wstring> Lines() const;
  void AddLine(const std::wstring& line);
  void Clear() { SetText(L""); }
};

class TCheckBox : public TControl {
 public:
  TCheckBox(TWinControl* parent, const std::wstring& caption);
  bool Checked() const;
  void SetChecked(bool checked);  // fires OnClick when the state changes
  void Command(WORD code) override;
  HBRUSH CtlColor(HDC dc) override;
};

class TButton : public TControl {
 public:
  TButton(TWinControl* parent, const std::wstring& caption);
  void SetDefault(bool is_default);
  bool Default() const { return default_; }
  bool Cancel = false;
  int ModalResult = 0;
  void Click();
  void Command(WORD code) override;

 private:
  bool default_ = false;
};

class TListBox : public TControl {
 public:
  TListBox(TWinControl* parent, bool multi_select);
  int Count() const;
  std::wstring Item(int i) const;
  int Add(const std::wstring& text);
  virtual void Delete(int i);
  virtual void Clear();
  bool Selected(int i) const;
  void SetSelected(int i, bool selected);
  int ItemIndex() const;
  void SetItemIndex(int i);
  bool MultiSelect() const { return multi_; }
  void Command(WORD code) override;

 protected:
  TListBox(TWinControl* parent, DWORD style, bool multi_select);

 private:
  bool multi_;
};

// A list box whose rows carry a check box and an owned object (a string) each. A user toggle fires
// OnClickCheck and then OnClick; setting a check in code fires nothing.
class TCheckListBox : public TListBox {
 public:
  explicit TCheckListBox(TWinControl* parent);
  int AddItem(const std::wstring& text, const std::wstring& object = L"");
  const std::wstring& Object(int i) const;
  bool Checked(int i) const;
  void SetChecked(int i, bool checked);
  void Delete(int i) override;
  void Clear() override;
  TNotifyEvent OnClickCheck;
  void DrawItem(const DRAWITEMSTRUCT& di) override;
  void MeasureItem(MEASUREITEMSTRUCT& mi) override;

 protected:
  bool SubclassProc(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

 private:
  void Toggle(int i);
  struct Row {
    bool checked = false;
    std::wstring object;
  };
  std::vector<Row> rows_;
};

// A flat button with an optional glyph; buttons of one parent with the same GroupIndex (not 0)
// stay down one at a time. It takes the focus by Tab and is clicked by Space, or by Alt and the letter
// its caption marks with "&".
class TSpeedButton : public TControl {
 public:
  TSpeedButton(TWinControl* parent, const std::wstring& caption);
  bool Down() const { return down_; }
  void SetDown(bool down);
  int GroupIndex = 0;
  bool Flat = true;
  bool GlyphTop = false;  // glyph above the caption, else left of it
  bool Default = false;   // Enter clicks it where no list or edit takes the key
  bool Cancel = false;    // Escape clicks it
  std::function<void(HDC dc, const RECT& r)> Glyph;
  int GlyphSize = 16;
  void Click();
  void Command(WORD code) override;
  void DrawItem(const DRAWITEMSTRUCT& di) override;

 protected:
  bool SubclassProc(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

 private:
  bool down_ = false;
  bool hot_ = false;
};

// An up-down control bound to an edit, whose text it steps as a number.
class TUpDown : public TControl {
 public:
  explicit TUpDown(TWinControl* parent);
  void SetAssociate(TEdit* edit);
  void SetRange(int min, int max);
  int Position() const;
  void SetPosition(int pos);
  void SetWrap(bool wrap);
  void SyncFromBuddy();

 private:
  TEdit* buddy_ = nullptr;
};

class TMenuItem : public TObject {
 public:
  TMenuItem(TMenuItem* parent, const std::wstring& caption);
  std::wstring Caption;
  TNotifyEvent OnClick;
  std::vector<TMenuItem*> Items;
  UINT Id = 0;
};

class TMainMenu : public TObject {
 public:
  TMainMenu();
  ~TMainMenu() override;
  TMenuItem* Add(TMenuItem* parent, const std::wstring& caption);  // parent null: top level
  HMENU Handle();
  TMenuItem* Find(UINT id) const;

 private:
  std::vector<std::unique_ptr<TMenuItem>> all_;
  std::vector<TMenuItem*> top_;
  HMENU menu_ = nullptr;
};

enum TBorderStyle { bsSizeable, bsDialog };
enum TBorderIcon : unsigned { biSystemMenu = 1, biMinimize = 2, biMaximize = 4 };
enum TCloseAction { caNone, caHide, caFree };
constexpr int mrNone = 0, mrOk = 1, mrCancel = 2;

class TForm : public TWinControl {
 public:
  // owner: the form that owns this one (its window is the owner window), or null.
  TForm(TForm* owner, TBorderStyle border, unsigned icons);
  ~TForm() override;

  void SetCaption(const std::wstring& caption) { SetText(caption); }
  std::wstring Caption() const { return Text(); }
  void SetClientSize(int width, int height);
  void SetMenu(TMainMenu* menu);
  void Show();
  int ShowModal();
  void Close();
  bool IsShortCut(const MSG& msg);
  // Alt and a letter: clicks the visible, enabled button whose caption marks that letter with "&".
  bool ClickMnemonic(wchar_t letter);
  bool IsModal() const { return modal_; }
  int ModalResult = mrNone;
  bool KeyPreview = false;
  bool ShowHint = false;
  void AddTool(TControl* control);

  TNotifyEvent OnShow;
  TNotifyEvent OnResize;
  std::function<void(TObject* sender, bool& can_close)> OnCloseQuery;
  std::function<void(TObject* sender, TCloseAction& action)> OnClose;
  std::function<void(WORD key, bool& handled)> OnShortCut;
  std::function<void(TObject* sender)> OnPaintForm;

 protected:
  LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;
  void Resized() override;

 private:
  void ClickButton(bool default_button);
  TForm* owner_;
  TMainMenu* menu_ = nullptr;
  HWND tooltip_ = nullptr;
  bool shown_ = false;
  bool modal_ = false;
};

class TApplication : public TObject {
 public:
  void Initialize();
  void SetMainForm(TForm* form) { main_ = form; }
  TForm* MainForm() const { return main_; }
  void Run();
  // One round of the message loop: false when the program is to end.
  bool ProcessMessage();
  void ProcessMessages();
  void Terminate();
  bool Terminated() const { return terminated_; }
  std::wstring Title;

 private:
  TForm* main_ = nullptr;
  bool terminated_ = false;
};

extern TApplication Application;
