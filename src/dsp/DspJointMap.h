#pragma once
// For each sub-mesh of a mesh file, the skeleton bone indices its vertices
// refer to.

#include <cstdint>
#include <string>
#include <vector>

class CBaseStreamInput;

class CDspJointMap {
 public:
  // Version 1: u32 sub-mesh count, then per sub-mesh a u32 count and the u16
  // bone indices. Another version leaves the map empty and answers true (no
  // report); a count past the bytes left leaves it empty and answers false.
  bool Read(CBaseStreamInput& in, std::string& error);
  const std::vector<std::vector<uint16_t>>& GetBones() const { return m_bones; }

 private:
  std::vector<std::vector<uint16_t>> m_bones;
};
