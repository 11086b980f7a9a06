#pragma once
// A map object: levers, portals, travel stones and scenery.

#include <cstdint>
#include <string>

#include "res/ResBase.h"
#include "res/ResLocaStrings.h"
#include "res/ResModelList.h"

class CBaseStreamInput;

class CResObject : public CResBase, public CResLocaStrings {
 public:
  CResObject() = default;
  CResObject(const CResObject&) = default;
  CResObject& operator=(const CResObject&) = default;
  // Throws std::runtime_error on a version other than 3.
  explicit CResObject(CBaseStreamInput& in);

  uint8_t GetVersion() const { return m_version; }
  uint32_t GetID() const { return m_id; }
  // 0x01 lever of kind 1, 0x02 lever of kind 2, 0x04 portal, 0x20 travel stone.
  uint8_t GetObjectFlags() const { return m_objectFlags; }
  uint32_t GetVisualFlag() const { return m_visualFlag; }
  std::string GetText1() const { return m_texts[0]; }
  std::string GetText2() const { return m_texts[1]; }
  std::string GetText3() const { return m_texts[2]; }
  std::string GetText4() const { return m_texts[3]; }
  const CResModelList& GetModels() const override { return m_models; }

 private:
  uint8_t m_version = 0;
  uint32_t m_id = 0;
  uint8_t m_objectFlags = 0;
  uint32_t m_visualFlag = 0;
  std::string m_texts[4];
  CResModelList m_models;
};
