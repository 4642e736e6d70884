#include "config_reader.h"

#include <gtest/gtest.h>
#include <shlobj.h>
#include <windows.h>

#include <string>
#include <vector>

#include "backup_fixture.h"
#include "engine.h"
#include "handles.h"
#include "long_name.h"
#include "recording_fakes.h"

namespace {

// The parameter is a copy, so CharUpperA can change it in place without touching the caller's
// string.
std::string Upper(std::string text) {
  CharUpperA(&text[0]);
  return text;
}

std::string WindowsFolder() {
  char folder[MAX_PATH];
  GetWindowsDirectoryA(folder, sizeof folder);
  return Upper(folder);
}

// SetUp deletes the configuration file, so a test that writes none sees a missing one. The disks
// buffer starts as "unset" so that an empty result proves the reader wrote to it, rather than left
// it alone.
class ConfigReader : public ::testing::Test {
 protected:
  void SetUp() override { DeleteFileA(fixture::ConfigFile().c_str()); }
  void Read() { ReadConfiguration(disks); }
  char disks[kConfigValueBytes] = "unset";
  fixture::RecordingFolderNotice notice;
};

TEST_F(ConfigReader, FindsTheFileInTheApplicationDataFolder) {
  // SetUp has just deleted the file, so IniPath must be filled in even when nothing exists there
  // yet.
  Read();
  EXPECT_EQ(fixture::ConfigFile(), IniPath);
}

TEST_F(ConfigReader, MissingFileGivesTheDefaults) {
  // These start nonzero so that the zeros below can only come from the read resetting them.
  HistoryCount = 5;
  DatedFolders = 1;
  CompressOld = 1;
  Read();
  EXPECT_EQ(0, HistoryCount);
  EXPECT_EQ(0, DatedFolders);
  EXPECT_EQ(0, CompressOld);
  EXPECT_STREQ("C:\\BACKUP", BackupRoot);
  char current[kPathBytes];
  GetCurrentBackupFolder(current, sizeof current);
  // BackupRoot is held in upper case for comparing, while this function returns the path in its
  // own spelling.
  EXPECT_STREQ("c:\\backup", current);
  EXPECT_EQ(std::vector<std::string>{"C:\\BACKUP"}, fixture::Items(ExcludedFolders));
  EXPECT_EQ(0, IncludedFolders.count);
  EXPECT_EQ(0, ExcludedTypes.count);
  EXPECT_EQ(0, ExcludedFiles.count);
  EXPECT_EQ(0, IncludedFiles.count);
  EXPECT_STREQ("", disks);
}

TEST_F(ConfigReader, BackupSectionInAnyLetterCase) {
  fixture::WriteConfigFile({"[backup]", "Path=t:\\Safe", "HIS=3", "date=0", "Compress=N", "disks=AcD"});
  Read();
  EXPECT_STREQ("T:\\SAFE", BackupRoot);
  char current[kPathBytes];
  GetCurrentBackupFolder(current, sizeof current);
  EXPECT_STREQ("t:\\Safe", current);  // the case in which it was read
  EXPECT_EQ(3, HistoryCount);
  EXPECT_EQ(1, DatedFolders);  // any text switches it on, "0" too
  EXPECT_EQ(1, CompressOld);
  EXPECT_STREQ("AcD", disks);
}

// An empty value counts as no value, so the flags go to 0 just as they do when the key is missing.
TEST_F(ConfigReader, EmptyFlagsAreOffAndNegativeHistoryIsZero) {
  fixture::WriteConfigFile({"[BACKUP]", "path=T:\\B", "his=-2", "DATE=", "COMPRESS="});
  Read();
  EXPECT_EQ(0, HistoryCount);
  EXPECT_EQ(0, DatedFolders);
  EXPECT_EQ(0, CompressOld);
}

TEST_F(ConfigReader, BackupPathForms) {
  // With "T:\" in front this expands to 303 characters, more than a path buffer holds. The whole
  // path must then be refused, leaving an empty root.
  SetEnvironmentVariableA("CORV_TEST_LONG", std::string(300, 'x').c_str());
  const struct {
    const char* value;  // nullptr: no PATH key
    const char* root;
  } cases[] = {
      {nullptr, "C:\\BACKUP"},
      {"", "C:\\BACKUP"},
      {"%SYSTEMDRIVE%\\Bak", "C:\\BAK"},
      {"\\\\server\\share\\backup", "\\\\SERVER\\SHARE\\BACKUP"},
      {"BACKUP", ""},  // not a full path: nothing is backed up
      {"T:", ""},
      {"\\\\server", ""},
      {"T:\\%CORV_TEST_LONG%", ""},  // the expansion does not fit
  };
  for (const auto& c : cases) {
    std::vector<std::string> lines = {"[BACKUP]"};
    if (c.value) lines.push_back(std::string("PATH=") + c.value);
    fixture::WriteConfigFile(lines);
    Read();
    EXPECT_STREQ(c.root, BackupRoot) << (c.value ? c.value : "(missing)");
    // The root and the exclusion list have to agree: a usable root is the sole entry, and a
    // refused one adds none.
    if (c.root[0] != 0) {
      EXPECT_EQ(std::vector<std::string>{c.root}, fixture::Items(ExcludedFolders));
    } else {
      EXPECT_EQ(0, ExcludedFolders.count) << "an empty entry would match every path";
    }
  }
}

TEST_F(ConfigReader, OverlongRawPathIsNotCut) {
  fixture::WriteConfigFile({"[BACKUP]", "PATH=T:\\" + std::string(300, 'a')});
  Read();
  EXPECT_STREQ("", BackupRoot);
  // The recorder belongs to the fixture object, which is new for each test, so the one entry comes
  // from this read. Finding the text at position 0 means the notice starts with the value as
  // written.
  ASSERT_EQ(1u, notice.folders.size());
  EXPECT_EQ(0u, notice.folders[0].find("T:\\aaa")) << "the notice names the value written";
}

// The configuration file as bytes: as earlier versions and the configuration program write it while
// every value fits the code page (ANSI), or in the profile functions' Unicode form (UTF-16LE behind its
// mark), which the configuration program writes once one does not.
void WriteConfigBytes(const std::string& bytes) {
  const std::string file = fixture::ConfigFile();
  CreateDirectoryA(file.substr(0, file.rfind('\\')).c_str(), nullptr);
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, file.c_str());  // drop any cached copy
  ASSERT_TRUE(fixture::WriteText(file, bytes)) << file;
}

std::string Utf16Form(const std::wstring& text) {
  return "\xFF\xFE" + std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
}

TEST_F(ConfigReader, TheUnicodeFormReadsAsTheAnsiOne) {
  ASSERT_EQ(1252u, GetACP()) << "the ANSI fixture's bytes are those of code page 1252";
  const std::string ansi =
      "[BACKUP]\r\nPATH=T:\\Sicherung M\xFCller\r\n[FOLDERS]\r\nF0=t:\\\xC4rger\r\nF1=T:\\Last\r\n"
      "[TYPES]\r\nF0=TMP\r\n";
  const std::wstring wide =
      L"[BACKUP]\r\nPATH=T:\\Sicherung M\u00FCller\r\n[FOLDERS]\r\nF0=t:\\\u00C4rger\r\nF1=T:\\Last\r\n"
      L"[TYPES]\r\nF0=TMP\r\n";
  for (const std::string& bytes : {ansi, Utf16Form(wide)}) {
    WriteConfigBytes(bytes);
    Read();
    const bool unicode = bytes[0] == '\xFF';
    EXPECT_STREQ("T:\\SICHERUNG M\xDCLLER", BackupRoot) << unicode;
    EXPECT_EQ((std::vector<std::string>{u8"T:\\SICHERUNG MÜLLER", u8"T:\\ÄRGER", "T:\\LAST"}),
              fixture::Items(ExcludedFolders))
        << unicode;
    EXPECT_EQ(std::vector<std::string>{"TMP"}, fixture::Items(ExcludedTypes)) << unicode;
  }
}

// A value the code page cannot hold is used as written, never under a stand-in name: a backup folder
// and a filter folder alike, and a Greek name is not taken for the Latin one it resembles.
TEST_F(ConfigReader, AValueOutsideTheCodePageIsUsedAsWritten) {
  WriteConfigBytes(
      Utf16Form(L"[BACKUP]\r\nPATH=T:\\\u041F\u0440\u0438\r\n[FOLDERS]\r\nF0=T:\\\u03A9mega\r\n"
                L"F1=T:\\Omega\r\n"));
  Read();
  EXPECT_EQ(L"T:\\\u041F\u0420\u0418", BackupRootPath);
  EXPECT_TRUE(notice.folders.empty());
  WriteConfigBytes(Utf16Form(L"[FOLDERS]\r\nF0=T:\\\u03A9mega\r\nF1=T:\\Omega\r\n"));
  Read();
  EXPECT_EQ((std::vector<std::string>{"C:\\BACKUP", u8"T:\\ΩMEGA", "T:\\OMEGA"}), fixture::Items(ExcludedFolders))
      << "the Greek name was taken for another folder";
}

// Reading counts up from F0 and ends at the first key without a value. [FOLDERS] lacks F2, so F3
// is not reached; [TYPES] has an empty F1, so BAK in F2 is lost.
TEST_F(ConfigReader, ListsStopAtAGapOrAnEmptyValue) {
  fixture::WriteConfigFile(
      {"[FOLDERS]", "F0=T:\\A", "f1=T:\\B", "F3=T:\\D", "[TYPES]", "F0=TMP", "F1=", "F2=BAK", "[FILES]", "F1=*.OLD"});
  Read();
  EXPECT_EQ((std::vector<std::string>{"C:\\BACKUP", "T:\\A", "T:\\B"}), fixture::Items(ExcludedFolders));
  EXPECT_EQ(std::vector<std::string>{"TMP"}, fixture::Items(ExcludedTypes));
  EXPECT_EQ(0, ExcludedFiles.count);  // no F0: nothing is seen
}

// A leading "+" sends an entry to the included list, and #64 and #65 together give three excluded
// folders. F5 to F9 resolve to nothing but are not empty, so they are passed over without ending
// the list, and F10 is still read.
TEST_F(ConfigReader, FolderForms) {
  SetEnvironmentVariableA("CORV_TEST_DIR", "T:\\Expanded");
  fixture::WriteConfigFile({"[FOLDERS]", "F0=+t:\\docs", "F1=t:\\temp", "F2=#64", "F3=#65", "F4=%CORV_TEST_DIR%",
                            "F5=+", "F6=#99", "F7=#abc", "F8=#", "F9=#12", "F10=T:\\LAST"});
  Read();
  EXPECT_EQ(std::vector<std::string>{"T:\\DOCS"}, fixture::Items(IncludedFolders));
  EXPECT_EQ((std::vector<std::string>{"C:\\BACKUP", "T:\\TEMP", "?:\\RECYCLED", "?:\\RECYCLER", WindowsFolder(),
                                      "T:\\EXPANDED", "T:\\LAST"}),
            fixture::Items(ExcludedFolders));
}

TEST_F(ConfigReader, SpecialFoldersResolve) {
  char system[MAX_PATH];
  GetSystemDirectoryA(system, sizeof system);
  char temp[MAX_PATH];
  GetTempPathA(sizeof temp, temp);
  // The system may report the temporary folder with short 8.3 names, so the expected path is
  // lengthened before it is compared.
  MakeLongName(temp);
  UniqueRegKey key;
  ASSERT_EQ(ERROR_SUCCESS,
            RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", 0,
                          KEY_QUERY_VALUE, key.put()));
  char desktop[MAX_PATH];
  DWORD bytes = sizeof desktop;
  ASSERT_EQ(ERROR_SUCCESS,
            RegQueryValueExA(key.get(), "Desktop", nullptr, nullptr, reinterpret_cast<BYTE*>(desktop), &bytes));
  key.reset();

  fixture::WriteConfigFile({"[FOLDERS]", "F0=#66", "F1=#67", "F2=#0"});
  Read();
  EXPECT_EQ((std::vector<std::string>{"C:\\BACKUP", Upper(system), Upper(temp), Upper(desktop)}),
            fixture::Items(ExcludedFolders));
  // This looks at the expected value, not the list; together with the equality above it proves
  // that the stored entry ends in "\" too.
  EXPECT_EQ('\\', temp[lstrlenA(temp) - 1]);  // the temporary folder keeps its trailing "\"
}

// Unlike a folder entry, a type keeps its percent signs as plain text and is merely put in upper
// case.
TEST_F(ConfigReader, TypesAreNotExpanded) {
  fixture::WriteConfigFile({"[TYPES]", "F0=%TEMP%", "F1=tmp"});
  Read();
  EXPECT_EQ((std::vector<std::string>{"%TEMP%", "TMP"}), fixture::Items(ExcludedTypes));
}

TEST_F(ConfigReader, FileForms) {
  char profile[MAX_PATH];
  ExpandEnvironmentStringsA("%USERPROFILE%\\ntuser*", profile, sizeof profile);
  // Numbered entries here can feed two lists: #0, #1 and #7 together give one file pattern and two
  // excluded folders. "+" and "#x" resolve to nothing and are skipped.
  fixture::WriteConfigFile({"[FILES]", "F0=#0", "F1=#1", "F2=#7", "F3=+*.keep", "F4=*.bak", "F5=+", "F6=#x"});
  Read();
  EXPECT_EQ((std::vector<std::string>{Upper(profile), "*.BAK"}), fixture::Items(ExcludedFiles));
  EXPECT_EQ(std::vector<std::string>{"*.KEEP"}, fixture::Items(IncludedFiles));
  EXPECT_EQ(
      (std::vector<std::string>{"C:\\BACKUP", WindowsFolder() + "\\SYSTEM32\\CONFIG", "?:\\SYSTEM VOLUME INFORMATION"}),
      fixture::Items(ExcludedFolders));
}

// Filter values are paths of any length the platform names: one of 300 characters is used, one
// longer than 32,767 (as written or expanded) is skipped and the list goes on.
TEST_F(ConfigReader, OverlongValuesAreSkippedAndTheListGoesOn) {
  SetEnvironmentVariableA("CORV_TEST_LONG", std::string(17000, 'x').c_str());  // twice: longer than any path
  fixture::WriteConfigFile({"[FOLDERS]", "F0=T:\\" + std::string(300, 'a'), "F1=T:\\%CORV_TEST_LONG%%CORV_TEST_LONG%",
                            "F2=T:\\" + std::string(32767, 'b'), "F3=T:\\OK", "[TYPES]",
                            "F0=" + std::string(32768, 'T'), "F1=" + std::string(255, 'U'), "[FILES]",
                            "F0=" + std::string(40000, 'f'), "F1=*.BAK"});
  Read();
  EXPECT_EQ((std::vector<std::string>{"C:\\BACKUP", "T:\\" + std::string(300, 'A'), "T:\\OK"}),
            fixture::Items(ExcludedFolders));
  EXPECT_EQ(std::vector<std::string>{std::string(255, 'U')}, fixture::Items(ExcludedTypes));
  EXPECT_EQ(std::vector<std::string>{"*.BAK"}, fixture::Items(ExcludedFiles));
}

TEST_F(ConfigReader, ReadingAgainReplacesEveryList) {
  fixture::WriteConfigFile({"[FOLDERS]", "F0=T:\\A", "F1=+T:\\B", "[TYPES]", "F0=TMP", "[FILES]", "F0=+*.K", "F1=*.X"});
  Read();
  // The second file names nothing but a backup path, so anything else found after the next read
  // would be left over from the first.
  fixture::WriteConfigFile({"[BACKUP]", "PATH=U:\\B2"});
  Read();
  EXPECT_EQ(std::vector<std::string>{"U:\\B2"}, fixture::Items(ExcludedFolders));
  EXPECT_EQ(0, IncludedFolders.count);
  EXPECT_EQ(0, ExcludedTypes.count);
  EXPECT_EQ(0, ExcludedFiles.count);
  EXPECT_EQ(0, IncludedFiles.count);
}

TEST(ReadConfigValue, ReturnsZeroForMissingOrEmptyAndLeavesOut) {
  fixture::WriteConfigFile({"[FILES]", "F0=", "F1=%SYSTEMDRIVE%\\x"});
  // No fixture runs here, so the path of the file has to be found before a value can be read from
  // it.
  FindConfigFile();
  char out[kConfigValueBytes] = "kept";
  EXPECT_EQ(0, ReadConfigValue("FILES", "F0", out));
  EXPECT_EQ(0, ReadConfigValue("FILES", "F9", out));
  EXPECT_EQ(0, ReadConfigValue("NOSECTION", "F0", out));
  EXPECT_STREQ("kept", out);
  EXPECT_NE(0, ReadConfigValue("files", "f1", out));
  // The variable is expanded but "x" stays in lower case, so putting entries in upper case is left
  // to the callers.
  EXPECT_STREQ("C:\\x", out);
}

}  // namespace
