/*
 * Records calls rather than drawing: the render kind and the figure keep the last values given,
 * while turns add up in angle and clears are counted. Tests read the public fields directly.
 */
#pragma once
// Recording stand-ins for the equipment dialog's figure preview and party
// portraits: what the dialog asked them to show.

#include <map>
#include <string>
#include <vector>

#include "gui/GUIEquipmentDialog.h"

class CGuiTestEquipmentPreview final : public IGUIEquipmentPreview {
 public:
  void SetRenderKind(uint32_t kind) override { renderKind = kind; }
  // Only lowers shown; equipment and the figure fields keep the last SetFigure values, so check
  // shown before taking them as current.
  void Clear() override {
    ++clears;
    shown = false;
  }
  void Rotate(float degrees) override { angle += degrees; }
  void SetFigure(const std::map<uint16_t, CResItemSlot>& slots, uint16_t head, uint32_t female,
                 uint32_t flag) override {
    equipment = slots;
    figureHead = head;
    figureFemale = female;
    figureFlag = flag;
    shown = true;
  }
  void ClearRendererFlag() override { ++rendererFlagClears; }

  uint32_t renderKind = 0;
  uint32_t clears = 0;
  float angle = 0;
  bool shown = false;
  std::map<uint16_t, CResItemSlot> equipment;
  uint16_t figureHead = 0;
  uint32_t figureFemale = 0;
  uint32_t figureFlag = 0;
  uint32_t rendererFlagClears = 0;
};

class CGuiTestPartyPortraits final : public IGUIPartyPortraits {
 public:
  // Succeeds for every member without a lookup: member 2 gives "portrait_2".
  bool GetPortraitImage(uint32_t member, std::string& image) override {
    image = "portrait_" + std::to_string(member);
    return true;
  }
};
