/*
 * Checks which log lines reach log.txt and which the console history, under the built-in rules and
 * under rules from logconfig.xml. A logger lives in cycles: Instance begins one, Destroy ends it,
 * and the first line written in a cycle empties the file. Lines logged before the user folder is
 * known wait in memory and reach the file once it is. The tests call Destroy to start over with
 * other rules, and ResetDiagnosticsFolder to return to the time before the folder was found.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "DiagFolderFixture.h"

namespace {

class LoggerTest : public CDiagFolderTest {
 protected:
  std::string LogFile() const { return Diag("log.txt"); }
  std::vector<std::string> History() const {
    std::vector<std::string> lines;
    CDbgLogger* log = CDbgLogger::Instance();
    for (size_t i = 0; i < log->GetHistoryCount(); ++i) lines.push_back(log->GetHistoryLine(i));
    return lines;
  }
  // Tests call this before their first Instance of the cycle, so that the logger finds the rules
  // when it starts.
  void WriteRules(const std::string& rules) const {
    tmp.WriteFile("logconfig.xml", "<config><log><rules>" + rules + "</rules></log></config>");
  }
};

using Lines = std::vector<std::string>;

}  // namespace

TEST_F(LoggerTest, DefaultsWithoutRulesFile) {
  CDbgLogger* log = CDbgLogger::Instance();
  log->Log(kLogNoise, "app", "noise");
  log->Log(kLogInfo, "app", "info");
  log->Log(kLogWarn, "Net", "warn");
  log->Log(kLogError, "SYS", "error");
  // The built-in rules send INFO and above to the file, but only WARN and above to the console.
  // Noise goes to neither.
  EXPECT_EQ(LogFile(), "[INFO][app]: info\n[WARN][Net]: warn\n[ERROR][SYS]: error\n");
  EXPECT_EQ(History(), (Lines{"[WARN][Net]: warn", "[ERROR][SYS]: error"}));
  // There are two lines, so index 2 is past the end and gives an empty string.
  EXPECT_EQ(log->GetHistoryLine(2), "");
  log->ClearHistory();
  EXPECT_EQ(log->GetHistoryCount(), 0u);
}

TEST_F(LoggerTest, RulesFromFile) {
  struct Case {
    const char* name;
    std::string rules;
    std::string file;  // what reaches log.txt
    Lines console;
  };
  // A rule without a warnlevel lets INFO and above through, as the lines c and d show. Modules are
  // matched without regard to case but written as the caller spelled them, so both PAK and Pak
  // appear. Line e has an empty module, which only the rule without a module attribute lets
  // through at its level.
  const std::vector<Case> cases = {
      {"module without regard to case",
       "<rule module=\"pak\" warnlevel=\"noise\" output=\"file\"/>", "[NOISE][PAK]: a\n[NOISE][Pak]: b\n", {}},
      {"two matching rules write once",
       "<rule module=\"*\" output=\"FILE\"/><rule module=\"PAK\" warnlevel=\"NOISE\" output=\"file\"/>",
       "[NOISE][PAK]: a\n[NOISE][Pak]: b\n[INFO][net]: c\n[ERROR][x]: d\n", {}},
      {"file and console in one text",
       "<rule module=\"net\" warnlevel=\"INFO\" output=\"FILE|Console\"/>", "[INFO][net]: c\n",
       {"[INFO][net]: c"}},
      {"debugger output writes nothing", "<rule module=\"*\" output=\"DEBUGOUTPUT\"/>", "", {}},
      {"no known output means all",
       "<rule module=\"*\" warnlevel=\"ERROR\" output=\"screen\"/><rule module=\"net\"/>",
       "[INFO][net]: c\n[ERROR][x]: d\n", {"[INFO][net]: c", "[ERROR][x]: d"}},
      {"unknown level drops the only rule: built-in rules",
       "<rule module=\"*\" warnlevel=\"warning\" output=\"CONSOLE\"/>", "[INFO][net]: c\n[ERROR][x]: d\n",
       {"[ERROR][x]: d"}},
      {"absent module matches only the empty module",
       "<rule warnlevel=\"NOISE\" output=\"FILE\"/>", "[NOISE][]: e\n", {}},
      {"root element named log holds no rules",
       "", "[INFO][net]: c\n[ERROR][x]: d\n", {"[ERROR][x]: d"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Empty rules mark the one case that needs another document shape. Its rule would send c to
    // the console; c is missing there, which shows that the rule was not used.
    if (c.rules.empty()) {
      tmp.WriteFile("logconfig.xml", "<log><rules><rule module=\"*\" output=\"CONSOLE\"/></rules></log>");
    } else {
      WriteRules(c.rules);
    }
    CDbgLogger* log = CDbgLogger::Instance();
    log->Log(kLogNoise, "PAK", "a");
    log->Log(kLogNoise, "Pak", "b");
    log->Log(kLogInfo, "net", "c");
    log->Log(kLogError, "x", "d");
    log->Log(kLogNoise, "", "e");
    EXPECT_EQ(LogFile(), c.file);
    EXPECT_EQ(History(), c.console);
    // Ends the cycle so that the next pass loads its own rules. The file goes too, because a case
    // that writes nothing would otherwise still find the lines of the case before.
    CDbgLogger::Destroy();
    std::filesystem::remove(DiagPath("log.txt"));
  }
}

TEST_F(LoggerTest, FirstLineOfEachCycleEmptiesTheFile) {
  // Puts a log from an earlier run in place; the first new line has to replace it, not follow it.
  tmp.WriteFile("Documents/Mythbinder2/Diag/log.txt", "previous process\n");
  CDbgLogger::Instance()->Log(kLogInfo, "app", "one");
  CDbgLogger::Instance()->Log(kLogInfo, "app", "two");
  EXPECT_EQ(LogFile(), "[INFO][app]: one\n[INFO][app]: two\n");
  CDbgLogger::Destroy();  // end of the cycle
  CDbgLogger::Instance()->LogFormatted(kLogInfo, "app", "%d%% done", 50);
  EXPECT_EQ(LogFile(), "[INFO][app]: 50% done\n");
  // Log takes its text as it is. Only LogFormatted expands percent signs, so text from outside
  // belongs in Log or behind "%s".
  CDbgLogger::Instance()->Log(kLogInfo, "app", "%d%s unchanged");
  EXPECT_EQ(LogFile(), "[INFO][app]: 50% done\n[INFO][app]: %d%s unchanged\n");
}

TEST_F(LoggerTest, LongMessagesAreCut) {
  const std::string big(5000, 'x');
  CDbgLogger::Instance()->LogFormatted(kLogInfo, "app", "%s", big.c_str());
  // The cut applies to the message alone: 4095 characters remain of 5000, and the prefix and line
  // end are added in full.
  EXPECT_EQ(LogFile(), "[INFO][app]: " + std::string(4095, 'x') + "\n");
}

TEST_F(LoggerTest, LinesBeforeTheUserFolderIsKnownWaitInMemory) {
  CFsFileSystem::ResetDiagnosticsFolder();
  CDbgLogger::Instance()->Log(kLogInfo, "app", "early");
  EXPECT_FALSE(std::filesystem::exists(tmp / "log.txt"));
  EXPECT_EQ(LogFile(), "");

  // Finding the user folder gives the log its place. The waiting line must then come before the
  // one logged next.
  CFsFileSystem::Instance()->GetUserFolder(std::string(kUserFolderName));
  CDbgLogger::Instance()->Log(kLogInfo, "app", "later");
  EXPECT_EQ(LogFile(), "[INFO][app]: early\n[INFO][app]: later\n");

  // Waiting lines are also written when the logger goes first.
  CFsFileSystem::ResetDiagnosticsFolder();
  CDbgLogger::Destroy();
  CDbgLogger::Instance()->Log(kLogInfo, "app", "last");
  CFsFileSystem::Instance()->GetUserFolder(std::string(kUserFolderName));
  // No line is logged after the folder is found, so Destroy itself has to write the waiting one.
  // It begins a new cycle, and so the file no longer holds "early" and "later".
  CDbgLogger::Destroy();
  EXPECT_EQ(LogFile(), "[INFO][app]: last\n");
}

TEST_F(LoggerTest, UnwritableLogFileDoesNotThrow) {
  // A folder under the log's name makes opening the file fail. The console history must still get
  // both lines.
  std::filesystem::create_directory(DiagPath("log.txt"));
  EXPECT_NO_THROW(CDbgLogger::Instance()->Log(kLogError, "app", "lost"));
  EXPECT_NO_THROW(CDbgLogger::Instance()->LogFormatted(kLogError, "app", "lost %d", 2));
  EXPECT_EQ(History(), (Lines{"[ERROR][app]: lost", "[ERROR][app]: lost 2"}));
}

TEST_F(LoggerTest, ConsoleHistoryIsCapped) {
  WriteRules("<rule module=\"*\" output=\"CONSOLE\"/>");
  CDbgLogger* log = CDbgLogger::Instance();
  const size_t total = CDbgLogger::kMaxHistoryLines + 3;
  for (size_t i = 0; i < total; ++i) log->LogFormatted(kLogInfo, "app", "%zu", i);
  EXPECT_EQ(log->GetHistoryCount(), CDbgLogger::kMaxHistoryLines);
  EXPECT_EQ(log->GetHistoryLine(0), "[INFO][app]: 3");
  EXPECT_EQ(log->GetHistoryLine(CDbgLogger::kMaxHistoryLines - 1), "[INFO][app]: " + std::to_string(total - 1));
}

// The file is opened once a cycle, not per line: one descriptor on it however
// many lines went, a user folder found elsewhere starts a file of its own and
// lets the first go, and the end of the cycle closes it.
TEST_F(LoggerTest, TheFileStaysOpenForTheCycle) {
  // Counts the process's open descriptors that lead to the file. The path is made canonical first,
  // because the links in /proc/self/fd name the resolved path.
  const auto descriptorsOn = [](const std::string& path) {
    const std::filesystem::path file = std::filesystem::canonical(path);
    int n = 0;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
      std::error_code ec;
      // The error code overload keeps a descriptor that vanishes during the walk from throwing.
      // The comparison adds 1 or 0.
      n += std::filesystem::read_symlink(fd.path(), ec) == file;
    }
    return n;
  };
  CDbgLogger* log = CDbgLogger::Instance();
  for (int i = 0; i < 3; ++i) log->LogFormatted(kLogInfo, "app", "line %d", i);
  const std::string first = DiagPath("log.txt");
  EXPECT_EQ(descriptorsOn(first), 1);
  {
    CTestTempFolder other(true);
    // Forgetting the folder and asking for it again moves the log to the new home in mid-cycle,
    // without a Destroy.
    CFsFileSystem::ResetDiagnosticsFolder();
    CFsFileSystem::Instance()->GetUserFolder(std::string(kUserFolderName));
    log->Log(kLogInfo, "app", "there");
    const std::string second = other / "Documents/Mythbinder2/Diag/log.txt";
    // Writing to the new place has to close the first file, or each change of folder would leave a
    // descriptor open.
    EXPECT_EQ(descriptorsOn(first), 0);
    EXPECT_EQ(descriptorsOn(second), 1);
    EXPECT_EQ(other.ReadFile("Documents/Mythbinder2/Diag/log.txt"), "[INFO][app]: there\n");
    CDbgLogger::Destroy();
    EXPECT_EQ(descriptorsOn(second), 0);
    // The second folder goes at the end of this block, so its path must not stay behind as the
    // diagnostics folder.
    CFsFileSystem::ResetDiagnosticsFolder();
  }
  // The first file keeps its three lines: the move neither emptied it nor sent "there" to it.
  EXPECT_EQ(LogFile(), "[INFO][app]: line 0\n[INFO][app]: line 1\n[INFO][app]: line 2\n");
}
