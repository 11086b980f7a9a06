/*
 * Stands in for the tutorial's user interface with a lookup table and a log. Queries build a text
 * line and pass it to Ask, which logs it and looks up the answer under that same line; commands
 * have no answer and only log theirs. A test fills `answers` before the scripts run and reads
 * `calls` afterwards.
 */
#pragma once
// A tutorial listener that answers every query from a table and records
// every call, one line each: the operation's name and its arguments,
// separated by blanks ("IsTextOnScreen 7", "Say 3 tt_Tag hello 1 255"). A
// query answers the table's value for its line, 0 for a line not in it.

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "script/ScriptMainListener.h"

class CTestTutorialListener : public CScriptTutorialListener {
 public:
  int IsFigureSelected(const std::string& tag) override { return Ask("IsFigureSelected " + tag); }
  // The arguments are part of the key, so each combination needs its own entry: group 2, unit 7
  // and amount 3 are looked up as "GroupContainsUnits 2 7 3".
  int GroupContainsUnits(uint8_t group, uint32_t unit, uint32_t amount) override {
    return Ask("GroupContainsUnits " + N(group) + " " + N(unit) + " " + N(amount));
  }
  int IsUnitAmountSelected(uint32_t amount) override { return Ask("IsUnitAmountSelected " + N(amount)); }
  int IsEquipmentDialogVisible(uint8_t index) override { return Ask("IsEquipmentDialogVisible " + N(index)); }
  int IsQuestbookDialogVisible(uint8_t index) override { return Ask("IsQuestbookDialogVisible " + N(index)); }
  int IsTextOnScreen(uint32_t id) override { return Ask("IsTextOnScreen " + N(id)); }
  int IsTextFinished(uint32_t id) override { return Ask("IsTextFinished " + N(id)); }
  int IsLootDialogVisible() override { return Ask("IsLootDialogVisible"); }
  int IsCameraActive(uint32_t kind) override { return Ask("IsCameraActive " + N(kind)); }
  int IsInventoryPageSelected(uint8_t page) override { return Ask("IsInventoryPageSelected " + N(page)); }
  int IsBuildingTypeSelected(uint16_t type) override { return Ask("IsBuildingTypeSelected " + N(type)); }
  int IsBuildHouseMouseToolActive(uint16_t type) override { return Ask("IsBuildHouseMouseToolActive " + N(type)); }
  int IsStateSet(const std::string& state) override { return Ask("IsStateSet " + state); }
  void Say(uint32_t id, const std::string& tag, const std::string& text, uint8_t type, uint32_t colour) override {
    calls.push_back("Say " + N(id) + " " + tag + " " + text + " " + N(type) + " " + N(colour));
  }
  void SetSolved(uint32_t id) override { calls.push_back("SetSolved " + N(id)); }
  void SetItemDeleteButtonEnabled(uint32_t flag) override { calls.push_back("SetItemDeleteButtonEnabled " + N(flag)); }
  void SetState(const std::string& state) override { calls.push_back("SetState " + state); }
  void ResetState(const std::string& state) override { calls.push_back("ResetState " + state); }
  void SetUIMarker(float x, float y, float w, float h, const std::string& texture) override {
    calls.push_back("SetUIMarker " + F(x) + " " + F(y) + " " + F(w) + " " + F(h) + " " + texture);
  }
  void ResetUIMarker() override { calls.push_back("ResetUIMarker"); }

  // Keys must match the built line exactly, blanks included, or the query answers 0. Values are
  // narrowed to int when answered, so they must fit one.
  std::map<std::string, int64_t> answers;
  std::vector<std::string> calls;

 private:
  // Logs before the lookup, so queries without an entry show up in `calls` too. Using find and not
  // operator[] keeps such queries from adding entries to the table.
  int Ask(const std::string& line) {
    calls.push_back(line);
    const auto it = answers.find(line);
    return it == answers.end() ? 0 : static_cast<int>(it->second);
  }
  // The wide parameter takes all the unsigned argument types, and a uint8_t of 7 becomes "7" and
  // not a character.
  static std::string N(uint64_t value) { return std::to_string(value); }
  // With %g trailing zeros are dropped, so 0.5 gives "0.5" where std::to_string would give
  // "0.500000". It keeps six significant digits, and the longest result fits well within the
  // buffer.
  static std::string F(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
  }
};
