// The writing side of the configuration file: the templates byte for byte, the flush before a
// template is written, list keys, upper-casing and the placement value.
#include "form_fixture.h"

namespace {

const char kTemplate9x[] =
    "[BACKUP]\npath=C:\\BACKUP\nhis=3\nDISKS=A\npos=185,151,588,458\n\n"
    "[FOLDERS]\nF0=#67\nF1=#64\nF2=#2\nF3=#5\nF4=#6\nF5=#7\nF6=#10\nF7=C:\\WINDOWS\\APPLOG\nF8=C:"
    "\\WINDOWS\\PCHEALTH\n\n"
    "[TYPES]\nF0=SHB\nF1=SHS\nF2=LNK\nF3=LOG\nF4=GRP\nF5=CHK\nF6=GID\nF7=BAK\nF8=TMP\n\n"
    "[FILES]\nF0=#0\nF1=#1\n\n";

const char kTemplateNT[] =
    "[BACKUP]\npath=C:\\BACKUP\nhis=2\nDATE=Y\nDISKS=A\npos=222,191,638,513\n"
    "[FOLDERS]\nF0=#67\nF1=#64\nF2=#2\nF3=#5\nF4=#6\nF5=#7\nF6=#10\nF7=C:\\WINDOWS\\PCHEALTH\nF8=C:"
    "\\WINDOWS\\PREFETCH\n"
    "F9=C:\\WINDOWS\\SYSTEM32\\Wbem\\Repository\\Fs\n"
    "[TYPES]\nF0=CHK\nF1=GRP\nF2=LNK\nF3=LOG\nF4=SHB\nF5=SHS\nF6=GID\nF7=BAK\nF8=TMP\nF9=OLD\n"
    "[FILES]\nF0=#0\nF1=#1\n";

}  // namespace

TEST(Templates, AreCarriedByteForByte) {
  std::string nt = TemplateBytes(true), old = TemplateBytes(false);
  EXPECT_EQ(nt.size(), 337u);
  EXPECT_EQ(old.size(), 284u);
  EXPECT_EQ(nt, Crlf(kTemplateNT));
  EXPECT_EQ(old, Crlf(kTemplate9x));
}

TEST(Templates, WritingOneReplacesTheFileAfterTheCacheIsFlushed) {
  MakeIniPath(true);
  CreateFolders(IniPath);
  WriteBytes(IniPath, Crlf("[BACKUP]\npath=X:\\OLD\nextra=1\n"));
  EXPECT_EQ(ReadValue("BACKUP", "path", "", 256), "X:\\OLD");  // now in the profile cache
  WritePrivateProfileStringA("BACKUP", "pending", "1", IniPath);
  ASSERT_TRUE(WriteTemplate(IniPath, true));
  EXPECT_EQ(ReadBytes(IniPath), Crlf(kTemplateNT));
  EXPECT_EQ(ReadValue("BACKUP", "path", "", 256), "C:\\BACKUP");
  EXPECT_EQ(ReadValue("BACKUP", "pending", "", 256), "");

  ASSERT_TRUE(WriteTemplate(IniPath, false));
  EXPECT_EQ(ReadBytes(IniPath), Crlf(kTemplate9x));
}

TEST(Templates, AMissingTemplateWritesNothing) {
  MakeIniPath(true);
  CreateFolders(IniPath);
  WriteBytes(IniPath, "keep");
  // A module without the resources: the system's own kernel.
  EXPECT_FALSE(WriteTemplate(IniPath, true, GetModuleHandleA("kernel32.dll")));
  EXPECT_EQ(ReadBytes(IniPath), "keep");
}

TEST(IniPath, LiesInTheApplicationDataFolderAndItsFoldersAreMade) {
  MakeIniPath(true);
  std::string nt = IniPath;
  EXPECT_NE(nt.find("\\corvan\\corvand.ini"), std::string::npos) << nt;
  MakeIniPath(false);
  EXPECT_NE(std::string(IniPath).find("\\corvan\\corvan.ini"), std::string::npos);
  std::string root = std::string(getenv("CORVANA_DRIVE_ROOT") ? "T:" : "C:") + "\\made\\by\\test\\file.ini";
  CreateFolders(root.c_str());
  EXPECT_NE(GetFileAttributesA((root.substr(0, root.rfind('\\'))).c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetFileAttributesA(root.c_str()), INVALID_FILE_ATTRIBUTES) << "the file itself is not made";
}

TEST(Values, ListKeysAndUpperCase) {
  EXPECT_EQ(ListKey(0), "F0");
  EXPECT_EQ(ListKey(12), "F12");
  // By the Unicode rules, whatever the code page: Latin-1, Greek, Cyrillic, and what has no case.
  const struct {
    const wchar_t* text;
    const wchar_t* upper;
  } table[] = {
      {L"c:\\Daten\\\u00E4\u00F6\u00FC", L"C:\\DATEN\\\u00C4\u00D6\u00DC"},
      {L"t:\\\u03A9mega \u03C9", L"T:\\\u03A9MEGA \u03A9"},
      {L"t:\\\u043F\u0440\u0438\u0432\u0435\u0442", L"T:\\\u041F\u0420\u0418\u0412\u0415\u0422"},
      {L"t:\\\u65E5\u672C \U0001F600.txt", L"T:\\\u65E5\u672C \U0001F600.TXT"},
      {L"", L""},
  };
  for (const auto& c : table) EXPECT_EQ(c.upper, UpperCase(c.text));
}

// The file of an earlier version is ANSI. Values the code page holds keep it so; the first one it
// cannot hold turns it into the profile functions' Unicode form, every earlier value kept, and later
// writes of either kind keep that form.
TEST(Values, AValueOutsideTheCodePageTurnsTheFileUnicodeWithEveryValueKept) {
  ASSERT_EQ(1252u, GetACP()) << "the fixture's bytes are those of code page 1252";
  MakeIniPath(true);
  CreateFolders(IniPath);
  const std::string folder = "T:\\SICHERUNG M\xDCLLER";
  WriteBytes(IniPath, Crlf("[BACKUP]\npath=" + folder + "\nhis=2\n[FOLDERS]\nF0=T:\\\xC4RGER\n"));
  EXPECT_EQ(ReadValue("BACKUP", "path", "", kValueBytes), folder) << "the earlier file reads as before";

  WriteWideValue("BACKUP", "his", L"3");
  WriteWideValue("FOLDERS", "F1",
                 L"T:\\\u00DC"
                 L"BER");
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, nullptr);
  std::string bytes = ReadBytes(IniPath);
  EXPECT_FALSE(IsUnicodeConfigFile(IniPath)) << bytes;
  EXPECT_NE(std::string::npos, bytes.find("F1=T:\\\xDC"
                                          "BER"))
      << "not in the code page's bytes: " << bytes;
  EXPECT_EQ(ReadValue("BACKUP", "his", "", kValueBytes), "3");

  const std::wstring greek = L"T:\\\u03A9mega \u041F\u0440\u0438\u0432\u0435\u0442 \U0001F600";
  WriteWideValue("FOLDERS", "F2", greek);
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, nullptr);
  bytes = ReadBytes(IniPath);
  ASSERT_TRUE(IsUnicodeConfigFile(IniPath)) << bytes;
  const std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
  EXPECT_NE(std::wstring::npos, text.find(L"F2=" + greek)) << "the file is not UTF-16LE";
  const struct {
    const char* section;
    const char* key;
    std::wstring value;
  } kept[] = {
      {"BACKUP", "path", L"T:\\SICHERUNG M\u00DCLLER"},
      {"BACKUP", "his", L"3"},
      {"FOLDERS", "F0", L"T:\\\u00C4RGER"},
      {"FOLDERS", "F1",
       L"T:\\\u00DC"
       L"BER"},
      {"FOLDERS", "F2", greek},
  };
  for (const auto& k : kept) {
    EXPECT_EQ(ReadWideValue(k.section, k.key, L"", kValueBytes), k.value) << k.section << "/" << k.key;
  }
  EXPECT_EQ(ReadValue("BACKUP", "path", "", kValueBytes), folder) << "the ANSI reading of the Unicode form";

  WriteValue("BACKUP", "his", "4");
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, nullptr);
  EXPECT_TRUE(IsUnicodeConfigFile(IniPath)) << "an ANSI write turned the file back";
  EXPECT_EQ(ReadWideValue("FOLDERS", "F2", L"", kValueBytes), greek);
  EXPECT_EQ(ReadValue("BACKUP", "his", "", kValueBytes), "4");
}

// A missing file becomes an empty one in the Unicode form; one already in it stays as it is.
TEST(Values, TheUnicodeFormOfAMissingOrUnicodeFile) {
  MakeIniPath(true);
  CreateFolders(IniPath);
  DeleteFileA(IniPath);
  ASSERT_TRUE(MakeUnicodeConfigFile(IniPath));
  EXPECT_EQ(ReadBytes(IniPath), "\xFF\xFE");
  WriteWideValue("BACKUP", "path", L"T:\\\u65E5\u672C");
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, nullptr);
  const std::string once = ReadBytes(IniPath);
  ASSERT_TRUE(MakeUnicodeConfigFile(IniPath));
  EXPECT_EQ(ReadBytes(IniPath), once);
  EXPECT_EQ(ReadWideValue("BACKUP", "path", L"", kValueBytes), L"T:\\\u65E5\u672C");
  EXPECT_EQ(GetFileAttributesA((std::string(IniPath) + ".new").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(Values, PlacementRoundTripsModulo2To32) {
  struct {
    int left, top, width, height;
    const char* text;
  } table[] = {{222, 191, 638, 513, "222,191,638,513"},
               {-8, -8, 1296, 1010, "4294967288,4294967288,1296,1010"},
               {0, 0, 0, 0, "0,0,0,0"}};
  for (const auto& c : table) {
    EXPECT_EQ(FormatPos(c.left, c.top, c.width, c.height), c.text);
    int v[4] = {};
    ASSERT_TRUE(ParsePos(c.text, v)) << c.text;
    EXPECT_EQ(v[0], c.left);
    EXPECT_EQ(v[1], c.top);
    EXPECT_EQ(v[2], c.width);
    EXPECT_EQ(v[3], c.height);
  }
  int v[4] = {1, 2, 3, 4};
  for (const char* bad : {"", "10,20", "10,20,30", "a,b,c,d", "1,2,3,", ",1,2,3"}) {
    EXPECT_FALSE(ParsePos(bad, v)) << bad;
    EXPECT_EQ(v[0], 1) << "nothing set for " << bad;
  }
  ASSERT_TRUE(ParsePos("-8,5,600,400", v));  // a signed left edge reads the same
  EXPECT_EQ(v[0], -8);
}
