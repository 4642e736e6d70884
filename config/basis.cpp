#include "basis.h"

#include "appstate.h"
#include "cfgform.h"

void cBasis::Place() {
  if (!Panel) return;
  int w = MainForm->ClientWidth(), h = MainForm->ClientHeight();
  Panel->SetBounds(PageLeft, ToolHeight - 2, w - PageLeft, h - ToolHeight + 2);
}

void cBasis::Show() {
  if (!Panel) return;
  Place();
  Panel->SetVisible(true);
  if (FocusControl) FocusControl->SetFocus();
}

void cBasis::Hide() {
  if (Panel) Panel->SetVisible(false);
}
