#pragma once
// The render-state cache of the device back end: the commit before every draw
// and clear sends only the groups marked changed, translating the display
// core's codes into device states.

#include "dsp/DspRenderState.h"

class IDspDevice9;

class CDspRenderStateDX9 final : public CDspRenderState {
 public:
  CDspRenderStateDX9(uint32_t totalStages, uint32_t firstRunStages);
  ~CDspRenderStateDX9() override;

  // Sends the changed groups to the display main's device; nothing without one.
  void Commit();

  // The cache of the device, or null.
  static CDspRenderStateDX9* Get() { return s_instance; }

 private:
  void CommitStage(IDspDevice9* device, uint32_t stage, bool projection, bool srgbReads);
  static CDspRenderStateDX9* s_instance;
};

// Translations of the display core's codes (low byte), -1 or 0 outside the tables.
uint32_t DspTranslateBlendFactor(uint32_t code);
uint32_t DspTranslateComparison(uint32_t code);
uint32_t DspTranslateAddress(uint32_t code);
uint32_t DspTranslateFilter(uint32_t code, bool anisotropic);
