#include "info.h"

#include "language.h"
#include "resource.h"
#include "unicode_text.h"

#include "corvana_version.h"

TInfoForm::TInfoForm(TForm* owner)
    : TForm(owner, bsDialog, biSystemMenu),
      icon_(this),
      text1_(this, L"Corvana"),
      text2_(this, LoadText(IDS_ABOUT_PROGRAM)),
      text3_(this, L"Version " + WideFromAnsi(CORVANA_VERSION_STR)),
      text4_(this, LoadText(IDS_ABOUT_PURPOSE)),
      bevel_(this),
      close_(this, LoadText(IDS_ABOUT_CLOSE)) {
  icon = &icon_;
  StaticText1 = &text1_;
  StaticText2 = &text2_;
  StaticText3 = &text3_;
  StaticText4 = &text4_;
  Bevel1 = &bevel_;
  Button1 = &close_;
  SetCaption(LoadText(IDS_ABOUT_CAPTION));
  SetColor(clBtnFace);
  SetClientSize(300, 152);
  if (owner) {
    RECT r{};
    GetWindowRect(owner->Handle(), &r);
    SetBounds(r.left + (r.right - r.left - Width()) / 2, r.top + (r.bottom - r.top - Height()) / 2, Width(), Height());
  }
  icon->Transparent = true;
  icon->SetBounds(16, 16, 33, 33);
  TFont title = StaticText1->Font();
  title.Name = L"Arial";
  title.Height = -16;
  title.Bold = true;
  title.Italic = true;
  StaticText1->SetFont(title);
  StaticText1->SetText(L"Corvana");
  StaticText1->MoveTo(72, 16);
  StaticText2->MoveTo(72, 42);
  StaticText3->MoveTo(72, 60);
  StaticText4->MoveTo(72, 78);
  Bevel1->SetBounds(8, 106, 284, 2);
  Button1->SetBounds(112, 118, 76, 25);
  Button1->SetDefault(true);
  Button1->Cancel = true;
  Button1->ModalResult = mrOk;
  OnPaintForm = [this](TObject* s) { FormPaint(s); };
}

void TInfoForm::FormPaint(TObject*) {
  HICON picture = LoadIconW(GetModuleHandleW(nullptr), L"MAINICON");
  if (!picture) return;
  DrawIcon(icon->Canvas(), 0, 0, picture);
  icon->Changed();
}
