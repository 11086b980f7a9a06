#pragma once
// What the visual main asks of a visual twin of an entity (figures,
// buildings, objects): the team colour after a team change.

class CMtlDiffuseSpecularMaskedColorRuntimeData;

class IVisTwin {
 public:
  virtual ~IVisTwin() = default;
  virtual void SetTeamColor(CMtlDiffuseSpecularMaskedColorRuntimeData* data) = 0;
};
