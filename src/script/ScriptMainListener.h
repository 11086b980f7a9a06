#pragma once
// How script actions and conditions reach the screen, the camera and the
// sound: through the runtime, which passes each request to every registered
// CScriptMainListener (the in-game interface and the visual world), and
// through one CScriptTutorialListener that also answers the tutorial's
// questions about the interface (those about game data the runtime answers
// itself). Every operation is empty (or answers 0) by default, so a listener
// overrides what it handles.

#include <cstdint>
#include <string>
#include <vector>

#include "base/GeoVector3.h"
#include "gd/entity/GdEntityRef.h"

// A positioned, looping or one-shot sound.
struct SScriptSound3D {
  std::string file;
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float nearDistance = 0.0f;
  float farDistance = 0.0f;
  float c = 0.0f;
  float d = 0.0f;
  uint32_t loop = 0;
};

class CScriptMainListener {
 public:
  virtual ~CScriptMainListener() = default;
  virtual void OnQuestSolved() {}
  virtual void OnSetStillCamera(const CGeoVector3& /*position*/, const CGeoVector3& /*lookAt*/) {}
  virtual void OnStopStillCamera() {}
  virtual void OnCutSceneBegin(const std::string& /*music*/) {}
  virtual void OnCutSceneEnd() {}
  virtual void OnCutSceneSay(const std::string& /*textTag*/, const std::string& /*speakerTag*/,
                             const std::string& /*text*/, uint32_t /*colour*/, uint32_t /*gesture*/) {}
  virtual void OnCutSceneOutCry(const std::string& /*textTag*/, const std::string& /*speakerTag*/,
                                const std::string& /*text*/, uint32_t /*colour*/, uint8_t /*value*/,
                                const std::string& /*key*/) {}
  virtual void OnPlayOneTimeAnim(const SGdEntityRef& /*entity*/, const std::string& /*animation*/,
                                 uint32_t /*flag*/) {}
  virtual void OnStartEffect(const std::string& /*tag*/, const std::string& /*file*/, uint32_t /*atPosition*/) {}
  virtual void OnStopEffect(const std::string& /*tag*/) {}
  virtual void OnStartSound3D(const SScriptSound3D& /*sound*/) {}
  virtual void OnStartSound(const std::string& /*file*/, uint32_t /*loop*/) {}
  virtual void OnStopSound(const std::string& /*file*/) {}
  virtual void OnVisualTimerStarted(uint32_t /*seconds*/) {}
  virtual void OnDisplayVisualText(std::string /*text*/) {}
  virtual void OnVisualTimerStopped(uint32_t /*seconds*/) {}
  virtual void OnVisualTimerTick(uint32_t /*secondsLeft*/) {}
  virtual void OnDialogSay(const std::string& /*tag*/, const std::string& /*textTag*/, const std::string& /*text*/,
                           int32_t /*answerId*/, uint32_t /*colour*/) {}
  virtual void OnDialogChoice(const std::string& /*textTag*/, const std::string& /*text*/, int32_t /*answerId*/,
                              uint32_t /*colour*/) {}
  virtual void OnDialogBegin(const std::string& /*playerTag*/, const std::string& /*npcTag*/) {}
  virtual void OnDialogRequestEnd(const std::string& /*playerTag*/, const std::string& /*npcTag*/) {}
  virtual void OnDialogShowChoices() {}
  virtual void OnAddCameraTake(const std::string& /*take*/, const std::string& /*sourceTag*/,
                               const std::string& /*targetTag*/) {}
  virtual void OnCameraTrackBegin() {}
  virtual void OnCameraTrackEnd() {}
  virtual void OnSetCurrentTake(const std::string& /*take*/) {}
  virtual void OnFigureFreeze(const std::string& /*tag*/) {}
  // A circle at (x, y) on the ground plane, kept under the area id.
  virtual void OnFOWDiscover(uint32_t /*area*/, float /*x*/, float /*y*/, float /*radius*/, float /*height*/,
                             uint32_t /*value*/) {}
  virtual void OnFOWCover(uint32_t /*area*/) {}
  virtual void OnMinimapAlert(const CGeoVector3& /*position*/, uint8_t /*kind*/) {}
  virtual void OnSetCamera(const std::string& /*tag*/, uint8_t /*zoomStep*/) {}
  virtual void OnFigureHideWeapons(const std::string& /*tag*/, uint32_t /*flag*/) {}
  virtual void OnFigureRenderOnly(const std::vector<std::string>& /*tags*/, uint32_t /*keepNPCs*/) {}
  virtual void OnFigureRenderOnlyUnhide() {}
  virtual void OnThirdPersonFigureLookAtDirection(const std::string& /*tag*/) {}
  virtual void OnSwitchMap(const std::string& /*a*/, const std::string& /*b*/, const std::string& /*c*/) {}
  virtual void OnEndGame() {}
  virtual void OnPlayBinkVideo(const std::string& /*file*/) {}
  virtual void OnFigureCopyEquipment(const std::string& /*sourceTag*/, const std::string& /*targetTag*/) {}
  virtual void OnFadeIn() {}
};

class CScriptTutorialListener {
 public:
  virtual ~CScriptTutorialListener() = default;
  virtual int IsFigureSelected(const std::string& /*tag*/) { return 0; }
  virtual int GroupContainsUnits(uint8_t /*group*/, uint32_t /*unit*/, uint32_t /*amount*/) { return 0; }
  virtual int IsUnitAmountSelected(uint32_t /*amount*/) { return 0; }
  virtual int IsEquipmentDialogVisible(uint8_t /*index*/) { return 0; }
  virtual int IsQuestbookDialogVisible(uint8_t /*index*/) { return 0; }
  virtual int IsTextOnScreen(uint32_t /*id*/) { return 0; }
  virtual int IsTextFinished(uint32_t /*id*/) { return 0; }
  virtual int IsLootDialogVisible() { return 0; }
  virtual int IsCameraActive(uint32_t /*kind*/) { return 0; }
  virtual int IsInventoryPageSelected(uint8_t /*page*/) { return 0; }
  virtual int IsBuildingTypeSelected(uint16_t /*type*/) { return 0; }
  virtual int IsBuildHouseMouseToolActive(uint16_t /*type*/) { return 0; }
  virtual int IsStateSet(const std::string& /*state*/) { return 0; }
  virtual void Say(uint32_t /*id*/, const std::string& /*tag*/, const std::string& /*text*/, uint8_t /*type*/,
                   uint32_t /*colour*/) {}
  virtual void SetSolved(uint32_t /*id*/) {}
  virtual void SetItemDeleteButtonEnabled(uint32_t /*flag*/) {}
  virtual void SetState(const std::string& /*state*/) {}
  virtual void ResetState(const std::string& /*state*/) {}
  virtual void SetUIMarker(float /*x*/, float /*y*/, float /*width*/, float /*height*/,
                           const std::string& /*texture*/) {}
  virtual void ResetUIMarker() {}
};

// The runtime's listeners: entries {listener, tag naming the registrant}, a
// listener registered twice is told twice, removal takes its first entry.
// A broadcast walks a copy of the entries and skips a listener that has no
// entry left by its turn (it may be gone).
class CScriptListenerList {
 public:
  struct SEntry {
    CScriptMainListener* listener;
    std::string tag;
  };

  void Add(CScriptMainListener* listener, const std::string& tag) { m_entries.push_back({listener, tag}); }
  void Remove(const CScriptMainListener* listener);
  bool Contains(const CScriptMainListener* listener) const;
  const std::vector<SEntry>& GetEntries() const { return m_entries; }

  template <class Fn>
  void Notify(Fn&& fn) const {
    if (m_entries.empty()) return;
    std::vector<CScriptMainListener*> copy;
    copy.reserve(m_entries.size());
    for (const SEntry& e : m_entries) copy.push_back(e.listener);
    for (CScriptMainListener* l : copy) {
      if (Contains(l)) fn(*l);
    }
  }

 private:
  std::vector<SEntry> m_entries;
};
