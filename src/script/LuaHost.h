#pragma once
// One Lua state for the game: the script runtime owns one per game, the
// in-game console another. Lua 5.1 stands in for the 5.0 the scripts were
// written for; the host adds what they rely on (`table.setn`,
// `collectgarbage(n)`, `_ALERT`, `_TRACEBACK`) and keeps them in a sandbox:
// no io, os, package or module loading; files are read through the game's
// file system, only below "base\script\" and the script folders the runtime
// names; precompiled chunks are refused everywhere. `math.random` draws from
// the running game's generator, so scripts stay deterministic.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

struct lua_State;
class CGtRandom;
class CLuaBindings;

// A failed run: the Lua status (6 when no state could be opened) and the
// message "_ALERT" received.
class CLuaException : public std::runtime_error {
 public:
  CLuaException(int code, const std::string& message)
      : std::runtime_error("Lua exception"), m_code(code), m_message(message) {}
  const std::string& GetMessage() const { return m_message; }
  int GetCode() const { return m_code; }

 private:
  int m_code;
  std::string m_message;
};

// Registers a package's classes, functions and values into a state.
class CLuaPackage {
 public:
  virtual void Register(lua_State* state) = 0;

 protected:
  ~CLuaPackage() = default;
};

// A field of a table handed to a Lua function.
struct SLuaField {
  enum class EKind : uint8_t { kString, kNumber, kBoolean };
  static SLuaField Text(const char* name, std::string value) { return {name, EKind::kString, std::move(value), 0.0}; }
  static SLuaField Number(const char* name, double value) { return {name, EKind::kNumber, {}, value}; }
  static SLuaField Boolean(const char* name, bool value) { return {name, EKind::kBoolean, {}, value ? 1.0 : 0.0}; }

  const char* name;
  EKind kind;
  std::string text;
  double number;
};

// The one argument of a call for a result: a string, a number or nil.
struct SLuaCallArgument {
  enum class EKind : uint8_t { kNil, kString, kNumber };
  static SLuaCallArgument Nil() { return {EKind::kNil, {}, 0.0}; }
  static SLuaCallArgument Text(std::string value) { return {EKind::kString, std::move(value), 0.0}; }
  static SLuaCallArgument Number(double value) { return {EKind::kNumber, {}, value}; }

  EKind kind;
  std::string text;
  double number;
};

// The bounds of the map scripts' state, section "Script" of the settings.
// Far above what scripts need (the base script and a map's load take a few
// thousand instructions and well under a megabyte), so that only a runaway
// script meets them.
struct SLuaLimits {
  // "LuaInstructionLimit": VM instructions per entry into Lua.
  uint32_t instructions = 100000000;
  // "LuaMemoryLimitMB": what the state may hold, in MB.
  uint32_t memoryMb = 256;

  static constexpr const char* kSection = "Script";
  // A setting of 0 reads as the default: a script is never unbounded.
  static SLuaLimits Read();
};

class CLuaHost {
 public:
  using PrintSink = std::function<void(const std::string&)>;
  static constexpr int kCodeNoState = 6;
  // Where scripts may always read.
  static constexpr const char* kBaseScriptFolder = "base/script/";

  // `memoryLimit` bytes (0: none) bound what the state may allocate; beyond
  // it, allocations fail with Lua's memory error.
  explicit CLuaHost(size_t memoryLimit = 0);
  ~CLuaHost();
  CLuaHost(const CLuaHost&) = delete;
  CLuaHost& operator=(const CLuaHost&) = delete;

  // Every entry into Lua (a chunk, a file, a call) may run this many VM
  // instructions, coroutines included (0: no bound); beyond it the entry
  // fails with a Lua error like any failing script.
  void SetInstructionLimit(uint64_t instructions);
  // Work done outside the VM (the pattern matcher's steps) spends the same
  // budget: what the running entry may still spend (all when unbounded), a
  // charge against it, and the error of a spent budget (never returns).
  uint64_t GetInstructionsLeft() const;
  void ChargeInstructions(uint64_t count) { m_instructionsUsed += count; }
  static int RaiseInstructionLimit(lua_State* state);
  // The host of a state (its allocator data), from any of its threads.
  static CLuaHost& FromState(lua_State* state);
  // Bytes the state may hold from now on (0: no bound).
  void SetMemoryLimit(size_t bytes) { m_memoryLimit = bytes; }

  // Receives the text of every `print`; empty: printing has no effect.
  void SetPrintSink(PrintSink sink) { m_printSink = std::move(sink); }
  void RegisterPackage(CLuaPackage& package);
  // `math.random`'s draw (no argument, m, or m and n) from the generator,
  // pushed as the one result; for states that keep a generator of their own.
  static int DrawRandom(lua_State* state, CGtRandom& random);
  // Sets a global to a C function whose one upvalue is this host.
  void RegisterFunction(const char* name, int (*function)(lua_State*));

  // Runs a chunk of text (the text is its name) with the traceback appended
  // to its error messages; throws CLuaException when it fails.
  void RunString(const std::string& text);
  // Runs a file read through the game's file system, without traceback; a
  // file that cannot be opened throws the file system's exception.
  void RunFile(const std::string& path);
  // Calls the global function with one table of these fields, with the
  // traceback like RunString; throws CLuaException when it fails.
  void CallWithTable(const char* function, const std::vector<SLuaField>& fields);
  // Calls the global function with one argument for one result, with the
  // traceback like RunString; throws CLuaException when it fails. The
  // result when it is a number (or a numeric string), else none.
  std::optional<double> CallForResult(const char* function, const SLuaCallArgument& argument);

  // Folders below which `dofile` and `loadfile` may read besides the base
  // script folder: relative, '/' or '\' separated, ending in a separator.
  void SetScriptFolders(std::vector<std::string> folders);
  // Whether a script may read the path: relative, no "..", no ':' or control
  // characters, below one of the allowed folders (letter case ignored).
  bool IsScriptPathAllowed(const std::string& path) const;

  const std::string& GetAlertText() const { return m_alertText; }
  lua_State* GetState() const { return m_state; }
  CLuaBindings& GetBindings() { return *m_bindings; }
  size_t GetMemoryUsed() const { return m_memoryUsed; }

 private:
  struct SRun;
  static void* Allocate(void* host, void* block, size_t oldSize, size_t newSize);
  static void CountHook(lua_State* state, struct lua_Debug* debug);
  // The libraries and the shims; then, after the host's globals, the rest.
  static int Open(lua_State* state);
  static int FinishOpen(lua_State* state);
  static int RunImpl(lua_State* state);
  void Run(SRun& run);
  [[noreturn]] void ThrowFailure(int status);

  // Globals and shims (Lua C functions).
  static int LuaPrint(lua_State* state);
  static int LuaLoadFile(lua_State* state);
  static int LuaDoFile(lua_State* state);
  static int LuaAlert(lua_State* state);
  static int LuaTraceback(lua_State* state);
  static int LuaLoadString(lua_State* state);
  static int LuaLoad(lua_State* state);
  static int LuaCollectGarbage(lua_State* state);
  static int LuaTableSetN(lua_State* state);
  static int LuaRandom(lua_State* state);
  static int LuaRandomSeed(lua_State* state);
  static int LoadChunk(lua_State* state);
  static int Collect(lua_State* state);
  static int LoadScriptFile(lua_State* state, const char* name) noexcept;
  static CLuaHost& FromUpvalue(lua_State* state);

  size_t m_memoryLimit;
  size_t m_memoryUsed = 0;
  uint64_t m_instructionLimit = 0;
  uint64_t m_instructionsUsed = 0;
  int m_hookPeriod = 0;
  PrintSink m_printSink;
  std::string m_alertText;
  std::vector<std::string> m_folders;
  std::unique_ptr<CLuaBindings> m_bindings;
  lua_State* m_state = nullptr;
  int m_tracebackRef = -1;
  int m_loadChunkRef = -1;
  int m_collectRef = -1;
};
