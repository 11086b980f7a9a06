#pragma once
// A resource deposit: what it yields, how much, and its size.

#include <cstdint>
#include <string>

#include "res/ResBase.h"
#include "res/ResLocaStrings.h"
#include "res/ResModelList.h"

class CBaseStreamInput;

class CResResource : public CResBase, public CResLocaStrings {
 public:
  CResResource() = default;
  CResResource(const CResResource&) = default;
  CResResource& operator=(const CResResource&) = default;
  // No version byte.
  explicit CResResource(CBaseStreamInput& in);

  uint32_t GetID() const { return m_id; }
  uint32_t GetResourceKind() const { return m_resourceKind; }
  uint16_t GetAmount() const { return m_amount; }
  float GetHeight() const { return m_height; }
  float GetRadius() const { return m_radius; }
  std::string GetText1() const { return m_texts[0]; }
  std::string GetText2() const { return m_texts[1]; }
  std::string GetText3() const { return m_texts[2]; }
  std::string GetText4() const { return m_texts[3]; }
  const CResModelList& GetModels() const override { return m_models; }

 private:
  uint32_t m_id = 0;
  uint32_t m_resourceKind = 0;
  uint16_t m_amount = 0;
  float m_height = 0.0f;
  float m_radius = 0.0f;
  std::string m_texts[4];
  CResModelList m_models;
};
