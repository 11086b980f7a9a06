#include "script/LuaPattern.h"

#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "script/LuaHost.h"

// Lua errors unwind by longjmp: the functions below keep only plain data in
// their frames, and the matcher itself reports failures by return value (the
// Lua functions raise them once the match is over).

namespace {
constexpr int kMaxCaptures = 32;
// Recursion per pattern item; far beyond any sensible pattern, far below
// what the stack holds.
constexpr int kMaxDepth = 200;
constexpr ptrdiff_t kUnfinished = -1;
constexpr ptrdiff_t kPosition = -2;
constexpr char kEscape = '%';
constexpr const char* kSpecials = "^$*+?.([%-";
// Marks a spent instruction budget among the error texts.
const char kBudgetSpent[] = "instruction limit";

struct SCapture {
  const char* init;
  ptrdiff_t len;
};

struct SMatch {
  const char* srcInit;
  const char* srcEnd;
  const char* patEnd;
  lua_State* L;
  uint64_t left;  // steps the entry may still spend
  uint64_t used;  // steps not yet charged to the host
  const char* error;
  int level;
  int depth;
  SCapture capture[kMaxCaptures];
};

unsigned char Byte(char c) { return static_cast<unsigned char>(c); }

void Begin(SMatch& ms, lua_State* L, const char* s, size_t length, const char* pattern) {
  ms.srcInit = s;
  ms.srcEnd = s + length;
  // Patterns end at their first zero byte, as Lua's always have.
  ms.patEnd = pattern + std::strlen(pattern);
  ms.L = L;
  ms.left = CLuaHost::FromState(L).GetInstructionsLeft();
  ms.used = 0;
  ms.error = nullptr;
  ms.level = 0;
  ms.depth = 0;
}

// Charges the steps so far to the entry's budget (before Lua code runs in
// between, and at the end).
void Settle(SMatch& ms) {
  CLuaHost& host = CLuaHost::FromState(ms.L);
  host.ChargeInstructions(ms.used);
  ms.used = 0;
  ms.left = host.GetInstructionsLeft();
}

const char* Fail(SMatch& ms, const char* error) {
  if (!ms.error) ms.error = error;
  return nullptr;
}

bool Step(SMatch& ms, uint64_t count = 1) {
  ms.used += count;
  if (ms.used <= ms.left) return true;
  Fail(ms, kBudgetSpent);
  return false;
}

// Raises the matcher's failure as a Lua error.
int Raise(SMatch& ms) {
  Settle(ms);
  if (ms.error == kBudgetSpent) return CLuaHost::RaiseInstructionLimit(ms.L);
  return luaL_error(ms.L, "%s", ms.error);
}

// The character classes of the "C" locale, whatever the process's locale.
bool IsClass(unsigned char c, char cl) {
  const bool lower = c >= 'a' && c <= 'z';
  const bool upper = c >= 'A' && c <= 'Z';
  const bool digit = c >= '0' && c <= '9';
  switch (cl) {
    case 'a':
      return lower || upper;
    case 'c':
      return c < 32 || c == 127;
    case 'd':
      return digit;
    case 'l':
      return lower;
    case 'p':
      return c > 32 && c < 127 && !lower && !upper && !digit;
    case 's':
      return c == ' ' || (c >= '\t' && c <= '\r');
    case 'u':
      return upper;
    case 'w':
      return lower || upper || digit;
    case 'x':
      return digit || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    case 'z':
      return c == 0;
    default:
      return false;
  }
}

// %a, %d ...; an upper-case letter is the complement; any other character
// stands for itself.
bool MatchClass(unsigned char c, unsigned char cl) {
  const bool upper = cl >= 'A' && cl <= 'Z';
  const char lowerCl = static_cast<char>(upper ? cl - 'A' + 'a' : cl);
  if (std::strchr("acdlpsuwxz", lowerCl) == nullptr || lowerCl == 0) return cl == c;
  return IsClass(c, lowerCl) != upper;
}

// `p` at '[', `end` at its closing ']'.
bool MatchSet(unsigned char c, const char* p, const char* end) {
  bool in = true;
  if (p[1] == '^') {
    in = false;
    ++p;
  }
  while (++p < end) {
    if (*p == kEscape) {
      ++p;
      if (MatchClass(c, Byte(*p))) return in;
    } else if (p[1] == '-' && p + 2 < end) {
      p += 2;
      if (Byte(p[-2]) <= c && c <= Byte(*p)) return in;
    } else if (Byte(*p) == c) {
      return in;
    }
  }
  return !in;
}

// The end of the single-character class at `p`.
const char* ClassEnd(SMatch& ms, const char* p) {
  const char c = *p++;
  if (c == kEscape) {
    if (p >= ms.patEnd) return Fail(ms, "malformed pattern (ends with '%')");
    return p + 1;
  }
  if (c == '[') {
    if (p < ms.patEnd && *p == '^') ++p;
    // The first character of a set is never its end: "[]]" holds ']'.
    do {
      if (p >= ms.patEnd) return Fail(ms, "malformed pattern (missing ']')");
      if (*p++ == kEscape && p < ms.patEnd) ++p;
    } while (p >= ms.patEnd || *p != ']');
    return p + 1;
  }
  return p;
}

bool SingleMatch(unsigned char c, const char* p, const char* ep) {
  switch (*p) {
    case '.':
      return true;
    case kEscape:
      return MatchClass(c, Byte(p[1]));
    case '[':
      return MatchSet(c, p, ep - 1);
    default:
      return Byte(*p) == c;
  }
}

const char* Match(SMatch& ms, const char* s, const char* p);

const char* MaxExpand(SMatch& ms, const char* s, const char* p, const char* ep) {
  ptrdiff_t i = 0;
  while (s + i < ms.srcEnd && SingleMatch(Byte(s[i]), p, ep)) {
    if (!Step(ms)) return nullptr;
    ++i;
  }
  // The longest run first, then shorter ones.
  for (; i >= 0; --i) {
    const char* r = Match(ms, s + i, ep + 1);
    if (r || ms.error) return r;
  }
  return nullptr;
}

const char* MinExpand(SMatch& ms, const char* s, const char* p, const char* ep) {
  for (;;) {
    const char* r = Match(ms, s, ep + 1);
    if (r || ms.error) return r;
    if (s < ms.srcEnd && SingleMatch(Byte(*s), p, ep)) {
      ++s;
    } else {
      return nullptr;
    }
  }
}

const char* StartCapture(SMatch& ms, const char* s, const char* p, ptrdiff_t what) {
  if (ms.level >= kMaxCaptures) return Fail(ms, "too many captures");
  ms.capture[ms.level] = {s, what};
  ++ms.level;
  const char* r = Match(ms, s, p);
  if (!r) --ms.level;
  return r;
}

const char* EndCapture(SMatch& ms, const char* s, const char* p) {
  int l = ms.level - 1;
  while (l >= 0 && ms.capture[l].len != kUnfinished) --l;
  if (l < 0) return Fail(ms, "invalid pattern capture");
  ms.capture[l].len = s - ms.capture[l].init;
  const char* r = Match(ms, s, p);
  if (!r) ms.capture[l].len = kUnfinished;
  return r;
}

// %bxy: `p` at x.
const char* MatchBalance(SMatch& ms, const char* s, const char* p) {
  if (p + 1 >= ms.patEnd) return Fail(ms, "unbalanced pattern");
  if (s >= ms.srcEnd || *s != p[0]) return nullptr;
  const char open = p[0];
  const char close = p[1];
  int depth = 1;
  while (++s < ms.srcEnd) {
    if (!Step(ms)) return nullptr;
    if (*s == close) {
      if (--depth == 0) return s + 1;
    } else if (*s == open) {
      ++depth;
    }
  }
  return nullptr;
}

// %1 ... %9: the text of an earlier capture again.
const char* MatchBackReference(SMatch& ms, const char* s, char digit) {
  const int l = digit - '1';
  if (l < 0 || l >= ms.level || ms.capture[l].len == kUnfinished) return Fail(ms, "invalid capture index");
  const ptrdiff_t length = ms.capture[l].len;
  // A position capture has no text: it never matches.
  if (length < 0 || ms.srcEnd - s < length) return nullptr;
  if (!Step(ms, static_cast<uint64_t>(length) / 16)) return nullptr;
  if (std::memcmp(ms.capture[l].init, s, static_cast<size_t>(length)) != 0) return nullptr;
  return s + length;
}

// %f[set]: `p` after the 'f'.
const char* MatchFrontier(SMatch& ms, const char* s, const char* p, const char** next) {
  if (p >= ms.patEnd || *p != '[') return Fail(ms, "missing '[' after '%f' in pattern");
  const char* ep = ClassEnd(ms, p);
  if (!ep) return nullptr;
  const unsigned char previous = s == ms.srcInit ? 0 : Byte(s[-1]);
  const unsigned char current = s < ms.srcEnd ? Byte(*s) : 0;
  if (MatchSet(previous, p, ep - 1) || !MatchSet(current, p, ep - 1)) return nullptr;
  *next = ep;
  return s;
}

// Where the pattern from `p` matches the text from `s` ends, or null (with
// `ms.error` set when the pattern is malformed or the budget is spent).
const char* MatchItems(SMatch& ms, const char* s, const char* p) {
  for (;;) {
    if (!Step(ms)) return nullptr;
    if (p == ms.patEnd) return s;
    switch (*p) {
      case '(':
        if (p + 1 < ms.patEnd && p[1] == ')') return StartCapture(ms, s, p + 2, kPosition);
        return StartCapture(ms, s, p + 1, kUnfinished);
      case ')':
        return EndCapture(ms, s, p + 1);
      case '$':
        if (p + 1 == ms.patEnd) return s == ms.srcEnd ? s : nullptr;
        break;
      case kEscape:
        if (p + 1 < ms.patEnd && p[1] == 'b') {
          s = MatchBalance(ms, s, p + 2);
          if (!s) return nullptr;
          p += 4;
          continue;
        }
        if (p + 1 < ms.patEnd && p[1] == 'f') {
          const char* next = nullptr;
          if (!MatchFrontier(ms, s, p + 2, &next)) return nullptr;
          p = next;
          continue;
        }
        if (p + 1 < ms.patEnd && p[1] >= '0' && p[1] <= '9') {
          s = MatchBackReference(ms, s, p[1]);
          if (!s) return nullptr;
          p += 2;
          continue;
        }
        break;
      default:
        break;
    }
    // One single-character class, maybe repeated.
    const char* ep = ClassEnd(ms, p);
    if (!ep) return nullptr;
    const bool matched = s < ms.srcEnd && SingleMatch(Byte(*s), p, ep);
    switch (ep < ms.patEnd ? *ep : '\0') {
      case '?':
        if (matched) {
          const char* r = Match(ms, s + 1, ep + 1);
          if (r || ms.error) return r;
        }
        p = ep + 1;
        continue;
      case '*':
        return MaxExpand(ms, s, p, ep);
      case '+':
        return matched ? MaxExpand(ms, s + 1, p, ep) : nullptr;
      case '-':
        return MinExpand(ms, s, p, ep);
      default:
        if (!matched) return nullptr;
        ++s;
        p = ep;
        continue;
    }
  }
}

const char* Match(SMatch& ms, const char* s, const char* p) {
  if (ms.depth >= kMaxDepth) return Fail(ms, "pattern too complex");
  ++ms.depth;
  const char* r = MatchItems(ms, s, p);
  --ms.depth;
  return r;
}

// Tries the pattern at `s`, afresh.
const char* MatchAt(SMatch& ms, const char* s, const char* p) {
  ms.level = 0;
  ms.depth = 0;
  return Match(ms, s, p);
}

void PushCapture(SMatch& ms, int i, const char* s, const char* e) {
  lua_State* L = ms.L;
  if (i >= ms.level) {
    if (i != 0) luaL_error(L, "invalid capture index");
    lua_pushlstring(L, s, static_cast<size_t>(e - s));  // the whole match
    return;
  }
  const SCapture& c = ms.capture[i];
  if (c.len == kUnfinished) luaL_error(L, "unfinished capture");
  if (c.len == kPosition) {
    lua_pushinteger(L, static_cast<lua_Integer>(c.init - ms.srcInit + 1));
  } else {
    lua_pushlstring(L, c.init, static_cast<size_t>(c.len));
  }
}

// The captures, or the whole match when there are none (`s` null: nothing).
int PushCaptures(SMatch& ms, const char* s, const char* e) {
  const int count = ms.level == 0 && s ? 1 : ms.level;
  luaL_checkstack(ms.L, count, "too many captures");
  for (int i = 0; i < count; ++i) PushCapture(ms, i, s, e);
  return count;
}

ptrdiff_t RelativePosition(lua_Integer position, size_t length) {
  if (position < 0) position += static_cast<lua_Integer>(length) + 1;
  return position >= 0 ? static_cast<ptrdiff_t>(position) : 0;
}

// A plain search, counted like the matcher.
const char* FindPlain(SMatch& ms, const char* s, size_t length, const char* what, size_t whatLength) {
  if (whatLength == 0) return s;
  if (whatLength > length) return nullptr;
  const char* const last = s + (length - whatLength);
  const uint64_t cost = 1 + whatLength / 16;
  for (const char* at = s; at <= last; ++at) {
    at = static_cast<const char*>(std::memchr(at, what[0], static_cast<size_t>(last - at) + 1));
    if (!at) return nullptr;
    if (!Step(ms, cost)) return nullptr;
    if (std::memcmp(at + 1, what + 1, whatLength - 1) == 0) return at;
  }
  return nullptr;
}

int FindOrMatch(lua_State* L, bool find) {
  size_t length = 0;
  size_t patternLength = 0;
  const char* s = luaL_checklstring(L, 1, &length);
  const char* p = luaL_checklstring(L, 2, &patternLength);
  ptrdiff_t init = RelativePosition(luaL_optinteger(L, 3, 1), length) - 1;
  if (init < 0) {
    init = 0;
  } else if (static_cast<size_t>(init) > length) {
    init = static_cast<ptrdiff_t>(length);
  }
  SMatch ms;
  Begin(ms, L, s, length, p);
  if (find && (lua_toboolean(L, 4) || std::strpbrk(p, kSpecials) == nullptr)) {
    const char* at = FindPlain(ms, s + init, length - static_cast<size_t>(init), p, patternLength);
    if (ms.error) return Raise(ms);
    Settle(ms);
    if (at) {
      lua_pushinteger(L, static_cast<lua_Integer>(at - s + 1));
      lua_pushinteger(L, static_cast<lua_Integer>(at - s + patternLength));
      return 2;
    }
  } else {
    const bool anchor = *p == '^';
    if (anchor) ++p;
    const char* from = s + init;
    do {
      const char* e = MatchAt(ms, from, p);
      if (ms.error) return Raise(ms);
      if (e) {
        Settle(ms);
        if (find) {
          lua_pushinteger(L, static_cast<lua_Integer>(from - s + 1));
          lua_pushinteger(L, static_cast<lua_Integer>(e - s));
          return PushCaptures(ms, nullptr, nullptr) + 2;
        }
        return PushCaptures(ms, from, e);
      }
    } while (from++ < ms.srcEnd && !anchor);
    Settle(ms);
  }
  lua_pushnil(L);
  return 1;
}

int StringFind(lua_State* L) { return FindOrMatch(L, true); }
int StringMatch(lua_State* L) { return FindOrMatch(L, false); }

// The iterator: upvalues text, pattern and where the next search starts.
int GmatchNext(lua_State* L) {
  size_t length = 0;
  const char* s = lua_tolstring(L, lua_upvalueindex(1), &length);
  const char* p = lua_tostring(L, lua_upvalueindex(2));
  SMatch ms;
  Begin(ms, L, s, length, p);
  for (const char* from = s + lua_tointeger(L, lua_upvalueindex(3)); from <= ms.srcEnd; ++from) {
    const char* e = MatchAt(ms, from, p);
    if (ms.error) return Raise(ms);
    if (e) {
      Settle(ms);
      // After an empty match the next search starts one further on.
      lua_pushinteger(L, static_cast<lua_Integer>(e - s + (e == from ? 1 : 0)));
      lua_replace(L, lua_upvalueindex(3));
      return PushCaptures(ms, from, e);
    }
  }
  Settle(ms);
  return 0;
}

int StringGmatch(lua_State* L) {
  luaL_checkstring(L, 1);
  luaL_checkstring(L, 2);
  lua_settop(L, 2);
  lua_pushinteger(L, 0);
  lua_pushcclosure(L, &GmatchNext, 3);
  return 1;
}

// A replacement string: "%0" the match, "%1" ... "%9" its captures, '%'
// before anything else that character.
void AddReplacementText(SMatch& ms, luaL_Buffer* b, const char* s, const char* e) {
  size_t length = 0;
  const char* text = lua_tolstring(ms.L, 3, &length);
  ms.used += length / 16;
  for (size_t i = 0; i < length; ++i) {
    if (text[i] != kEscape) {
      luaL_addchar(b, text[i]);
      continue;
    }
    ++i;  // the text ends with a zero byte, as every Lua string
    if (text[i] < '0' || text[i] > '9') {
      luaL_addchar(b, text[i]);
    } else if (text[i] == '0') {
      luaL_addlstring(b, s, static_cast<size_t>(e - s));
    } else {
      PushCapture(ms, text[i] - '1', s, e);
      luaL_addvalue(b);
    }
  }
}

void AddReplacement(SMatch& ms, luaL_Buffer* b, const char* s, const char* e) {
  lua_State* L = ms.L;
  switch (lua_type(L, 3)) {
    case LUA_TFUNCTION: {
      lua_pushvalue(L, 3);
      const int count = PushCaptures(ms, s, e);
      // The function's own instructions spend the budget through the hook.
      Settle(ms);
      lua_call(L, count, 1);
      ms.left = CLuaHost::FromState(L).GetInstructionsLeft();
      break;
    }
    case LUA_TTABLE:
      PushCapture(ms, 0, s, e);
      lua_gettable(L, 3);
      break;
    default:
      AddReplacementText(ms, b, s, e);
      return;
  }
  if (!lua_toboolean(L, -1)) {  // nil or false keeps the match
    lua_pop(L, 1);
    lua_pushlstring(L, s, static_cast<size_t>(e - s));
  } else if (!lua_isstring(L, -1)) {
    luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
  }
  luaL_addvalue(b);
}

int StringGsub(lua_State* L) {
  size_t length = 0;
  const char* src = luaL_checklstring(L, 1, &length);
  const char* p = luaL_checkstring(L, 2);
  const int replacement = lua_type(L, 3);
  const int most = luaL_optint(L, 4, static_cast<int>(length + 1));
  luaL_argcheck(L,
                replacement == LUA_TNUMBER || replacement == LUA_TSTRING || replacement == LUA_TFUNCTION ||
                    replacement == LUA_TTABLE,
                3, "string/function/table expected");
  const bool anchor = *p == '^';
  if (anchor) ++p;
  SMatch ms;
  Begin(ms, L, src, length, p);
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  int count = 0;
  while (count < most) {
    const char* e = MatchAt(ms, src, p);
    if (ms.error) return Raise(ms);
    if (e) {
      ++count;
      AddReplacement(ms, &b, src, e);
    }
    if (e && e > src) {
      src = e;
    } else if (src < ms.srcEnd) {
      luaL_addchar(&b, *src++);
    } else {
      break;
    }
    if (anchor) break;
  }
  Settle(ms);
  luaL_addlstring(&b, src, static_cast<size_t>(ms.srcEnd - src));
  luaL_pushresult(&b);
  lua_pushinteger(L, count);
  return 2;
}
}  // namespace

void LuaOpenPatterns(lua_State* L) {
  lua_getglobal(L, LUA_STRLIBNAME);
  const struct {
    const char* name;
    lua_CFunction function;
  } functions[] = {{"find", &StringFind}, {"match", &StringMatch}, {"gmatch", &StringGmatch}, {"gsub", &StringGsub}};
  for (const auto& f : functions) {
    lua_pushcfunction(L, f.function);
    lua_setfield(L, -2, f.name);
  }
  // 5.0's name of gmatch, where the library keeps it.
  lua_getfield(L, -1, "gfind");
  const bool hasGfind = !lua_isnil(L, -1);
  lua_pop(L, 1);
  if (hasGfind) {
    lua_pushcfunction(L, &StringGmatch);
    lua_setfield(L, -2, "gfind");
  }
  lua_pop(L, 1);
}
