#pragma once
// Running bits of Lua in a host and reading what came of them.

#include <string>

#include "script/LuaHost.h"

// Runs the text, then answers tostring of the global `result` ("nil" when
// the text set none).
inline std::string LuaResult(CLuaHost& host, const std::string& text) {
  std::string printed;
  host.SetPrintSink([&](const std::string& t) { printed += t; });
  try {
    host.RunString("result = nil\n" + text + "\nprint(tostring(result))");
  } catch (...) {
    host.SetPrintSink(nullptr);
    throw;
  }
  host.SetPrintSink(nullptr);
  return printed.substr(0, printed.size() - 1);
}

// The message of the failure of the text, or "(no failure)".
inline std::string LuaFailure(CLuaHost& host, const std::string& text) {
  try {
    host.RunString(text);
  } catch (const CLuaException& e) {
    return e.GetMessage();
  }
  return "(no failure)";
}
