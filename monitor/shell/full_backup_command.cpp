#include "full_backup_command.h"

#include <cstdio>
#include <string>

#include "box_text.h"
#include "engine.h"
#include "full_backup_run.h"
#include "number_text.h"
#include "resource_ids.h"
#include "window.h"

namespace {

std::wstring ProductCaption() { return WithValues(LanguageText(IDS_PRODUCT, 0), {}); }

}  // namespace

void FullBackupMenuCommand() {
  if (CurrentFullBackup().phase != FullBackupPhase::kIdle)
    StopFullBackup();
  else
    StartFullBackupCount();
}

void AnswerFullBackupCount(HWND owner) {
  const FullBackupState counted = CurrentFullBackup();
  if (counted.phase != FullBackupPhase::kCounted) return;  // stopped meanwhile
  const std::wstring folder = CurrentBackupFolder();
  char text[1024];
  if (counted.files == 0) {
    std::snprintf(text, sizeof text, LanguageText(IDS_BACKUP_ALL_NOTHING, LanguageOffset).c_str(), kValueMarkText);
    StopFullBackup();
    MessageBoxW(owner, BoxText(WithValues(text, {folder})).c_str(), ProductCaption().c_str(),
                MB_OK | MB_ICONINFORMATION);
    return;
  }
  std::snprintf(text, sizeof text, LanguageText(IDS_BACKUP_ALL_CONFIRM, LanguageOffset).c_str(),
                LocaleCount(counted.files).c_str(), LocaleCount(counted.bytes).c_str(), kValueMarkText);
  const int answer = MessageBoxW(owner, BoxText(WithValues(text, {folder})).c_str(), ProductCaption().c_str(),
                                 MB_YESNO | MB_ICONQUESTION);
  if (answer == IDYES)
    ConfirmFullBackup();
  else
    StopFullBackup();
}

void UpdateFullBackupMenuItem(HMENU tray) {
  const UINT id = CurrentFullBackup().phase == FullBackupPhase::kIdle ? IDS_MENU_BACKUP_ALL : IDS_MENU_BACKUP_ALL_STOP;
  const std::wstring text = WithValues(LanguageText(id, LanguageOffset), {});
  ModifyMenuW(tray, CMD_BACKUP_ALL, MF_BYCOMMAND | MF_STRING, CMD_BACKUP_ALL, text.c_str());
}
