// The about box.
#pragma once

#include "forms.h"

class TInfoForm : public TForm {
 public:
  explicit TInfoForm(TForm* owner);
  void FormPaint(TObject* sender);

  TImage* icon;
  TStaticText *StaticText1, *StaticText2, *StaticText3, *StaticText4;
  TBevel* Bevel1;
  TButton* Button1;

 private:
  TImage icon_;
  TStaticText text1_, text2_, text3_, text4_;
  TBevel bevel_;
  TButton close_;
};
