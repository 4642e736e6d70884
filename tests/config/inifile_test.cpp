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
  EXPECT_EQ(UpperCase("c:\\Daten\\\xe4\xf6\xfc"), "C:\\DATEN\\\xc4\xd6\xdc");  // in code page 1252
  EXPECT_EQ(UpperCase(""), "");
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
