/*
 * Runs Lua 5.1 scripts in one state, with ceilings on memory and instructions, a reduced set of
 * libraries and some 5.0 behaviour put back. The constructor opens the libraries, lays the host's
 * own functions over them and keeps a few functions in the registry for later use. Each run from
 * C++ fills an SRun, which Run hands through lua_cpcall to RunImpl. A failure is passed to the
 * global _ALERT, whose stock version stores the text in m_alertText, and becomes a C++ exception
 * only after Lua has returned. Callbacks find their host through the allocator's user data or an
 * upvalue.
 */
#include "script/LuaHost.h"

#include <lua.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/Config.h"
#include "base/DbgLogger.h"
#include "base/FsFile.h"
#include "gd/core/GdServices.h"
#include "gd/core/GtRandom.h"
#include "script/LuaBind.h"
#include "script/LuaPattern.h"

// Everything a protected run needs; plain data, so that a Lua error may pass
// over the frames that use it.
struct CLuaHost::SRun {
  // The run functions fill this by position, so the order of the members matters. RunImpl tests
  // `data` first, then `argument`, and otherwise takes `fields`. An empty script still counts as a
  // chunk, since std::string::data() is not null for an empty string.
  CLuaHost* host;
  const char* data;      // a chunk's text, or null to call `function`
  size_t size;
  const char* name;      // the chunk's name
  const char* function;  // a global to call with one table
  const std::vector<SLuaField>* fields;
  bool traceback;
  // Lua's status, 0 for success. RunImpl sets it from its inner pcall; Run sets it when RunImpl
  // itself was cut short.
  int status;
  // A call for one result (`function` with one argument) instead of a table.
  const SLuaCallArgument* argument;
  bool resultIsNumber;
  double result;
};

namespace {
// A chunk to compile, for the protected loader.
struct SChunk {
  const char* data;
  size_t size;
  const char* name;
};

// Compiles a text chunk; precompiled chunks are refused. Pushes the function
// or the message and returns Lua's status.
int LoadBuffer(lua_State* L, const char* data, size_t size, const char* name) {
  // Lua 5.1 picks its parser or the loader of precompiled code by this first byte, so one byte
  // decides. Pushing the message can raise for lack of memory, so callers must already be inside a
  // protected call.
  if (size > 0 && data[0] == LUA_SIGNATURE[0]) {
    lua_pushfstring(L, "%s: precompiled chunks are not accepted", name);
    return LUA_ERRSYNTAX;
  }
  return luaL_loadbuffer(L, data, size, name);
}

// The kinds of name from lua_getinfo for which the traceback prints the function's name. Others,
// such as "upvalue" or an empty string, are worded by the kind of function instead.
bool IsNamedKind(const char* namewhat) {
  return std::strcmp(namewhat, "global") == 0 || std::strcmp(namewhat, "local") == 0 ||
         std::strcmp(namewhat, "field") == 0 || std::strcmp(namewhat, "method") == 0;
}

// Lower case, '/' separated, without "." components: the form the path check
// gives a script's path, so that a map named ".\\maps\\m.map" (as the campaign
// names its maps) reaches its own scripts.
std::string NormalisedFolder(const std::string& folder) {
  std::string normal;
  std::string component;
  // Each component is closed with "/", the last one too, so that the prefix test in
  // IsScriptPathAllowed stops at whole components: "maps/a/" does not match "maps/ab/x.lua". Empty
  // components vanish, so "a//b" gives "a/b/". A ".." is kept, and such a folder matches nothing
  // because paths with ".." are refused.
  auto endComponent = [&]() {
    if (!component.empty() && component != ".") normal += component + "/";
    component.clear();
  };
  for (char c : folder) {
    if (c == '\\' || c == '/') {
      endComponent();
    } else {
      component += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
  }
  endComponent();
  return normal;
}

// Runs under RunImpl's pcall, so that running out of memory while the table is built is reported
// like an error of the script. A missing global fails in lua_call with Lua's own message. When two
// fields share a name, the later one wins.
int CallTableImpl(lua_State* L) {
  const auto& fields = *static_cast<const std::vector<SLuaField>*>(lua_touserdata(L, 1));
  const char* function = static_cast<const char*>(lua_touserdata(L, 2));
  lua_getglobal(L, function);
  lua_createtable(L, 0, static_cast<int>(fields.size()));
  for (size_t i = 0; i < fields.size(); ++i) {
    const SLuaField& f = fields[i];
    switch (f.kind) {
      case SLuaField::EKind::kString:
        lua_pushlstring(L, f.text.data(), f.text.size());
        break;
      case SLuaField::EKind::kNumber:
        lua_pushnumber(L, f.number);
        break;
      case SLuaField::EKind::kBoolean:
        lua_pushboolean(L, f.number != 0.0);
        break;
    }
    lua_setfield(L, -2, f.name);
  }
  lua_call(L, 1, 0);
  return 0;
}

// Keeps the alert text; never raises.
void StoreAlert(std::string& target, const char* text, size_t length) noexcept {
  // Called from a Lua C function, where a C++ exception must not unwind into Lua's frames. If the
  // copy finds no memory, the former text stays.
  try {
    target.assign(text, length);
  } catch (...) {
  }
}

// The text is copied and the sink called inside the try, so that a failing sink loses its output
// but does not disturb the script.
void Print(const CLuaHost::PrintSink& sink, const char* text, size_t length) noexcept {
  if (!sink) return;
  try {
    sink(std::string(text, length));
  } catch (...) {
  }
}
}  // namespace

// The order matters: Open must run before the RegisterFunction calls, because the base library
// sets its own print, loadfile and dofile, and FinishOpen must run after them, because it takes a
// reference to _TRACEBACK.
CLuaHost::CLuaHost(size_t memoryLimit) : m_memoryLimit(memoryLimit), m_bindings(std::make_unique<CLuaBindings>()) {
  m_state = lua_newstate(&Allocate, this);
  if (!m_state) throw CLuaException(kCodeNoState, "Could not open lua state");
  try {
    m_bindings->Attach(m_state);
    if (lua_cpcall(m_state, &Open, this) != 0) throw CLuaException(kCodeNoState, "Could not open lua state");
    // The host's own globals, each a closure over the host.
    try {
      RegisterFunction("print", &LuaPrint);
      RegisterFunction("loadfile", &LuaLoadFile);
      RegisterFunction("dofile", &LuaDoFile);
      RegisterFunction("_ALERT", &LuaAlert);
      RegisterFunction("_TRACEBACK", &LuaTraceback);
    } catch (const std::runtime_error&) {
      throw CLuaException(kCodeNoState, "Could not open lua state");
    }
    if (lua_cpcall(m_state, &FinishOpen, this) != 0) throw CLuaException(kCodeNoState, "Could not open lua state");
  } catch (...) {
    // The destructor does not run when a constructor throws, so the state has to be closed here.
    lua_close(m_state);
    throw;
  }
}

CLuaHost::~CLuaHost() {
  // Closing the state runs finalizers and frees every block through Allocate, which writes to this
  // host. It must therefore happen while the members, the bindings among them, still exist.
  lua_close(m_state);
  m_alertText.clear();
}

// Lua's allocator, with the host as its user data. A null result makes Lua collect or raise a
// memory error, depending on the version and the place.
void* CLuaHost::Allocate(void* ud, void* block, size_t oldSize, size_t newSize) {
  auto* host = static_cast<CLuaHost*>(ud);
  if (newSize == 0) {
    std::free(block);
    host->m_memoryUsed -= oldSize;
    return nullptr;
  }
  // Only growth is tested, since Lua expects shrinking to succeed; a limit of 0 means none. With a
  // limit of 100 and 90 in use, growing a block from 16 to 32 would reach 106 and is refused.
  if (host->m_memoryLimit && newSize > oldSize && host->m_memoryUsed + (newSize - oldSize) > host->m_memoryLimit) {
    return nullptr;
  }
  void* grown = std::realloc(block, newSize);
  if (!grown) return nullptr;
  host->m_memoryUsed = host->m_memoryUsed - oldSize + newSize;
  return grown;
}

namespace {
// A limit as written: not a whole number up to `max` is warned about and the
// default the game then uses is written back; 0 reads as the default.
uint32_t ReadLimit(const char* key, uint32_t defaultValue, uint32_t max) {
  CConfig* config = CConfig::Instance();
  const std::string text = config->GetString(SLuaLimits::kSection, key, std::to_string(defaultValue));
  uint32_t value = 0;
  // A 0 is replaced in the result only: it is neither warned about nor written back. With a
  // maximum of 4096, "5000" takes the path below.
  if (CConfig::ReadWholeNumber(text, value) && value <= max) return value == 0 ? defaultValue : value;
  CDbgLogger::Instance()->LogFormatted(kLogWarn, "script", "%s: %s %s is not a whole number from 0 to %u; %u is used.",
                                       CConfig::kFileName, key, text.c_str(), max, defaultValue);
  // As text: "256abc" reads as 256 and would count as equal to the default.
  config->SetString(SLuaLimits::kSection, key, std::to_string(defaultValue));
  return defaultValue;
}
}  // namespace

SLuaLimits SLuaLimits::Read() {
  const SLuaLimits defaults;
  SLuaLimits limits;
  limits.instructions = ReadLimit("LuaInstructionLimit", defaults.instructions, 0xFFFFFFFFu);
  // Beyond 4 GB the size would overflow on the way to bytes.
  limits.memoryMb = ReadLimit("LuaMemoryLimitMB", defaults.memoryMb, 4096);
  return limits;
}

// A limit of 500 gives a period of 500 and stops at the first hook. A limit of 2500 gives 1000, so
// the count goes 1000, 2000, 3000 and the script stops at 3000. With 0 the period is 0 too, and
// Run installs no hook. The hook takes a new period only when Run next sets it.
void CLuaHost::SetInstructionLimit(uint64_t instructions) {
  m_instructionLimit = instructions;
  // The hook counts in steps of at most a thousand instructions: cheap, and
  // the limit is met to within a step.
  m_hookPeriod = static_cast<int>(std::min<uint64_t>(instructions, 1000));
}

// The allocator belongs to the whole Lua state, so this works from a coroutine as well and needs
// no upvalue.
CLuaHost& CLuaHost::FromState(lua_State* L) {
  void* ud = nullptr;
  lua_getallocf(L, &ud);
  return *static_cast<CLuaHost*>(ud);
}

// The count moves only when the hook fires, so the answer can lag by up to one period. It may also
// pass the limit, hence the clamp to 0 before the unsigned subtraction could wrap.
uint64_t CLuaHost::GetInstructionsLeft() const {
  if (m_instructionLimit == 0) return UINT64_MAX;
  return m_instructionsUsed >= m_instructionLimit ? 0 : m_instructionLimit - m_instructionsUsed;
}

int CLuaHost::RaiseInstructionLimit(lua_State* L) {
  // Lua's formatter knows no 64-bit integers: its %d takes an int, its %f a Lua number. The limit
  // therefore goes through double.
  return luaL_error(L, "script instruction limit exceeded (%f instructions)",
                    double(FromState(L).m_instructionLimit));
}

void CLuaHost::CountHook(lua_State* L, lua_Debug* /*debug*/) {
  // Coroutines inherit the hook.
  CLuaHost& host = FromState(L);
  // The count is reset only by Run. A script that catches the error with pcall meets it again at
  // the next hook, because the sum stays above the limit.
  host.m_instructionsUsed += static_cast<uint64_t>(host.m_hookPeriod);
  if (host.m_instructionLimit != 0 && host.m_instructionsUsed >= host.m_instructionLimit) RaiseInstructionLimit(L);
}

int CLuaHost::Open(lua_State* L) {
  // Lua 5.1's base library brings the coroutines along, as 5.0's did.
  const lua_CFunction openers[] = {&luaopen_base, &luaopen_math, &luaopen_string, &luaopen_table};
  const char* names[] = {"", LUA_MATHLIBNAME, LUA_STRLIBNAME, LUA_TABLIBNAME};
  // Only these four libraries are opened. Each opener is called as a Lua function with its library
  // name, which is how Lua 5.1 expects them to be run.
  for (size_t i = 0; i < 4; ++i) {
    lua_pushcfunction(L, openers[i]);
    lua_pushstring(L, names[i]);
    lua_call(L, 1, 0);
  }

  // 5.0 shims and the sandbox.
  lua_getglobal(L, "collectgarbage");
  // The stock function becomes the upvalue of its replacement, which forwards to it whatever it
  // does not handle itself.
  lua_pushcclosure(L, &LuaCollectGarbage, 1);
  lua_setglobal(L, "collectgarbage");
  lua_getglobal(L, LUA_TABLIBNAME);
  lua_pushcfunction(L, &LuaTableSetN);
  lua_setfield(L, -2, "setn");
  lua_pop(L, 1);
  lua_getglobal(L, LUA_MATHLIBNAME);
  lua_pushcfunction(L, &LuaRandom);
  lua_setfield(L, -2, "random");
  lua_pushcfunction(L, &LuaRandomSeed);
  lua_setfield(L, -2, "randomseed");
  lua_pop(L, 1);
  // The stock loadstring and load would also take precompiled chunks; these go through LoadBuffer,
  // which refuses them.
  lua_pushcfunction(L, &LuaLoadString);
  lua_setglobal(L, "loadstring");
  lua_pushcfunction(L, &LuaLoad);
  lua_setglobal(L, "load");
  return 0;
}

int CLuaHost::FinishOpen(lua_State* L) {
  auto* host = static_cast<CLuaHost*>(lua_touserdata(L, 1));
  lua_pushnil(L);
  lua_setglobal(L, "require");
  LuaOpenPatterns(L);

  // A reference in the registry keeps the handler in use even if a script assigns another value to
  // the global _TRACEBACK.
  lua_getglobal(L, "_TRACEBACK");
  host->m_tracebackRef = luaL_ref(L, LUA_REGISTRYINDEX);
  // Made now because creating a C function allocates and can raise. LoadScriptFile later fetches
  // it by reference, which does neither.
  lua_pushcfunction(L, &LoadChunk);
  host->m_loadChunkRef = luaL_ref(L, LUA_REGISTRYINDEX);
  lua_pushcfunction(L, &Collect);
  host->m_collectRef = luaL_ref(L, LUA_REGISTRYINDEX);
  return 0;
}

int CLuaHost::Collect(lua_State* L) {
  lua_gc(L, LUA_GCCOLLECT, 0);
  return 0;
}

// Valid only in functions registered through RegisterFunction, which puts the host in upvalue 1.
CLuaHost& CLuaHost::FromUpvalue(lua_State* L) {
  return *static_cast<CLuaHost*>(lua_touserdata(L, lua_upvalueindex(1)));
}

void CLuaHost::RegisterPackage(CLuaPackage& package) { package.Register(m_state); }

namespace {
struct SRegister {
  CLuaHost* host;
  const char* name;
  lua_CFunction function;
};

int RegisterImpl(lua_State* L) {
  const auto& r = *static_cast<const SRegister*>(lua_touserdata(L, 1));
  lua_pushlightuserdata(L, r.host);
  lua_pushcclosure(L, r.function, 1);
  lua_setglobal(L, r.name);
  return 0;
}
}  // namespace

void CLuaHost::RegisterFunction(const char* name, int (*function)(lua_State*)) {
  SRegister r{this, name, function};
  // Making the closure and setting the global can raise, so both run protected. On failure the
  // error message is taken off the stack before the exception leaves.
  if (lua_cpcall(m_state, &RegisterImpl, &r) != 0) {
    lua_pop(m_state, 1);
    throw std::runtime_error(std::string("CLuaHost::RegisterFunction: could not register ") + name);
  }
}

// --- Running ------------------------------------------------------------------------

int CLuaHost::RunImpl(lua_State* L) {
  SRun& run = *static_cast<SRun*>(lua_touserdata(L, 1));
  int handler = 0;
  if (run.traceback) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, run.host->m_tracebackRef);
    handler = lua_gettop(L);
  }
  int status;
  if (run.data) {
    status = LoadBuffer(L, run.data, run.size, run.name);
    if (status == 0) status = lua_pcall(L, 0, 0, handler);
  } else if (run.argument) {
    lua_getglobal(L, run.function);
    const SLuaCallArgument& a = *run.argument;
    if (a.kind == SLuaCallArgument::EKind::kString) {
      lua_pushlstring(L, a.text.data(), a.text.size());
    } else if (a.kind == SLuaCallArgument::EKind::kNumber) {
      lua_pushnumber(L, a.number);
    } else {
      lua_pushnil(L);
    }
    status = lua_pcall(L, 1, 1, handler);
    if (status == 0) {
      // lua_isnumber also accepts a string that reads as a number, so a script returning "12"
      // gives 12. No return value arrives as nil and is not a number.
      run.resultIsNumber = lua_isnumber(L, -1) != 0;
      if (run.resultIsNumber) run.result = lua_tonumber(L, -1);
    }
  } else {
    lua_pushcfunction(L, &CallTableImpl);
    lua_pushlightuserdata(L, const_cast<std::vector<SLuaField>*>(run.fields));
    lua_pushlightuserdata(L, const_cast<char*>(run.function));
    status = lua_pcall(L, 2, 0, handler);
  }
  run.status = status;
  if (status != 0) {
    // After a failed pcall the error value is on top. Its index is kept because the next push
    // moves the top.
    const int message = lua_gettop(L);
    // Looked up by name at the time of the failure, so a script may have replaced it, even with
    // something that is not a function; then the message goes to stderr.
    lua_getglobal(L, "_ALERT");
    if (lua_isfunction(L, -1)) {
      lua_pushvalue(L, message);
      // The outcome is ignored: an error inside the alert must not replace the status of the run.
      lua_pcall(L, 1, 0, 0);
    } else {
      const char* text = lua_tostring(L, message);
      std::fprintf(stderr, "%s\n", text ? text : "(error object is not a string)");
    }
  }
  return 0;
}

void CLuaHost::Run(SRun& run) {
  run.host = this;
  run.status = 0;
  const int top = lua_gettop(m_state);
  // Each entry starts with its whole instruction budget and a running
  // collector (the sandbox refuses to stop it; this mends a state left
  // otherwise).
  m_instructionsUsed = 0;
  if (m_instructionLimit != 0) {
    lua_sethook(m_state, &CountHook, LUA_MASKCOUNT, m_hookPeriod);
  } else {
    lua_sethook(m_state, nullptr, 0, 0);
  }
  lua_gc(m_state, LUA_GCRESTART, 0);
  const int status = lua_cpcall(m_state, &RunImpl, &run);
  // lua_cpcall fails only when something outside the inner pcall raised, such as lack of memory
  // while the call was prepared or reported. A status already set by the script is the earlier
  // failure and is kept.
  if (status != 0 && run.status == 0) run.status = status;
  lua_settop(m_state, top);
  // Lua 5.1 does not collect when memory runs out: what the failed run left
  // behind goes now, so that the state stays usable.
  // The collector was made beforehand: making a function needs memory.
  if (run.status == LUA_ERRMEM) {
    lua_rawgeti(m_state, LUA_REGISTRYINDEX, m_collectRef);
    // Protected, because a full collection runs finalizers, and an error in one would otherwise
    // have no handler.
    lua_pcall(m_state, 0, 0, 0);
    lua_settop(m_state, top);
  }
}

// To be called after Run has returned, so that the exception does not cross the Lua frames of that
// run.
void CLuaHost::ThrowFailure(int status) { throw CLuaException(status, m_alertText); }

// The text serves as its own chunk name, so messages and tracebacks quote the script.
void CLuaHost::RunString(const std::string& text) {
  SRun run{this, text.data(), text.size(), text.c_str(), nullptr, nullptr, true, 0, nullptr, false, 0.0};
  Run(run);
  if (run.status != 0) ThrowFailure(run.status);
}

void CLuaHost::RunFile(const std::string& path) {
  // The file is read before Lua is entered, so a read error reaches the caller as the stream's own
  // exception. The folder rule is applied to loadfile and dofile, not to this path from C++.
  CFsFileInput file(path);
  const std::string content = file.ReadAll();
  // As 5.0's lua_dobuffer: no message handler, failures go to _ALERT.
  SRun run{this, content.data(), content.size(), path.c_str(), nullptr, nullptr, false, 0, nullptr, false, 0.0};
  Run(run);
  if (run.status != 0) ThrowFailure(run.status);
}

// Calls a global with one argument and gives its first result, or nothing when that result is not
// a number. Failures throw, so an empty optional means that the call itself succeeded.
std::optional<double> CLuaHost::CallForResult(const char* function, const SLuaCallArgument& argument) {
  SRun run{this, nullptr, 0, function, function, nullptr, true, 0, &argument, false, 0.0};
  Run(run);
  if (run.status != 0) ThrowFailure(run.status);
  if (!run.resultIsNumber) return std::nullopt;
  return run.result;
}

void CLuaHost::CallWithTable(const char* function, const std::vector<SLuaField>& fields) {
  SRun run{this, nullptr, 0, function, function, &fields, true, 0, nullptr, false, 0.0};
  Run(run);
  if (run.status != 0) ThrowFailure(run.status);
}

// --- Sandbox ------------------------------------------------------------------------

void CLuaHost::SetScriptFolders(std::vector<std::string> folders) {
  m_folders.clear();
  // An empty folder would be above every path.
  for (const std::string& f : folders) {
    if (std::string normal = NormalisedFolder(f); !normal.empty()) m_folders.push_back(std::move(normal));
  }
}

// Decides on the text of the path alone. With "maps/m1/" in the list, "Maps\M1\.\Run.lua" becomes
// "maps/m1/run.lua" and is allowed, as separators and ASCII case do not count.
bool CLuaHost::IsScriptPathAllowed(const std::string& path) const {
  if (path.empty() || path[0] == '/' || path[0] == '\\') return false;
  std::string normal;
  std::string component;
  auto endComponent = [&]() -> bool {
    // A ".." refuses the whole path instead of being resolved, even where the result would stay
    // inside a folder.
    if (component == "..") return false;
    if (!component.empty() && component != ".") normal += component + "/";
    component.clear();
    return true;
  };
  for (const char c : path) {
    // Where char is signed, bytes from 0x80 up are negative and would pass for control characters;
    // the unsigned copy lets them through. Refusing ':' rules out drive prefixes such as "c:".
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F || c == ':') return false;
    if (c == '/' || c == '\\') {
      if (!endComponent()) return false;
    } else {
      component += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
  }
  if (component.empty() || !endComponent()) return false;
  normal.pop_back();  // the file's name takes no separator
  auto below = [&normal](const std::string& folder) {
    // The path must be longer than the folder, so the folder itself does not match.
    return normal.size() > folder.size() && normal.compare(0, folder.size(), folder) == 0;
  };
  // Compared as the constant is written, while the entries of m_folders were normalised by
  // SetScriptFolders.
  if (below(kBaseScriptFolder)) return true;
  for (const std::string& f : m_folders) {
    if (below(f)) return true;
  }
  return false;
}

// --- Globals ------------------------------------------------------------------------

int CLuaHost::LuaPrint(lua_State* L) {
  const int count = lua_gettop(L);
  // Room for tostring, the pieces, their tabs, the newline and the call in progress. Two arguments
  // need five slots at the end: tostring, first text, tab, second text, newline; seven are
  // requested.
  luaL_checkstack(L, 2 * count + 3, "too many arguments to print");
  // The global is used, so a script's own tostring shapes the output; that is why each result's
  // type is checked below.
  lua_getglobal(L, "tostring");
  const int tostring = lua_gettop(L);
  for (int i = 1; i <= count; ++i) {
    if (i > 1) lua_pushliteral(L, "\t");
    lua_pushvalue(L, tostring);
    lua_pushvalue(L, i);
    lua_call(L, 1, 1);
    if (lua_type(L, -1) != LUA_TSTRING && lua_type(L, -1) != LUA_TNUMBER) {
      return luaL_error(L, "`tostring' must return a string to `print'");
    }
  }
  lua_pushliteral(L, "\n");
  // Joins everything above tostring into one string, so that the sink gets a whole line in one
  // call.
  lua_concat(L, lua_gettop(L) - tostring);
  size_t length = 0;
  const char* text = lua_tolstring(L, -1, &length);
  Print(FromUpvalue(L).m_printSink, text, length);
  return 0;
}

int CLuaHost::LuaAlert(lua_State* L) {
  const char* text = lua_tostring(L, 1);
  // Reached for error values that are neither string nor number, such as a table or nil. The
  // pushed text stays on the stack while it is copied.
  if (!text) text = lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
  StoreAlert(FromUpvalue(L).m_alertText, text, std::strlen(text));
  return 0;
}

int CLuaHost::LoadChunk(lua_State* L) {
  // The chunk lives in LoadScriptFile's frame, which is waiting in pcall, so the pointer holds for
  // the whole call.
  const auto& chunk = *static_cast<const SChunk*>(lua_touserdata(L, 1));
  if (LoadBuffer(L, chunk.data, chunk.size, chunk.name) != 0) {
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
  }
  return 1;
}

namespace {
// Outcomes of reading and compiling a script file.
constexpr int kFileLoaded = 1;
constexpr int kFileCompileError = 2;
constexpr int kFileUnreadable = 3;
constexpr int kFileRefused = 4;
// Negative to stand apart from the others: Lua's error value is on top of the stack and the caller
// has to raise it.
constexpr int kFilePushFailed = -1;
}  // namespace

// Leaves the compiled function, or nil and a message, on the stack.
int CLuaHost::LoadScriptFile(lua_State* L, const char* name) noexcept {
  // This frame owns strings and a vector, so no Lua error may pass over it. It reports an outcome
  // instead, and the callers raise after its destructors have run.
  CLuaHost& host = FromUpvalue(L);
  std::string content;
  std::vector<LuaValue> failure;
  int outcome = kFileLoaded;
  try {
    // Inside the try because the check builds strings and may throw.
    if (!host.IsScriptPathAllowed(name)) {
      outcome = kFileRefused;
      failure = {std::monostate{}, std::string("cannot read ") + name + ": outside the script folders"};
    } else {
      CFsFileInput file(name);
      content = file.ReadAll();
    }
  } catch (const CBaseStreamException& e) {
    outcome = kFileUnreadable;
    failure = {std::monostate{}, std::string("cannot read ") + name + ": " + e.GetMessage()};
  } catch (const std::exception& e) {
    outcome = kFileUnreadable;
    failure = {std::monostate{}, std::string("cannot read ") + name + ": " + e.what()};
  }
  if (outcome != kFileLoaded) return CLuaBindings::PushValues(L, failure) < 0 ? kFilePushFailed : outcome;
  SChunk chunk{content.data(), content.size(), name};
  const int top = lua_gettop(L);
  // Neither fetching the reference nor pushing a light userdata allocates, so nothing can raise
  // before pcall takes over.
  lua_rawgeti(L, LUA_REGISTRYINDEX, host.m_loadChunkRef);
  lua_pushlightuserdata(L, &chunk);
  if (lua_pcall(L, 1, LUA_MULTRET, 0) != 0) return kFilePushFailed;
  // LoadChunk returns one value, the function, on success and two, nil and a message, when
  // compiling failed. The count tells them apart.
  return lua_gettop(L) - top == 1 ? kFileLoaded : kFileCompileError;
}

int CLuaHost::LuaLoadFile(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  const int outcome = LoadScriptFile(L, name);
  if (outcome == kFilePushFailed) return lua_error(L);
  return outcome == kFileLoaded ? 1 : 2;
}

int CLuaHost::LuaDoFile(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  const int base = lua_gettop(L);
  const int outcome = LoadScriptFile(L, name);
  switch (outcome) {
    case kFilePushFailed:
      return lua_error(L);
    case kFileCompileError:
    case kFileRefused:
      return lua_error(L);  // the message
    case kFileUnreadable:
      // As 5.0 did: the error value is the call's last argument.
      lua_pushvalue(L, base);
      return lua_error(L);
    default:
      break;
  }
  lua_call(L, 0, LUA_MULTRET);
  // The call consumed the function, so all that lies above the arguments is its results.
  return lua_gettop(L) - base;
}

int CLuaHost::LuaLoadString(lua_State* L) {
  size_t length = 0;
  const char* text = luaL_checklstring(L, 1, &length);
  // Without a second argument the text names the chunk itself.
  const char* name = luaL_optstring(L, 2, text);
  if (LoadBuffer(L, text, length, name) != 0) {
    // Puts nil below the message, giving the usual pair of nil and message.
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
  }
  return 1;
}

int CLuaHost::LuaLoad(lua_State* L) {
  luaL_checktype(L, 1, LUA_TFUNCTION);
  const char* name = luaL_optstring(L, 2, "=(load)");
  // Fixes the layout: reader at 1, name or nil at 2, text gathered so far at 3. The name stays on
  // the stack, so its pointer remains valid during the reader calls.
  lua_settop(L, 2);
  lua_pushliteral(L, "");
  for (;;) {
    lua_pushvalue(L, 1);
    lua_call(L, 0, 1);
    // Nil or no value ends the text; an empty string does not. The pieces are joined before
    // compiling, so LoadBuffer sees the true first byte whichever piece brought it.
    if (lua_isnil(L, -1)) {
      lua_pop(L, 1);
      break;
    }
    if (!lua_isstring(L, -1)) return luaL_error(L, "reader function must return a string");
    lua_concat(L, 2);
  }
  size_t length = 0;
  const char* text = lua_tolstring(L, -1, &length);
  if (LoadBuffer(L, text, length, name) != 0) {
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
  }
  return 1;
}

int CLuaHost::LuaCollectGarbage(lua_State* L) {
  // 5.0's collectgarbage(limit): collect now.
  if (lua_type(L, 1) == LUA_TNUMBER) {
    lua_gc(L, LUA_GCCOLLECT, 0);
    return 0;
  }
  // A stopped collector would let a script hold on to all it ever made.
  if (lua_type(L, 1) == LUA_TSTRING && std::strcmp(lua_tostring(L, 1), "stop") == 0) {
    return luaL_error(L, "collectgarbage: the collector cannot be stopped");
  }
  const int count = lua_gettop(L);
  lua_pushvalue(L, lua_upvalueindex(1));
  // The stock function goes below the arguments, as lua_call expects. Afterwards only its results
  // are on the stack, so the top is their count.
  lua_insert(L, 1);
  lua_call(L, count, LUA_MULTRET);
  return lua_gettop(L);
}

int CLuaHost::LuaTableSetN(lua_State* L) {
  // The size argument is dropped and the table returned, so older scripts that call table.setn
  // keep running.
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  return 1;
}

int CLuaHost::LuaRandom(lua_State* L) {
  CGtRandom* random = GetGdRandom();
  if (!random) return luaL_error(L, "math.random: no game is running");
  return DrawRandom(L, *random);
}

int CLuaHost::DrawRandom(lua_State* L, CGtRandom& random) {
  switch (lua_gettop(L)) {
    case 0:
      // Dividing by 65536 rather than 65535 keeps the result below 1, as math.random promises: the
      // largest draw gives 65535/65536.
      lua_pushnumber(L, random.Next(0xFFFF) / 65536.0);
      return 1;
    case 1: {
      // Fractions are cut off: 6.9 counts as 6, while 0.5 and NaN become 0 and are refused as
      // empty.
      const int64_t m = LuaToInteger<int64_t>(luaL_checknumber(L, 1));
      luaL_argcheck(L, m >= 1, 1, "interval is empty");
      // Keeps the cast to uint16_t below free of loss, so m may be at most 65536. For m = 6 the
      // draw is Next(5) plus 1.
      luaL_argcheck(L, m - 1 <= 0xFFFF, 1, "interval is too large");
      lua_pushnumber(L, static_cast<lua_Number>(1 + random.Next(static_cast<uint16_t>(m - 1))));
      return 1;
    }
    case 2: {
      const int64_t m = LuaToInteger<int64_t>(luaL_checknumber(L, 1));
      const int64_t n = LuaToInteger<int64_t>(luaL_checknumber(L, 2));
      luaL_argcheck(L, m <= n, 2, "interval is empty");
      luaL_argcheck(L, n - m <= 0xFFFF, 2, "interval is too large");
      lua_pushnumber(L, static_cast<lua_Number>(m + random.Next(static_cast<uint16_t>(n - m))));
      return 1;
    }
    default:
      return luaL_error(L, "wrong number of arguments");
  }
}

int CLuaHost::LuaRandomSeed(lua_State* /*L*/) {
  // The game's generator is seeded by the game, never by a script.
  return 0;
}

// --- Traceback ----------------------------------------------------------------------

int CLuaHost::LuaTraceback(lua_State* L) {
  if (lua_gettop(L) > 1) lua_settop(L, 1);
  const bool message = lua_gettop(L) == 1;
  if (!message) {
    lua_pushliteral(L, "");
  } else if (!lua_isstring(L, 1)) {
    // An error value that is neither string nor number, such as a table, passes through unchanged
    // so that _ALERT still receives it.
    return 1;
  } else {
    lua_pushliteral(L, "\n");
  }
  lua_pushliteral(L, "\nstack traceback:");
  const int pieces = message ? 2 : 1;  // the first piece's index
  lua_Debug ar;
  // Level 0 is this function itself.
  int level = 1;
  bool abbreviated = false;
  while (lua_getstack(L, level, &ar)) {
    if (level >= 12 && !abbreviated) {
      abbreviated = true;
      // Deep stacks lose their middle. With levels 1 to 30, level 23 exists, so the loop advances
      // to 21: levels 1 to 11 and the last ten, 21 to 30, are printed with "..." between them.
      if (lua_getstack(L, level + 11, &ar)) {
        lua_pushliteral(L, "\n...");
        while (lua_getstack(L, level + 10, &ar)) ++level;
        continue;
      }
      // The failed probe was given `ar`, so it is filled again for the current level.
      lua_getstack(L, level, &ar);
    }
    lua_getinfo(L, "Snl", &ar);
    luaL_checkstack(L, 8, "traceback");
    lua_pushliteral(L, "\n--> ");
    if (ar.currentline > 0) lua_pushfstring(L, "line %d ", ar.currentline);
    if (ar.namewhat && IsNamedKind(ar.namewhat)) {
      lua_pushfstring(L, "in function '%s'", ar.name ? ar.name : "?");
    } else if (*ar.what == 'm') {
      lua_pushfstring(L, "in main chunk of \"%s\"", ar.source);
    } else if (*ar.what == 'C') {
      if (ar.name) lua_pushfstring(L, "<C function> '%s'", ar.name);
      else lua_pushliteral(L, "<C function>");
    } else if (*ar.what == 't') {
      lua_pushliteral(L, "<tail call>");
    } else {
      lua_pushfstring(L, "in local function at line %d", ar.linedefined);
    }
    if (*ar.what == 'L' || *ar.what == 'm') {
      // A chunk may be named by its whole text, as in RunString, so the quote ends at the first
      // line break.
      const char* end = std::strchr(ar.source, '\n');
      lua_pushliteral(L, " defined in \"");
      lua_pushlstring(L, ar.source, end ? static_cast<size_t>(end - ar.source) : std::strlen(ar.source));
      lua_pushliteral(L, "\"");
    }
    // Folds the level into the text so far, so the stack does not grow with depth. The message at
    // index 1 is left out until the final concat.
    lua_concat(L, lua_gettop(L) - pieces + 1);
    ++level;
  }
  lua_concat(L, lua_gettop(L));
  return 1;
}
