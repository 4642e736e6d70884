#include "about_dialog.h"

#include "dialog.h"
#include "dialog_ids.h"
#include "engine.h"

void ShowAboutBox(HWND owner) {
  // A plain modal dialog: the template holds everything, IDOK ends it with 1, Escape with 0.
  ModalDialog box;
  box.Open(owner, IDD_ABOUT + LanguageOffset);
}
