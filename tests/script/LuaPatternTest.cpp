// The host's own pattern matcher: the same results as Lua's string library
// on a table of patterns, and a budget that ends backtracking patterns.

#include <gtest/gtest.h>

#include <lua.hpp>

#include <chrono>
#include <string>

#include "script/LuaHost.h"
#include "support/ScriptTestLua.h"

namespace {

// Shows every value a call gave, with its type; gmatch loops are collected.
constexpr const char* kPrelude = R"(
function show(...)
  local t = {}
  for i = 1, select('#', ...) do
    local v = select(i, ...)
    t[i] = type(v) .. ':' .. tostring(v)
  end
  return table.concat(t, ',')
end
function all(s, p)
  local out = {}
  for a, b, c in string.gmatch(s, p) do out[#out + 1] = show(a, b, c) end
  return table.concat(out, ';')
end
function try(f) return show(pcall(f)) end
)";

// The chunk both states run: errors carry its name, so it is the same text.
std::string CaseChunk(const std::string& expression) {
  // try runs the expression under pcall and show turns the outcome into text, so results and
  // errors can be compared alike. string.find("hello", "l+") gives
  // "boolean:true,number:3,number:4"; a failing call gives "boolean:false,string:" and its
  // message.
  return "result = try(function() return " + expression + " end)";
}

// Lua's own string library in a plain state, the reference.
class CStockLua {
 public:
  CStockLua() : m_state(luaL_newstate()) {
    luaL_openlibs(m_state);
    // show, all and try must be defined before the first Eval, since the case chunks call them.
    EXPECT_EQ(luaL_dostring(m_state, kPrelude), 0);
  }
  ~CStockLua() { lua_close(m_state); }
  // Runs the chunk as the host's LuaResult does, and answers `result`.
  std::string Eval(const std::string& expression) {
    const std::string chunk = "result = nil\n" + CaseChunk(expression) + "\nresult = tostring(result)";
    // The chunk's text is also its name; Lua shortens it into the [string "..."] prefix of error
    // messages, so another name would make equal errors compare as different.
    if (luaL_loadbuffer(m_state, chunk.data(), chunk.size(), chunk.c_str()) != 0 ||
        lua_pcall(m_state, 0, 0, 0) != 0) {
      return "(chunk failed)";
    }
    lua_getglobal(m_state, "result");
    size_t length = 0;
    // The length is taken along because several cases return text with zero bytes, which a C
    // string would cut short.
    const char* text = lua_tolstring(m_state, -1, &length);
    // Copied before the pop: Lua promises the pointer just while the value is on the stack.
    std::string result(text, length);
    lua_pop(m_state, 1);
    return result;
  }

 private:
  // Owned here: opened in the constructor and closed in the destructor.
  lua_State* m_state;
};

std::string HostEval(CLuaHost& host, const std::string& expression) { return LuaResult(host, CaseChunk(expression)); }

// Expected values aren't written down; the stock library computes them in the same run. A new case
// therefore needs just its expression, and malformed patterns are held to the exact error text as
// well.
TEST(LuaPatternTest, ResultsAndErrorsAreThoseOfLuasStringLibrary) {
  // The delimiter x is needed because many expressions contain a parenthesis followed by a quote,
  // which would end a plain raw string. Being raw, escapes such as \0 and \200 reach Lua unread by
  // C++. The repeated "(x)" patterns stand on either side of Lua's limit of 32 captures: 33 must
  // fail and 32 must succeed.
  const char* cases[] = {
      // find: positions, init, plain searches, anchors
      R"x(string.find("hello world", "o w"))x",
      R"x(string.find("hello", "l+"))x",
      R"x(string.find("hello", "xyz"))x",
      R"x(string.find("hello", ""))x",
      R"x(string.find("hello", "", 10))x",
      R"x(string.find("hello", "x", 10))x",
      R"x(string.find("hello", "l", -2))x",
      R"x(string.find("hello", "h", -100))x",
      R"x(string.find("hello", "h", 0))x",
      R"x(string.find("a.b", ".", 1, true))x",
      R"x(string.find("a.b.c", ".", 3, true))x",
      R"x(string.find("a+b", "+"))x",
      R"x(string.find("aXbXXc", "XX"))x",
      R"x(string.find("hello", "^h"))x",
      R"x(string.find("hello", "^e"))x",
      R"x(string.find("hello", "o$"))x",
      R"x(string.find("hel$lo", "l$l"))x",
      R"x(string.find("a^b", "a^"))x",
      R"x(string.find("key = value", "(%w+)%s*=%s*(%w+)"))x",
      R"x(string.find("hello", "()ll()"))x",
      R"x(string.find(12345, 34))x",
      R"x(("hello"):find("l"))x",
      R"x(string.find("a\0b", "\0b"))x",
      R"x(string.find("a\0b", "%z"))x",
      // classes and sets
      R"x(string.match("Ab1 _;\t\1\255", "%a+%w%s%p%c%c"))x",
      R"x(string.match("x9 ;", "%A%D%S%P"))x",
      R"x(string.match("HELLO world", "%u+"))x",
      R"x(string.match("HELLO world", "%l+"))x",
      R"x(string.match("0x1Fz", "0x(%x+)"))x",
      R"x(string.match("a\0b", "a%zb"))x",
      R"x(string.match("a\0b", "%Z+"))x",
      R"x(string.match("_var9 = 1", "[%a_][%w_]*"))x",
      R"x(string.match("  word  ", "[^%s]+"))x",
      R"x(string.match("cabbage", "[a-c]+"))x",
      R"x(string.match("x]y", "[]]"))x",
      R"x(string.match("ab]c", "[^]]+"))x",
      R"x(string.match("-a", "[a-]+"))x",
      R"x(string.match("-a", "[-a]+"))x",
      R"x(string.match("a]%", "[%]%%]+"))x",
      R"x(string.match("a.b", "%.(.)"))x",
      R"x(string.match("\200\201x", "[\200-\201]+"))x",
      R"x(string.match("\200\201x", "%w"))x",
      // repetitions
      R"x(string.match("<a><b>", "<(.-)>"))x",
      R"x(string.match("<a><b>", "<(.*)>"))x",
      R"x(string.match("aaab", "a-b"))x",
      R"x(string.match("color colour", "colou?r"))x",
      R"x(string.match("xyz", "x?y?z?w?"))x",
      R"x(string.match("", ".*"))x",
      R"x(string.match("abc", "b*"))x",
      // balance, frontier, back references, positions
      R"x(string.match("f(a(b)c) d", "%b()"))x",
      R"x(string.match("((", "%b()"))x",
      R"x(string.match("[x]", "%b[]$"))x",
      R"x(string.find("THE (quick) fox", "%f[%a]%a+", 5))x",
      R"x(string.match("hello", "%f[%l]"))x",
      R"x(string.find("word end", "%f[%z]"))x",
      R"x(string.find("aXb", "%f[%u]"))x",
      R"x(string.match([[say "hi" and 'yo']], "([\"'])(.-)%1"))x",
      R"x(string.match("abab", "(ab)%1$"))x",
      R"x(string.match("aa", "()a%1"))x",
      R"x(string.match("2024-01-05", "(%d+)-(%d+)-(%d+)"))x",
      R"x(string.match("  trim me  ", "^%s*(.-)%s*$"))x",
      R"x(string.match("abc", "()"))x",
      R"x(string.match("abc", "(a)(b)(c)", 1))x",
      R"x(string.match("abc", "((a)(b))c"))x",
      R"x(string.match("abc", "c", -1))x",
      R"x(string.match("a\0b", "\0b"))x",
      // malformed patterns and wrong arguments
      R"x(string.find("x", "%"))x",
      R"x(string.find("x", "[a"))x",
      R"x(string.find("x", "[a%"))x",
      R"x(string.find("x", "[^"))x",
      R"x(string.find("x", "x)"))x",
      R"x(string.find("x", "%b"))x",
      R"x(string.find("x", "%bx"))x",
      R"x(string.find("x", "%f"))x",
      R"x(string.find("x", "%fx"))x",
      R"x(string.find("x", "%1"))x",
      R"x(string.find("x", "%0"))x",
      R"x(string.find("xx", "(x)%2"))x",
      R"x(string.find("x", "(x%1)"))x",
      R"x(string.match("x", "(x"))x",
      R"x(string.find("x", "(x"))x",
      R"x(string.find(string.rep("x", 40), string.rep("(x)", 33)))x",
      R"x(string.find(string.rep("x", 40), string.rep("(x)", 32)))x",
      R"x(string.find("x", "x", "a"))x",
      R"x(string.find({}, "x"))x",
      R"x(string.match("x"))x",
      // gmatch, and 5.0's gfind
      R"x(all("one two  three", "%a+"))x",
      R"x(all("k=v, a=b", "(%w+)=(%w+)"))x",
      R"x(all("abc", "%a*"))x",
      R"x(all("abc", ""))x",
      R"x(all("abc", "()"))x",
      R"x(all("^a^a", "^a"))x",
      R"x(all("x", "%"))x",
      R"x(string.gmatch("x"))x",
      R"x(type(string.gfind))x",
      // gsub: strings, functions, tables, counts, anchors
      R"x(string.gsub("hello world", "o", "0"))x",
      R"x(string.gsub("hello world", "(o)", "[%1]"))x",
      R"x(string.gsub("hello", "", "-"))x",
      R"x(string.gsub("abc", "%w", "%0%0"))x",
      R"x(string.gsub("abc", "%w", "%%"))x",
      R"x(string.gsub("abc", "%w", "%x"))x",
      R"x(string.gsub("abc", "b", "%"))x",
      R"x(string.gsub("abc", "(b)", "%2"))x",
      R"x(string.gsub("abc", "()b", "%1"))x",
      R"x(string.gsub("hello world", "%w+", "%0 %0", 1))x",
      R"x(string.gsub("abc", "b", "x", -1))x",
      R"x(string.gsub("abc", "b", "x", 0))x",
      R"x(string.gsub("aaa", "^a", "x"))x",
      R"x(string.gsub("abc", "^x", "y"))x",
      R"x(string.gsub("abc", "b", 5))x",
      R"x(string.gsub("abc", "%w", function(c) return c:upper() end))x",
      R"x(string.gsub("a=1, b=2", "(%w+)=(%w+)", function(k, v) return v .. k end))x",
      R"x(string.gsub("abc", "%w", function(c) if c == "b" then return false end return 1 end))x",
      R"x(string.gsub("abc", "%w", function() return {} end))x",
      R"x(string.gsub("abc", "%w", {a = "1", c = 2}))x",
      R"x(string.gsub("abc", "%w", {b = true}))x",
      R"x(string.gsub("$name is $age", "%$(%w+)", {name = "Ann", age = 7}))x",
      R"x(string.gsub("abc", "b"))x",
      R"x(string.gsub("abc", "b", true))x",
      R"x(string.gsub("", "", "x"))x",
      R"x(string.gsub("a b", "%s*", "_"))x",
  };
  CStockLua stock;
  CLuaHost host;
  // A large budget, so that no case ends by running out of it, which the stock state could never
  // match.
  host.SetInstructionLimit(100000000);
  // The same helpers as in the stock state, so both sides format their values identically.
  host.RunString(kPrelude);
  for (const char* expression : cases) {
    SCOPED_TRACE(expression);
    const std::string expected = stock.Eval(expression);
    EXPECT_EQ(HostEval(host, expression), expected);
  }
}

// Patterns that backtrack without end: each entry spends its budget and
// fails like a runaway loop; the state goes on, and a budget spent inside a
// replacement function counts the matcher's steps and the function's alike.
TEST(LuaPatternTest, BacktrackingPatternsSpendTheEntrysBudget) {
  // Not all of these backtrack. The gsub with a function makes a million short matches and calls.
  // In the "%b()" case none of the 200000 open parentheses is ever closed, so every start scans to
  // the end: about 2 * 10^10 steps. The plain find compares up to 100000 characters at each of
  // 900000 starts. Loops like these run inside one library call, so the matcher has to count its
  // own steps.
  const char* scripts[] = {
      "string.find(string.rep('a', 5000), string.rep('a*', 20) .. 'b')",
      "string.match(string.rep('a', 5000), string.rep('.-', 20) .. 'x')",
      "for w in string.gmatch(string.rep('a', 5000), string.rep('a?', 30) .. 'b') do end",
      "string.gsub(string.rep('a', 5000), string.rep('a-', 20) .. 'b', '')",
      "string.gsub(string.rep('a', 1000000), 'a', function() return 'b' end)",
      "local s = string.rep('(', 100000) string.find(s .. s, '%b()')",
      "string.find(string.rep('a', 1000000), string.rep('a', 100000) .. 'b', 1, true)",
  };
  CLuaHost host;
  // One million, set once; it applies anew to each entry, or the short gsub after a failure would
  // fail as well.
  host.SetInstructionLimit(1000000);
  for (const char* script : scripts) {
    SCOPED_TRACE(script);
    const std::string failure = LuaFailure(host, script);
    EXPECT_NE(failure.find("instruction limit exceeded"), std::string::npos) << failure;
    // gsub also returns the number of replacements, but the assignment keeps just the text.
    EXPECT_EQ(LuaResult(host, "result = string.gsub('hello', 'l+', 'L')"), "heLo");
  }
  // Below the budget the same kinds of work finish.
  EXPECT_EQ(LuaResult(host, "result = string.find(string.rep('a', 20), string.rep('a*', 3) .. 'b')"), "nil");
  // A pattern too deep for the matcher's stack is refused, not a crash.
  EXPECT_NE(LuaFailure(host, "string.find(string.rep('a', 500), string.rep('a?', 500))").find("pattern too complex"),
            std::string::npos);

  // The default budget ends the worst case within seconds.
  CLuaHost defaults;
  // Taken from a default-built SLuaLimits and not from Read(), so stored settings can't change
  // what is measured.
  defaults.SetInstructionLimit(SLuaLimits().instructions);
  // The steady clock never goes backwards, so a change of the system time can't disturb the
  // measurement. The host is built before it starts.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_NE(LuaFailure(defaults, "string.find(string.rep('a', 100000), string.rep('a*', 20) .. 'b')")
                .find("instruction limit exceeded"),
            std::string::npos);
  // Real time is checked because the budget counts steps: if a single step could do unbounded
  // work, the limit would still be met but far too late.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

}  // namespace
