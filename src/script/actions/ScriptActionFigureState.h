#pragma once
// The actions that change the state of figures, buildings and impostors named
// by script tag (removal, death, unit, level, combat, hate, roaming, mana,
// abilities, two flags) and ask the visual world to freeze a figure, hide its
// weapons, draw only chosen figures or copy equipment. Ids and fields of the
// plain ones in ScriptActionFigureState.cpp.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "script/actions/ScriptAction.h"

class CLuaBindings;

// Draws only the figures of the tags (and, with KeepNPCs, the avatars and
// NPC units) until CScriptActionFigureRenderOnlyUnhide.
class CScriptActionFigureRenderOnly : public CScriptAction {
 public:
  static constexpr uint32_t kType = 110;
  static constexpr uint8_t kVersion = 1;
  // Save counts the tags in a byte.
  static constexpr size_t kMaxTags = 255;

  CScriptActionFigureRenderOnly(const std::string& tag, uint32_t keepNPCs);
  // Version 1: u8 count, the tags, KeepNPCs; version 0 without KeepNPCs (0).
  // Another version throws std::runtime_error.
  explicit CScriptActionFigureRenderOnly(CBaseStreamInput& in);

  // Appends the tag in upper case; false (and nothing added) at kMaxTags.
  bool Add(const std::string& tag);

  void ToString(CBaseStreamTextOutput& out) const override;
  void Execute() override;
  void WriteCrc(CBaseStreamOutput& out) const override;
  void Save(CBaseStreamOutput& out, uint32_t mode) const override;

  const std::vector<std::string>& GetTags() const { return m_tags; }
  uint32_t GetKeepNPCs() const { return m_keepNPCs; }

 private:
  void WriteFields(CBaseStreamOutput& out) const;

  std::vector<std::string> m_tags;
  uint32_t m_keepNPCs = 0;
};

// The record of a figure-state type, or null for another type.
std::unique_ptr<CScriptAction> CreateScriptActionFigureState(uint32_t type, CBaseStreamInput& in);
void ScriptBindFigureStateActions(CLuaBindings& b);
