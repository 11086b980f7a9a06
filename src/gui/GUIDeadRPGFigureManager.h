#pragma once
// The avatar and heroes of the local player that died while in a control
// group: one record per group they were taken out of, so that the top bar can
// count them and the groups can take them back.

#include <cstdint>
#include <vector>

#include "gd/entity/GdFigureListener.h"
#include "gd/entity/GdPlayerBase.h"

class CBaseStreamInput;
class CBaseStreamOutput;
class CGUISelectionManager;
class CLogTypeBase;

struct SGUIDeadFigure {
  uint32_t slot = 0;
  uint32_t avatar = 0;
  uint32_t templateId = 0;
  uint32_t figure = 0;  // 0 once the entity is gone
  bool operator==(const SGUIDeadFigure&) const = default;
};

class CGUIDeadRPGFigureManager : public CGdPlayerBaseListener, public CGdFigureListener {
 public:
  CGUIDeadRPGFigureManager(CGUISelectionManager* manager, CLogTypeBase* session);
  ~CGUIDeadRPGFigureManager() override;
  CGUIDeadRPGFigureManager(const CGUIDeadRPGFigureManager&) = delete;
  CGUIDeadRPGFigureManager& operator=(const CGUIDeadRPGFigureManager&) = delete;

  void AddDeadFigure(CGdFigure* figure, int32_t slot);
  void ForgetSlot(int32_t slot);
  uint32_t CountSlot(int32_t slot) const;

  void Save(CBaseStreamOutput& out) const;
  // The records read; the caller applies them with Apply once the whole
  // block has been read.
  static std::vector<SGUIDeadFigure> Read(CBaseStreamInput& in);
  void Apply(const std::vector<SGUIDeadFigure>& records);

  void OnFigureDestroyed(CGdFigure* figure) override;
  void OnCorpseRotted(CGdFigure* figure) override;
  // A returning avatar or hero (a new figure) leaves its records; with the
  // flag set it first rejoins every group a record names.
  void OnAvatarSpawned(CGdPlayerBase* player, CGdFigure* figure, uint32_t flag) override;
  void OnHeroSpawned(CGdPlayerBase* player, CGdFigure* figure, uint32_t flag) override;
  void OnPlayerDestroyed(CGdPlayerBase* player) override;

 private:
  bool Holds(uint32_t figure) const;
  void Release(uint32_t figure);
  void Returned(CGdFigure* figure, uint32_t avatar, uint32_t flag);

  CGUISelectionManager* m_manager;
  CLogTypeBase* m_session;
  CGdPlayerBase* m_player = nullptr;  // listened to while it exists
  std::vector<SGUIDeadFigure> m_records;
};
