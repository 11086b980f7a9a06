// The Lua host: print, errors and tracebacks, the 5.0 shims, the sandbox and
// the game's generator behind math.random.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/BaseStream.h"
#include "base/BaseSingleton.h"
#include "base/Config.h"
#include "base/DbgLogger.h"
#include "gd/core/GdServices.h"
#include "gd/core/GtRandom.h"
#include "script/LuaHost.h"
#include "support/ScriptTestLua.h"
#include "content/TempFolder.h"

namespace {

std::string Eval(CLuaHost& host, const std::string& text) { return LuaResult(host, text); }
std::string FailureOf(CLuaHost& host, const std::string& text) { return LuaFailure(host, text); }

// Counts matches that don't overlap, since the search resumes after the whole match: "aa" is found
// twice in "aaaa". `what` must not be empty, because the search would then never move forward.
size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

TEST(LuaHostTest, PrintJoinsTostringTextsWithTabsAndEndsTheLine) {
  CLuaHost host;
  std::vector<std::string> printed;
  // The sink is called once per print with the finished line, newline included, so even print()
  // without arguments delivers "\n".
  host.SetPrintSink([&](const std::string& t) { printed.push_back(t); });
  host.RunString("print(1, nil, \"x\")");
  host.RunString("print()");
  host.RunString("local t = setmetatable({}, {__tostring = function() return 'T' end}) print(t, 2.5)");
  EXPECT_EQ(printed, (std::vector<std::string>{"1\tnil\tx\n", "\n", "T\t2.5\n"}));

  // print looks up the global tostring when it runs, so a script's replacement takes effect and
  // its wrong return value is reported.
  EXPECT_NE(FailureOf(host, "tostring = function() return {} end print(1)")
                .find("`tostring' must return a string to `print'"),
            std::string::npos);
  // Without a sink printing does nothing at all.
  host.SetPrintSink(nullptr);
  host.RunString("tostring = nil; tostring = _G.tostring");
}

TEST(LuaHostTest, OnlyRunStringErrorsCarryTheTraceback) {
  CTestTempFolder folder;
  // The relative script paths below resolve against this folder, so it must be in place before the
  // host opens any file.
  CTestWorkingFolder cwd(folder.Path());
  folder.WriteFile("base/script/fail.lua", "local x = nil\nx.y = 1\n");
  CLuaHost host;

  const std::string fromString = FailureOf(host, "local x = nil\nx.y = 1");
  EXPECT_NE(fromString.find("attempt to index local 'x'"), std::string::npos) << fromString;
  EXPECT_NE(fromString.find("\n\nstack traceback:\n--> "), std::string::npos) << fromString;
  // The alert text is the same full message, traceback included, that the caller receives.
  EXPECT_EQ(host.GetAlertText(), fromString);

  try {
    host.RunFile("base\\script\\fail.lua");
    FAIL() << "no failure";
  } catch (const CLuaException& e) {
    EXPECT_NE(e.GetMessage().find("attempt to index local 'x'"), std::string::npos);
    EXPECT_EQ(e.GetMessage().find("stack traceback"), std::string::npos) << e.GetMessage();
    // Lua's LUA_ERRRUN; a syntax error would be 3 and memory exhaustion 4.
    EXPECT_EQ(e.GetCode(), 2);  // a runtime error
  }
  // The host goes on; the alert text stays until the next failure.
  const std::string alert = host.GetAlertText();
  host.RunString("ok = 1");
  EXPECT_EQ(host.GetAlertText(), alert);
  // A file that can't be opened fails in the stream layer, before Lua is involved, so the
  // exception is of another type than a script error.
  EXPECT_THROW(host.RunFile("base\\script\\missing.lua"), CBaseStreamException);
  EXPECT_NE(FailureOf(host, "require('x')").find("attempt to call global 'require' (a nil value)"),
            std::string::npos);
}

TEST(LuaHostTest, LongTracebacksKeepTheFirstElevenAndTheLastTenLevels) {
  CLuaHost host;
  // Levels: `error`, the n + 1 calls of f, the main chunk and the host's own
  // protected call: n + 4.
  const auto trace = [&](int levels) {
    // trace(30) calls f(26), which makes 27 calls, from 26 down to 0; with error, the main chunk
    // and the host's call that is 30 levels. The inner f(n - 1) isn't returned, because a tail
    // call would replace its caller's frame and upset this count.
    return FailureOf(host, "local function f(n) if n == 0 then error('deep') end f(n - 1) end f(" +
                               std::to_string(levels - 4) + ")");
  };
  const std::string thirty = trace(30);
  // 11 + 10 levels are shown, so nine of the thirty are left out.
  EXPECT_EQ(Count(thirty, "\n--> "), 21u) << thirty;
  EXPECT_EQ(Count(thirty, "\n..."), 1u);
  // Eleven levels, the mark, then the last ten.
  const size_t mark = thirty.find("\n...");
  // The text before the mark holds the innermost levels, since the trace starts at the failing
  // call.
  EXPECT_EQ(Count(thirty.substr(0, mark), "\n--> "), 11u);
  EXPECT_NE(thirty.find("--> <C function>", mark), std::string::npos);  // the outermost level is kept

  // 22 is one more than 11 + 10, yet the trace is still printed whole, without a mark.
  const std::string twentyTwo = trace(22);
  EXPECT_EQ(Count(twentyTwo, "\n--> "), 22u) << twentyTwo;
  EXPECT_EQ(Count(twentyTwo, "\n..."), 0u);
  EXPECT_NE(twentyTwo.find("traceback:\n--> in function 'error'\n--> line 1 in local function at line 1"),
            std::string::npos)
      << twentyTwo;
  EXPECT_NE(twentyTwo.find("in main chunk of \"local function f(n)"), std::string::npos);
}

TEST(LuaHostTest, FiveZeroScriptsFindWhatTheyRelyOn) {
  CLuaHost host;
  // The pairs mix functions that 5.0 scripts call with the 5.1 forms that must keep working beside
  // them. arg.n has to be 3 although the middle argument is nil, which the length operator
  // wouldn't guarantee. A numeric collectgarbage argument is the 5.0 style, while 'count' is
  // 5.1's. The last entry checks that libraries reaching files, the system or Lua's internals are
  // absent.
  const struct {
    const char* script;
    const char* result;
  } cases[] = {
      {"result = table.getn({1, 2, 3})", "3"},
      {"local t = {} result = (table.setn(t, 5) == t)", "true"},
      {"result = math.mod(7, 3)", "1"},
      {"result = 7 % 3", "1"},
      {"local n = 0 for w in string.gfind('a b c', '%a') do n = n + 1 end result = n", "3"},
      {"local function f(...) return arg.n end result = f(1, nil, 3)", "3"},
      {"result = collectgarbage(0)", "nil"},
      {"result = type(collectgarbage('count'))", "number"},
      {"result = type(coroutine.create)", "function"},
      {"result = (io == nil and os == nil and package == nil and debug == nil and module == nil)", "true"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(Eval(host, c.script), c.result);
  }
  // What 5.1 changed stays an error.
  EXPECT_NE(FailureOf(host, "for k, v in {1, 2} do end").find("attempt to call a table value"), std::string::npos);
  EXPECT_NE(FailureOf(host, "x = [[ a [[ b ]] ]]").find("nesting of [[...]] is deprecated"), std::string::npos);
}

TEST(LuaHostTest, ScriptsReadOnlyTextBelowTheScriptFolders) {
  CTestTempFolder folder;
  CTestWorkingFolder cwd(folder.Path());
  folder.WriteFile("base/script/lib.lua", "return 40 + 2");
  folder.WriteFile("base/script/broken.lua", "return +");
  // The escape byte followed by "Lua" starts a precompiled chunk. The length is given because the
  // text ends in a zero byte, which a plain C string would drop.
  folder.WriteFile("base/script/bytes.lua", std::string("\x1bLua\x51\x00", 6));
  folder.WriteFile("maps/m01/script/own.lua", "return 'own'");
  // This file really exists in the working folder, so the refusals below come from the path rule
  // and not from a missing file.
  folder.WriteFile("x.lua", "return 'outside'");
  CLuaHost host;

  // Four backslashes in C++ are two in the Lua source and one in the path itself.
  EXPECT_EQ(Eval(host, "result = dofile('base\\\\script\\\\lib.lua')"), "42");
  // Letter case and a "./" step inside the path don't stop it from matching the script folder.
  EXPECT_EQ(Eval(host, "result = dofile('Base/Script/./lib.lua')"), "42");
  EXPECT_EQ(Eval(host, "result = loadfile('base/script/lib.lua')()"), "42");
  // The running map's folders only once the runtime names them.
  EXPECT_NE(FailureOf(host, "dofile('maps/m01/script/own.lua')").find("outside the script folders"),
            std::string::npos);
  host.SetScriptFolders({"maps\\m01\\script\\"});
  EXPECT_EQ(Eval(host, "result = dofile('maps/m01/script/own.lua')"), "own");
  // A map named from the working folder (".\\maps\\m01.map") names its folder so too.
  host.SetScriptFolders({".\\maps\\m01\\script\\"});
  EXPECT_EQ(Eval(host, "result = dofile('./maps/m01/script/own.lua')"), "own");

  // The paths try a parent step at the start, a parent step in the middle, a root, a drive prefix
  // and a plain file outside the folders. dofile raises the refusal, while loadfile returns nil
  // and the message.
  for (const char* path : {"..\\\\x.lua", "base/script/../../x.lua", "/x.lua", "C:x.lua", "x.lua"}) {
    SCOPED_TRACE(path);
    EXPECT_NE(FailureOf(host, std::string("dofile('") + path + "')").find("outside the script folders"),
              std::string::npos);
    // The expected text spells the first path with one backslash, because Lua has already resolved
    // the escape by the time the path is reported.
    EXPECT_EQ(Eval(host, std::string("local f, m = loadfile('") + path + "') result = (f == nil) and m"),
              std::string("cannot read ") + (std::string(path) == "..\\\\x.lua" ? "..\\x.lua" : path) +
                  ": outside the script folders");
  }
  EXPECT_NE(FailureOf(host, "dofile('base/script/bytes.lua')").find("precompiled chunks are not accepted"),
            std::string::npos);
  // string.dump still yields bytecode, so loadstring must turn it down as well, and not just the
  // file readers.
  EXPECT_EQ(Eval(host, "result = loadstring(string.dump(function() end))"), "nil");
  // load takes its text in pieces from a function; this one gives the dumped chunk once and then
  // nil, which ends the input. The bytecode check must cover this route too.
  EXPECT_EQ(Eval(host, "local s = string.dump(function() end) result = load(function() local r = s s = nil "
                       "return r end)"),
            "nil");
  EXPECT_NE(FailureOf(host, "dofile('base/script/broken.lua')").find("unexpected symbol"), std::string::npos);
  // 37 characters reach just past the colon and space: 12 for "cannot read ", 23 for the path and
  // 2 more. The reason that follows is left unchecked.
  EXPECT_EQ(Eval(host, "local f, m = loadfile('base/script/missing.lua') result = m:sub(1, 37)"),
            "cannot read base/script/missing.lua: ");
  // An unreadable file raises the file's name, as scripts have always seen.
  EXPECT_EQ(Eval(host, "local ok, m = pcall(dofile, 'base/script/missing.lua') result = m"),
            "base/script/missing.lua");
  // Stock Lua reads standard input when no name is given; here the argument is required.
  EXPECT_NE(FailureOf(host, "dofile()").find("bad argument #1 to 'dofile'"), std::string::npos);
  EXPECT_NE(FailureOf(host, "loadfile()").find("bad argument #1 to 'loadfile'"), std::string::npos);
}

TEST(LuaHostTest, RandomDrawsFromTheGamesGeneratorAndSeedingDoesNothing) {
  CLuaHost host;
  EXPECT_NE(FailureOf(host, "math.random()").find("no game is running"), std::string::npos);

  CGtRandom random(7);
  // A twin with the same seed: each successful script call is matched by one draw here, so both
  // must stay in step through the whole test.
  CGtRandom expected(7);
  SGdServices services;
  services.random = &random;
  CGdServicesScope scope(services);
  const auto number = [](double v) {
    char text[32];
    // Lua 5.1 turns numbers into text with this same format, so the strings can be compared
    // exactly.
    std::snprintf(text, sizeof text, "%.14g", v);
    return std::string(text);
  };
  EXPECT_EQ(Eval(host, "result = math.random()"), number(expected.Next(0xFFFF) / 65536.0));
  // If the seed of 99 had any effect, this draw and the later ones would leave the twin's
  // sequence.
  EXPECT_EQ(Eval(host, "math.randomseed(99) result = math.random(6)"), number(1 + expected.Next(5)));
  // The low end plus a draw up to the difference: 9 - 3 = 6.
  EXPECT_EQ(Eval(host, "result = math.random(3, 9)"), number(3 + expected.Next(6)));
  EXPECT_EQ(Eval(host, "result = math.random(65536)"), number(1 + expected.Next(65535)));
  // Bounds are truncated toward zero, to -5 and 65529, and their difference is 65534. Rounding
  // down would have started the range at -6.
  EXPECT_EQ(Eval(host, "result = math.random(-5.7, 65529.9)"), number(-5 + expected.Next(65534)));
  // An empty range, one value too many for a single bound, reversed bounds, a difference of 65536
  // and a third argument.
  for (const char* bad : {"math.random(0)", "math.random(65537)", "math.random(5, 4)", "math.random(0, 65536)",
                          "math.random(1, 2, 3)"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(host.RunString(bad), CLuaException);
  }
  // Calls that fail draw nothing.
  EXPECT_EQ(random.Next(0xFFFF), expected.Next(0xFFFF));
}

}  // namespace

// Runaway scripts: each entry ends in the ordinary failure within its
// instruction budget or its memory, and the state goes on working.
TEST(LuaHostTest, EndlessAndGreedyScriptsFailAndTheStateGoesOn) {
  struct SCase {
    const char* script;
    const char* failure;
  };
  // The second script uses a proper tail call, so its stack doesn't grow and just the budget can
  // end it. The third loops in a coroutine, which has its own Lua thread but must spend the same
  // budget. The fourth keeps strings of about a million bytes, so some sixteen of them fill the
  // memory; the fifth asks for 4 GiB in one library call, where no Lua instruction runs in
  // between.
  const SCase cases[] = {
      {"while true do end", "instruction limit exceeded"},
      {"local f f = function() return f() end return f()", "instruction limit exceeded"},
      {"coroutine.wrap(function() while true do end end)()", "instruction limit exceeded"},
      {"local t = {} for i = 1, 1e9 do t[i] = string.rep('x', 1e6) .. i end", "not enough memory"},
      {"local s = string.rep(string.rep('x', 1024), 4 * 1024 * 1024)", "not enough memory"},
      {"collectgarbage('stop')", "the collector cannot be stopped"},
  };
  CLuaHost host(16u << 20);
  host.SetInstructionLimit(1000000);
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.script);
    const std::string failure = FailureOf(host, c.script);
    EXPECT_NE(failure.find(c.failure), std::string::npos) << failure;
    // Run on the same host after each failure, so it shows both that the budget is renewed and
    // that the memory was given back.
    EXPECT_EQ(Eval(host, "result = 1 + 1"), "2");
  }
  // Budgets are per entry: many small entries add up to far more.
  for (int i = 0; i < 20; ++i) host.RunString("for i = 1, 40000 do end");
  // An alert handler that loops meets the budget too.
  host.RunString("_ALERT = function() while true do end end");
  EXPECT_THROW(host.RunString("error('x')"), CLuaException);
  // After all the failures, use is below 2 MiB of the 16 MiB allowed, so the big strings weren't
  // kept.
  EXPECT_LT(host.GetMemoryUsed(), 2u << 20);
}

TEST(LuaHostTest, ScriptLimitsAreSettingsWithGenerousDefaults) {
  // Settings in this test's folder.
  CBaseSingletonRegistry::DestroyAll();
  CTestTempFolder folder(true);
  CConfig* config = CConfig::Instance();
  EXPECT_EQ(SLuaLimits::Read().instructions, 100000000u);
  EXPECT_EQ(SLuaLimits::Read().memoryMb, 256u);
  config->SetUInt("Script", "LuaInstructionLimit", 5000);
  config->SetUInt("Script", "LuaMemoryLimitMB", 64);
  EXPECT_EQ(SLuaLimits::Read().instructions, 5000u);
  EXPECT_EQ(SLuaLimits::Read().memoryMb, 64u);
  // Zero is accepted as a setting but means the default, not a limit of nothing.
  config->SetUInt("Script", "LuaInstructionLimit", 0);
  config->SetUInt("Script", "LuaMemoryLimitMB", 0);
  EXPECT_EQ(SLuaLimits::Read().instructions, 100000000u);
  EXPECT_EQ(SLuaLimits::Read().memoryMb, 256u);

  // Refused values are warned about as written, and the file then holds the
  // default the game uses (atoi read "-1" as 4294967295 and 99999999999 as
  // its low 32 bits, without a word).
  struct Case {
    // `text` is what the settings hold before the read; `stored` is what they must hold after it.
    const char* key;
    const char* text;
    const char* warning;
    const char* stored;
  } cases[] = {
      {"LuaInstructionLimit", "-1", "LuaInstructionLimit -1 is not a whole number from 0 to 4294967295; 100000000 is used.",
       "100000000"},
      {"LuaInstructionLimit", "99999999999",
       "LuaInstructionLimit 99999999999 is not a whole number from 0 to 4294967295; 100000000 is used.", "100000000"},
      {"LuaMemoryLimitMB", "5000", "LuaMemoryLimitMB 5000 is not a whole number from 0 to 4096; 256 is used.", "256"},
      {"LuaMemoryLimitMB", "nan", "LuaMemoryLimitMB nan is not a whole number from 0 to 4096; 256 is used.", "256"},
      {"LuaMemoryLimitMB", "256MB", "LuaMemoryLimitMB 256MB is not a whole number from 0 to 4096; 256 is used.", "256"},
  };
  CDbgLogger* log = CDbgLogger::Instance();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    config->SetString("Script", c.key, c.text);
    // Cleared after the value is set and before it is read, so the single line counted below comes
    // from Read.
    log->ClearHistory();
    const SLuaLimits limits = SLuaLimits::Read();
    // Both limits are checked in each case, because a refused value for one must leave the other
    // at its default too.
    EXPECT_EQ(limits.instructions, 100000000u);
    EXPECT_EQ(limits.memoryMb, 256u);
    ASSERT_EQ(log->GetHistoryCount(), 1u);
    EXPECT_EQ(log->GetHistoryLine(0), std::string("[WARN][script]: config.xml: ") + c.warning);
    EXPECT_EQ(config->GetString("Script", c.key, ""), c.stored);
  }
  // Removes the singletons that carry this test's settings, so later tests start without them.
  CBaseSingletonRegistry::DestroyAll();
}
