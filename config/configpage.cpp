#include "configpage.h"

#include "appstate.h"
#include "autostart.h"
#include "backupfolder.h"
#include "cfgform.h"
#include "helpcontexts.h"
#include "inifile.h"
#include "language.h"
#include "shellutil.h"

void cConfig::Load() {
  TMainForm* f = MainForm;
  f->EditBackupPath->SetText(ReadValue(kSectionBackup, kKeyPath, kDefaultBackupFolder, kValueBytes));
  f->CDate->SetChecked(!ReadValue(kSectionBackup, kKeyDate, "", kValueBytes).empty());
  f->CCompress->SetChecked(!ReadValue(kSectionBackup, kKeyCompress, "", kValueBytes).empty());
  f->EHis->SetText(ReadValue(kSectionBackup, kKeyVersions, std::to_string(kDefaultVersions).c_str(), kValueBytes));
  Panel = f->PanelConfig;
  FocusControl = f->EditBackupPath;
  f->CAutostart->SetChecked(ReadAutostart());
  // The setters above fire the change events only for values that changed.
  Explain();
}

void cConfig::Save() {
  TMainForm* f = MainForm;
  DeleteSection(kSectionBackup);
  WriteValue(kSectionBackup, kKeyPath, UpperCase(f->EditBackupPath->Text()));
  WriteValue(kSectionBackup, kKeyVersions, f->EHis->Text());
  if (f->CDate->Checked()) WriteValue(kSectionBackup, kKeyDate, "Y");
  if (f->CCompress->Checked()) WriteValue(kSectionBackup, kKeyCompress, "Y");
  WriteAutostart(f->CAutostart->Checked(), IsNT);
}

void cConfig::Help() { CallHelp(kHelpConfigPage); }

void cConfig::BrowseBackupFolder() {
  char path[kPathBytes];
  if (!BrowseForFolder(path)) return;
  MainForm->EditBackupPath->SetText(path);
  Modified = true;
}

namespace {

// folder with one backslash at its end, so that a name can follow: a share root has none, a drive root
// has one. Walked by character, since a double-byte character may end in the byte of a backslash.
std::string WithBackslash(const std::string& folder) {
  if (folder.empty()) return folder;
  const char* end = folder.c_str() + folder.size();
  const char* last = CharPrevA(folder.c_str(), end);
  return last + 1 == end && *last == '\\' ? folder : folder + "\\";
}

}  // namespace

std::string cConfig::BackupFolderRefusal() const {
  std::string path = MainForm->EditBackupPath->Text();
  if (path.empty()) return std::string();
  const char* reason = nullptr;
  switch (BackupFolderFault(path)) {
    case FolderTextFault::kNone:
      return std::string();
    case FolderTextFault::kNotFullPath:
      reason =
          Tr("it is not a full path. A full path begins with a drive, such as C:\\, or with a network share, "
             "such as \\\\server\\share.",
             "er ist kein vollst\xE4ndiger Pfad. Ein vollst\xE4ndiger Pfad beginnt mit einem Laufwerk, etwa C:\\, "
             "oder mit einer Netzwerkfreigabe, etwa \\\\Server\\Freigabe.");
      break;
    case FolderTextFault::kStrayColon:
      reason = Tr("a colon may only follow the drive letter at its start.",
                  "ein Doppelpunkt darf nur nach dem Laufwerksbuchstaben am Anfang stehen.");
      break;
    case FolderTextFault::kForbiddenCharacter:
      reason = Tr("it holds a character that no folder name can hold: * ? \" < > | or a control character.",
                  "er enth\xE4lt ein Zeichen, das in keinem Ordnernamen stehen kann: * ? \" < > | oder ein "
                  "Steuerzeichen.");
      break;
    case FolderTextFault::kDeviceName:
      reason =
          Tr("a part of it is the name of a device, such as CON, NUL, COM1 or LPT1 (also with an extension), "
             "not of a folder.",
             "ein Teil davon ist der Name eines Ger\xE4ts, etwa CON, NUL, COM1 oder LPT1 (auch mit Endung), "
             "nicht eines Ordners.");
      break;
    case FolderTextFault::kTooLong:
      reason = Tr("it is longer than 255 characters.", "er ist l\xE4nger als 255 Zeichen.");
      break;
  }
  return Fill(Tr("The backup folder %1 cannot be used: %2\n\nNothing has been saved. Please enter another folder.",
                 "Der Sicherungsordner %1 kann nicht verwendet werden: %2\n\nEs wurde nichts gespeichert. Bitte "
                 "einen anderen Ordner eingeben."),
              path, reason);
}

std::string cConfig::BackupFolderWarning() const {
  std::string path = MainForm->EditBackupPath->Text();
  std::string example;
  switch (BackupFolderConcern(path, &example)) {
    case FolderConcern::kDriveRoot:
      return Fill(
          Tr("The backup folder %1 is the root of a drive.\n\nThe backup copies would lie among all the other files of "
             "the drive. A folder of its own, such as %2BACKUP, keeps them apart.\n\nUse this folder anyway?",
             "Der Sicherungsordner %1 ist das Stammverzeichnis eines Laufwerks.\n\nDie Sicherungskopien l\xE4gen dann "
             "zwischen allen anderen Dateien des Laufwerks. Ein eigener Ordner, etwa %2BACKUP, h\xE4lt sie "
             "getrennt.\n\nDiesen Ordner trotzdem verwenden?"),
          path, WithBackslash(CanonicalFolder(path)));
    case FolderConcern::kForeignContent:
      return Fill(Tr("The backup folder %1 already holds files or folders that are not backup copies, such as "
                     "\"%2\".\n\nThe backup copies would lie among them. An empty folder, or one of its own, keeps "
                     "them apart.\n\nUse this folder anyway?",
                     "Im Sicherungsordner %1 liegen schon Dateien oder Ordner, die keine Sicherungskopien sind, etwa "
                     "\"%2\".\n\nDie Sicherungskopien l\xE4gen dann dazwischen. Ein leerer oder eigener Ordner h\xE4lt "
                     "sie getrennt.\n\nDiesen Ordner trotzdem verwenden?"),
                  path, example);
    case FolderConcern::kNone:
      break;
  }
  return std::string();
}

void cConfig::Explain() {
  TMainForm* f = MainForm;
  SYSTEMTIME today;
  GetLocalTime(&today);
  bool dated = f->CDate->Checked(), compress = f->CCompress->Checked();
  std::string folder = TodaysBackupFolder(f->EditBackupPath->Text(), dated, today);
  if (folder.empty())
    f->LBackupTarget->SetText(Tr("No backup folder is chosen: no copies are made.",
                                 "Kein Sicherungsordner gew\xE4hlt: es werden keine Kopien angelegt."));
  else if (dated)
    f->LBackupTarget->SetText(
        Fill(Tr("Copies go to %1 today (a folder per day)", "Die Kopien kommen heute nach %1 (ein Ordner pro Tag)"),
             folder));
  else
    f->LBackupTarget->SetText(Fill(Tr("Copies go to %1", "Die Kopien kommen nach %1"), folder));
  f->CCompress->SetEnabled(!dated);
  f->LCompressReason->SetVisible(dated);
  f->CDate->SetEnabled(!compress);
  f->LDateReason->SetVisible(compress);
}
