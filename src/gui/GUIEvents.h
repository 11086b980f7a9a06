#pragma once
// The events the in-game interface posts to its root widget for work that
// reaches across the interface (camera jumps, group orders, loads, platform
// switches). They wait in the widget's queue until its next frame, so that a
// load, which deletes most of the interface, never runs inside its sender.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gd/entity/GdEntityRef.h"
#include "ui/UIEvent.h"
#include "ui/UIEventManager.h"

struct SGameSetup;
class CUIWidget;

enum EGUIEventCode : int32_t {
  kGUIEventFirst = 0x1000000,
  kGUIEventDetailViewClick = 0x1000000,
  kGUIEventMiniMapClick = 0x1000001,
  kGUIEventMiniMapCommand = 0x1000002,
  kGUIEventQuickActionFirst = 0x1000003,
  kGUIEventQuickActionLast = 0x100000c,
  kGUIEventIdleWorker = 0x100000d,
  kGUIEventTopBarFirst = 0x100000e,
  kGUIEventTopBarJumpLast = 0x1000010,
  kGUIEventTopBarNoJump = 0x1000011,
  kGUIEventHoldPosition = 0x1000012,
  kGUIEventSelect = 0x1000013,
  kGUIEventQuickSave = 0x1000014,
  kGUIEventQuickLoad = 0x1000015,
  kGUIEventQuickLoadConfirmed = 0x1000016,
  kGUIEventLoadSavegame = 0x1000017,
  kGUIEventSwitchPlatform = 0x1000018,
  kGUIEventLoadMap = 0x1000019,
  kGUIEventNewestAlert = 0x100001a,
  kGUIEventOlderAlert = 0x100001b,
  kGUIEventArmy = 0x100001c,
  kGUIEventNextEnemy = 0x100001d,
  kGUIEventLoadingFinished = 0x100001e,
  kGUIEventRestartReplay = 0x100001f,
  kGUIEventLast = 0x100001f,
};

inline bool IsGUIEventCode(int32_t kind) { return kind >= kGUIEventFirst && kind <= kGUIEventLast; }

// Codes without data. The argument of an event sent in answer to a mouse or
// key event is that event's modifier bits: 0 means no modifier was held.
class CGUIEvent : public CUIEvent {
 public:
  CGUIEvent(int32_t code, int32_t argument) : CUIEvent(code, argument) {}
};

class CGUIEventLoadMap : public CGUIEvent {
 public:
  CGUIEventLoadMap(const std::string& mapPath, const SGameSetup& setup, int32_t argument);
  ~CGUIEventLoadMap() override;
  std::string GetMapPath() const { return m_mapPath; }
  SGameSetup GetSetup() const;

 private:
  std::string m_mapPath;
  std::unique_ptr<SGameSetup> m_setup;  // a full copy: the sender's may be gone
};

class CGUIEventLoadSavegame : public CGUIEvent {
 public:
  CGUIEventLoadSavegame(const std::string& name, int32_t argument)
      : CGUIEvent(kGUIEventLoadSavegame, argument), m_name(name) {}
  // Below the save folder.
  const std::string& GetName() const { return m_name; }

 private:
  std::string m_name;
};

class CGUIEventSwitchPlatform : public CGUIEvent {
 public:
  CGUIEventSwitchPlatform(const std::string& map, const std::string& entry, void* playerLink)
      : CGUIEvent(kGUIEventSwitchPlatform, 0), m_map(map), m_entry(entry), m_playerLink(playerLink) {}
  std::string GetMap() const { return m_map; }
  std::string GetEntry() const { return m_entry; }
  void* GetPlayerLink() const { return m_playerLink; }

 private:
  std::string m_map;
  std::string m_entry;
  void* m_playerLink;  // the switching player's data link, not owned
};

class CGUIEventGroupCommand : public CGUIEvent {
 public:
  CGUIEventGroupCommand(int32_t code, int32_t argument, uint32_t value, uint32_t slot)
      : CGUIEvent(code, argument), m_slot(slot), m_value(value) {}
  uint32_t GetSlot() const { return m_slot; }
  // The triggering input event's kind.
  uint32_t GetValue() const { return m_value; }

 private:
  uint32_t m_slot;
  uint32_t m_value;
};

struct SGUIPoint3 {
  float x = 0, y = 0, z = 0;
};

class CGUIEventMiniMap : public CGUIEvent {
 public:
  CGUIEventMiniMap(int32_t code, int32_t argument, const SGUIPoint3& point) : CGUIEvent(code, argument), m_point(point) {}
  // The zero point.
  CGUIEventMiniMap(int32_t code, int32_t argument) : CGUIEvent(code, argument) {}
  const SGUIPoint3& GetPoint() const { return m_point; }

 private:
  SGUIPoint3 m_point;
};

class CGUIEventDetailView : public CGUIEvent {
 public:
  CGUIEventDetailView(int32_t code, int32_t argument, uint32_t value, std::vector<SGdEntityRef> entities = {})
      : CGUIEvent(code, argument), m_entities(std::move(entities)), m_value(value) {}
  std::vector<SGdEntityRef> GetEntities() const { return m_entities; }
  const std::vector<SGdEntityRef>& Entities() const { return m_entities; }
  // The triggering mouse event's kind.
  uint32_t GetMouseKind() const { return m_value; }

 private:
  std::vector<SGdEntityRef> m_entities;
  uint32_t m_value;
};

class CGUIEventTopBar : public CGUIEventDetailView {
 public:
  CGUIEventTopBar(int32_t code, int32_t argument, uint32_t value, std::vector<SGdEntityRef> entities)
      : CGUIEventDetailView(code, argument, value, std::move(entities)) {}
  CGUIEventTopBar(int32_t code, int32_t argument, uint32_t value, uint32_t secondValue = 0)
      : CGUIEventDetailView(code, argument, value), m_secondValue(secondValue) {}
  uint32_t GetSecondValue() const { return m_secondValue; }

 private:
  uint32_t m_secondValue = 0;
};

class CGUIEventSelection : public CGUIEvent {
 public:
  CGUIEventSelection(int32_t code, int32_t argument, uint32_t value, std::vector<SGdEntityRef> entities,
                     uint32_t secondValue)
      : CGUIEvent(code, argument), m_entities(std::move(entities)), m_value(value), m_secondValue(secondValue) {}
  CGUIEventSelection(int32_t code, int32_t argument, uint32_t value, const SGdEntityRef* entities, size_t count,
                     uint32_t secondValue)
      : CGUIEventSelection(code, argument, value, std::vector<SGdEntityRef>(entities, entities + count), secondValue) {}
  const std::vector<SGdEntityRef>& Entities() const { return m_entities; }
  uint32_t GetValue() const { return m_value; }
  uint32_t GetSecondValue() const { return m_secondValue; }

 private:
  std::vector<SGdEntityRef> m_entities;
  uint32_t m_value;
  uint32_t m_secondValue;
};

// The game widget's own queue: first in, first out, handled by its owner.
class CGUIEventManager : public CUIEventManagerBase {
 public:
  explicit CGUIEventManager(CUIWidget* owner);

  // Hands every queued event to the owner's HandleEvent, then deletes it;
  // events posted meanwhile are handled in the same call, in order.
  void ProcessEvents() override;

 private:
  CUIWidget* m_owner;  // not owned
};
