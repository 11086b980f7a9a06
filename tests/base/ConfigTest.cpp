/*
 * Checks how CConfig reads and writes config.xml and what it tells its listeners and the log.
 * Reading has side effects: asking for a missing key stores the default in the file and counts as
 * a change, so many tests compare the file text around a plain Get. Tests also replace the file
 * under a living CConfig and expect the next call to see the new content. The fixture gives each
 * test its own documents folder and destroys the singletons afterwards, so that no settings or
 * listeners carry over.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/Config.h"
#include "base/DbgLogger.h"
#include "base/FsFileSystem.h"
#include "content/TempFolder.h"

namespace {

// Puts all three value fields in one string, so a test also sees that the unused ones stay zero or
// empty: an int of 800 gives "Application/ScreenWidth=800,0,".
class CConfigRecorder : public CConfigListener {
 public:
  void OnConfigChanged(const std::string& section, const std::string& key, const SConfigValue& value) override {
    calls.push_back(section + "/" + key + "=" + std::to_string(value.intValue) + "," +
                    std::to_string(value.uintValue) + "," + value.stringValue);
    // Changes the listener list while CConfig is going through it, which the notifying loop has to
    // survive.
    if (removeSelf) CConfig::Instance()->RemoveListener(this);
  }
  std::vector<std::string> calls;
  bool removeSelf = false;
};

class ConfigTest : public ::testing::Test {
 protected:
  // Runs before m_docs is destroyed, so the singletons go while their folder still exists.
  void TearDown() override { CBaseSingletonRegistry::DestroyAll(); }

  CConfig* Config() { return CConfig::Instance(); }
  std::string File() const { return m_docs.ReadFile("Documents/Mythbinder2/config.xml"); }
  void WriteFile(const std::string& text) const { m_docs.WriteFile("Documents/Mythbinder2/config.xml", text); }

  // With true, the folder takes the place of the user's home for documents, which is why CConfig's
  // own path comes out below it.
  CTestTempFolder m_docs{true};
};

}  // namespace

TEST_F(ConfigTest, FirstReadCreatesTheFileWithTheDefault) {
  EXPECT_EQ(Config()->GetPath(), m_docs / "Documents/Mythbinder2/config.xml");
  // Asking for the path creates nothing; the file appears with the first Get.
  EXPECT_FALSE(CFsFileSystem::Instance()->FileExists(Config()->GetPath()));
  EXPECT_EQ(Config()->GetInt("Application", "ScreenWidth", 0), 0);
  const std::string text = File();
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"utf-8\" ?>", 0), 0u) << text;
  // The first section used becomes the root element, here with the key as its attribute. Even a
  // default of 0 is written out.
  EXPECT_NE(text.find("<application screenwidth=\"0\" />"), std::string::npos) << text;
  EXPECT_FALSE(CFsFileSystem::Instance()->FileExists(Config()->GetPath() + ".tmp"));
}

TEST_F(ConfigTest, SectionsAndKeysAreStoredInLowerCase) {
  Config()->GetInt("Application", "ScreenWidth", 1024);
  EXPECT_EQ(Config()->GetString("VisMain", "Quality", "High"), "High");
  // "VISMAIN" and "VisMain" must end in the same element. Floats are written with nine decimals,
  // so 1.5 becomes 1.500000000.
  EXPECT_EQ(Config()->GetFloat("VISMAIN", "Gamma", 1.5f), 1.5f);
  const std::string text = File();
  EXPECT_NE(text.find("<vismain quality=\"High\" gamma=\"1.500000000\" />"), std::string::npos) << text;
  EXPECT_EQ(text.find("<vismain"), text.rfind("<vismain")) << "one section element";
  EXPECT_LT(text.find("<application"), text.find("<vismain")) << "the first section is the root";

  EXPECT_TRUE(Config()->SetInt("application", "FULLSCREEN", 0));
  // The default 1 differs from the stored 0, so a lookup that missed the key would show.
  EXPECT_EQ(Config()->GetInt("Application", "Fullscreen", 1), 0);
  EXPECT_EQ(Config()->GetInt("Application", "ScreenWidth", 0), 1024);
}

// A key written in other letters is not the key: the default is used and
// written back in its place, and the log says why with the value, once. A
// section in other letters is told as well, also once its own is written.
TEST_F(ConfigTest, AKeyInOtherLettersIsToldOnceAndNotRead) {
  WriteFile("<?xml version=\"1.0\" ?>\n<application><script LuaInstructionLimit=\"5\" /><DebugMain a=\"1\" />"
            "</application>");
  CDbgLogger::Instance()->ClearHistory();
  // The first round stores the defaults under lower-case names. The second finds them there and
  // must add no log line.
  for (int read = 0; read < 2; ++read) {
    EXPECT_EQ(Config()->GetUInt("Script", "LuaInstructionLimit", 1000), 1000u);
    // A new debugmain element is written with 7. The a="1" in DebugMain is not taken over,
    // although that key is in lower case.
    EXPECT_EQ(Config()->GetInt("DebugMain", "A", 7), 7);
  }
  CDbgLogger* log = CDbgLogger::Instance();
  ASSERT_EQ(log->GetHistoryCount(), 2u);
  EXPECT_EQ(log->GetHistoryLine(0), "[WARN][BASE]: config.xml: LuaInstructionLimit=\"5\" in section script is not read: "
                                    "keys are written in lower case (luainstructionlimit)");
  EXPECT_EQ(log->GetHistoryLine(1), "[WARN][BASE]: config.xml: section DebugMain is not read: sections are written in "
                                    "lower case (debugmain)");
  const std::string text = File();
  EXPECT_NE(text.find("<script luainstructionlimit=\"1000\" />"), std::string::npos) << text;
  EXPECT_NE(text.find("<debugmain a=\"7\" />"), std::string::npos) << text;
}

TEST_F(ConfigTest, ValuesAreReadAsTheRuntimeLibraryReadsThem) {
  const std::string original =
      "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
      "<application a=\"12abc\" b=\"abc\" u=\"-1\" f=\"0.25x\" s=\"MiXed\" />\n";
  WriteFile(original);
  EXPECT_EQ(Config()->GetInt("Application", "A", 5), 12);
  // The default stands in only for a missing key. Text without a leading number reads as 0, not as
  // 5, while "12abc" gives the 12 it begins with.
  EXPECT_EQ(Config()->GetInt("Application", "B", 5), 0);
  // A minus sign is accepted for unsigned values and wraps: -1 becomes 4294967295.
  EXPECT_EQ(Config()->GetUInt("Application", "U", 5), 4294967295u);
  EXPECT_EQ(Config()->GetFloat("Application", "F", 5.0f), 0.25f);
  EXPECT_EQ(Config()->GetString("Application", "S", ""), "MiXed");
  EXPECT_EQ(File(), original) << "reading existing keys writes nothing";

  EXPECT_TRUE(Config()->SetUInt("Application", "Big", 4294967295u));
  EXPECT_TRUE(Config()->SetFloat("Application", "Tenth", 0.1f));
  const std::string text = File();
  // Unsigned values are written through their signed form, so 4294967295 is stored as "-1". The
  // wrap on reading brings it back unchanged.
  EXPECT_NE(text.find("big=\"-1\""), std::string::npos) << text;
  // The float nearest to 0.1 is about 0.10000000149, and nine decimals of it give 0.100000001.
  EXPECT_NE(text.find("tenth=\"0.100000001\""), std::string::npos) << text;
  EXPECT_EQ(Config()->GetUInt("Application", "Big", 0), 4294967295u);
}

TEST_F(ConfigTest, OnlyRealChangesAreSavedAndTold) {
  CConfigRecorder listener;
  Config()->AddListener(&listener, "test");
  Config()->GetInt("Application", "ScreenWidth", 800);  // a missing key is a change
  // Listeners get section and key in the caller's letters, although the file holds them in lower
  // case. A listener comparing names has to allow for that.
  EXPECT_EQ(listener.calls, std::vector<std::string>{"Application/ScreenWidth=800,0,"});

  // Hand-made layout: any save would reformat it.
  const std::string handMade = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<application   screenwidth=\"800\"/>\n";
  WriteFile(handMade);
  EXPECT_TRUE(Config()->SetInt("Application", "ScreenWidth", 800));
  // Equality is judged on the stored text, so the string "800" is no change to a value set as the
  // number 800.
  EXPECT_TRUE(Config()->SetString("Application", "ScreenWidth", "800"));
  EXPECT_EQ(File(), handMade);
  EXPECT_EQ(listener.calls.size(), 1u);

  EXPECT_TRUE(Config()->SetString("Application", "SIMD", "sse"));
  EXPECT_EQ(listener.calls.back(), "Application/SIMD=0,0,sse");
  EXPECT_NE(File(), handMade);
  // The listener is a local, while CConfig lives until TearDown; left registered, it would be a
  // dangling pointer.
  Config()->RemoveListener(&listener);
}

TEST_F(ConfigTest, ListenersRemovingThemselvesDoNotStopTheOthers) {
  CConfigRecorder first, second;
  first.removeSelf = true;
  Config()->AddListener(&first, "first");
  Config()->AddListener(&second, "second");
  // Adding the same listener twice is allowed and makes two entries, each of which is called.
  Config()->AddListener(&second, "second again");
  Config()->SetInt("gui", "x", 1);
  EXPECT_EQ(first.calls.size(), 1u);
  EXPECT_EQ(second.calls.size(), 2u);
  // Takes away only one of the two entries: the next change adds one call, from 2 to 3. Another
  // RemoveListener is needed before the local goes out of scope.
  Config()->RemoveListener(&second);
  Config()->RemoveListener(&first);  // no longer there: nothing happens
  Config()->SetInt("gui", "x", 2);
  EXPECT_EQ(first.calls.size(), 1u);
  EXPECT_EQ(second.calls.size(), 3u);
  Config()->RemoveListener(&second);
}

TEST_F(ConfigTest, UnreadableFileIsKeptAsideAndStartedAfresh) {
  const std::string broken = "<application screenwidth=\"1024\" <<<";
  WriteFile(broken);
  EXPECT_EQ(Config()->GetInt("Application", "ScreenWidth", 640), 640);
  // The unreadable text is kept word for word beside the new file, so a user can still recover
  // settings by hand.
  EXPECT_EQ(m_docs.ReadFile("Documents/Mythbinder2/config.xml.bak"), broken);
  EXPECT_TRUE(Config()->SetInt("Application", "Fullscreen", 0));
  // 640 was stored by the first read after the fresh start. Getting it back shows that the later
  // save kept it.
  EXPECT_EQ(Config()->GetInt("Application", "ScreenWidth", 1), 640);
  EXPECT_EQ(Config()->GetInt("Application", "Fullscreen", 1), 0);
}

TEST_F(ConfigTest, SectionsAreElementsOnly) {
  struct Case {
    const char* name;
    const char* file;
    int32_t value;       // what "gui"/"a" reads
    bool sectionAdded;  // the read wrote a new section
  };
  // The stored value 1 and the default 7 differ, so the result tells whether the real element was
  // found. Comments and text named "gui" stand where a search by node name alone would stop too
  // early.
  const Case cases[] = {
      {"a comment of the name before the section", "<application><!--gui--><gui a=\"1\"/></application>", 1, false},
      {"text of the name before the section", "<application>gui<gui a=\"1\"/></application>", 1, false},
      {"comment and text after the section", "<application><gui a=\"1\"/><!--gui-->gui</application>", 1, false},
      {"deeper, after a comment", "<application><x><!--gui--><y><gui a=\"1\"/></y></x></application>", 1, false},
      {"only a comment of the name", "<application><!--gui--></application>", 7, true},
      {"only text of the name", "<application>gui</application>", 7, true},
      {"after the root element", "<application/><!--gui-->", 7, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(std::string(CConfig::kDeclaration) + "\n" + c.file);
    EXPECT_EQ(Config()->GetInt("GUI", "A", 7), c.value);
    const std::string text = File();
    // The text searched for has the value 7 and the spacing of a saved file, so the hand-written
    // a="1" cannot match it.
    EXPECT_EQ(text.find("<gui a=\"7\" />") != std::string::npos, c.sectionAdded) << text;
    // The value written by the read is found by the next.
    EXPECT_EQ(Config()->GetInt("gui", "a", 9), c.value);
  }
}

TEST_F(ConfigTest, FilesNestedBeyondTheLimitAreKeptAsideWithoutGrowing) {
  // The root counts as the first level, so nested(3) is application with two nested a elements.
  const auto nested = [](size_t levels) {
    std::string text = "<application screenwidth=\"800\">";
    for (size_t i = 1; i < levels; ++i) text += "<a>";
    for (size_t i = 1; i < levels; ++i) text += "</a>";
    return text + "</application>";
  };
  // At the limit the file reads and writes as any other, and each save
  // leaves it the same size.
  WriteFile(nested(256));
  EXPECT_EQ(Config()->GetInt("Application", "ScreenWidth", 0), 800);
  EXPECT_TRUE(Config()->SetInt("Application", "ScreenWidth", 1024));
  // Measured after the first save, as that one may change the layout. 1024 and 1280 have the same
  // number of digits, so any growth would come from the nesting.
  const size_t saved = File().size();
  EXPECT_TRUE(Config()->SetInt("Application", "ScreenWidth", 1280));
  EXPECT_EQ(File().size(), saved);

  // 257 is one level over the limit. 20000 checks that deep nesting is refused and does not
  // exhaust the stack.
  for (size_t levels : {size_t(257), size_t(20000)}) {
    SCOPED_TRACE(levels);
    WriteFile(nested(levels));
    EXPECT_EQ(Config()->GetInt("Application", "ScreenWidth", 0), 0);
    EXPECT_EQ(m_docs.ReadFile("Documents/Mythbinder2/config.xml.bak"), nested(levels));
    // The nested text is far longer: 256 inner pairs of 7 characters already make 1792. Below 200,
    // none of it can have been carried over.
    EXPECT_LT(File().size(), 200u) << "started afresh";
    EXPECT_TRUE(Config()->SetInt("Application", "Fullscreen", 0));
    EXPECT_LT(File().size(), 200u);
  }
}

TEST_F(ConfigTest, SettingsThatCannotBeSavedAreToldOnceAndReadAsDefaults) {
  // The file's place beside it for the safe save is taken by a folder.
  const std::string folder = m_docs / "Documents/Mythbinder2";
  // Writes the file once while saving still works, so that there is a stored value to read at the
  // end.
  ASSERT_EQ(Config()->GetInt("Application", "ScreenWidth", 0), 0);
  // Saves go through config.xml.tmp, and a folder of that name makes each of them fail.
  ASSERT_TRUE(std::filesystem::create_directory(folder + "/config.xml.tmp"));
  CDbgLogger::Instance()->ClearHistory();
  for (int start = 0; start < 3; ++start) {
    // The default is returned even though it cannot be stored, so the caller does not notice the
    // failed save.
    EXPECT_EQ(Config()->GetInt("Application", "Fullscreen", 1), 1);
    EXPECT_EQ(Config()->GetString("VisMain", "Quality", "High"), "High");
    EXPECT_FALSE(Config()->SetInt("Application", "ScreenWidth", 1024));
  }
  EXPECT_EQ(Config()->GetInt("Application", "ScreenWidth", 7), 0) << "what the file holds still reads";
  CDbgLogger* log = CDbgLogger::Instance();
  // Three rounds of three calls make nine failed saves but a single warning.
  ASSERT_EQ(log->GetHistoryCount(), 1u);
  // Only the beginning is compared, up to the bracket that opens the reason.
  EXPECT_EQ(log->GetHistoryLine(0).rfind("[WARN][BASE]: Settings cannot be saved to " + folder + "/config.xml (", 0), 0u)
      << log->GetHistoryLine(0);
}
