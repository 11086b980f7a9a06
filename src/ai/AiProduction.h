#pragma once
// The production planners of a computer clan's construction chief: each
// proposes at most one request per think cycle. The base holds the request
// and the clan reference, with storage, checksum and dump.

#include <cstdint>

#include "ai/AiBuildingContractor.h"
#include "gd/entity/GdEntityRef.h"

class CBaseStreamInput;
class CBaseStreamOutput;
class CBaseStreamTextOutput;
class CGdBuilding;
class CGdListenerLoadSaveLoad;
class CGdListenerLoadSaveSave;

class CAiProductionBase {
 public:
  static constexpr uint8_t kVersion = 1;

  explicit CAiProductionBase(const SGdEntityRef& clan) : m_clan(clan) {}
  // The request (savegames only). Another version throws
  // std::runtime_error naming class and version.
  CAiProductionBase(const SGdEntityRef& clan, CBaseStreamInput& in, uint32_t mode);
  virtual ~CAiProductionBase() = default;
  CAiProductionBase(const CAiProductionBase&) = delete;
  CAiProductionBase& operator=(const CAiProductionBase&) = delete;

  virtual void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) const;
  virtual void OnBuildingAdded(CGdBuilding& building) = 0;
  virtual void OnBuildingRemoved(CGdBuilding& building) = 0;
  virtual void OnUpgradeDone(uint32_t upgrade) = 0;
  virtual void WriteCrc(CBaseStreamOutput& out) const;
  virtual void DumpDesync(CBaseStreamTextOutput& out) const;
  virtual void Decide() = 0;

  const SAiProductionRequest& GetRequest() const { return m_request; }
  void SetRequest(const SAiProductionRequest& request) { m_request = request; }
  void ClearRequest() { m_request = {}; }

 protected:
  SAiProductionRequest m_request;
  SGdEntityRef m_clan;
};
