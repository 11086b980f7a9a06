#pragma once
// Marks a figure as a member of a computer clan's group: the group's id and
// the activity value the group sets. The clan gives it to the figures it
// adopts; the group factory listens for figures left without a group. Only
// the computer player uses it, so it lives here and is plugged into the
// aspect factory with the clan.

#include <cstdint>

#include "gd/aspect/GdAspect.h"
#include "gd/core/GdListenerList.h"

struct SGdPlugins;
class CGdAspectClanMember;

class CGdAspectClanMemberListener : public virtual CGdListener {
 public:
  virtual void OnGroupIdChanged(CGdAspectClanMember* /*aspect*/) {}
};

class CGdAspectClanMember : public CGdAspect {
 public:
  static constexpr uint8_t kRecordVersion = 1;
  static constexpr uint8_t kActivityScout = 12;

  explicit CGdAspectClanMember(CGdEntity* owner) : CGdAspect(owner, kGdAspectTypeClanMember) {}
  // Savegames only (the map record is the type alone); another version
  // throws std::runtime_error.
  CGdAspectClanMember(CGdEntity* owner, CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load);

  int Trigger(uint32_t /*reason*/) override { return 1; }
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void WriteCrc(CBaseStreamOutput& out) override;
  void Dump(CBaseStreamTextOutput& out) override;

  uint32_t GetGroupID() const { return m_groupId; }
  // Tells the listeners when the id changes.
  void SetGroupID(uint32_t id);
  uint8_t GetActivity() const { return m_activity; }
  void SetActivity(uint8_t activity) { m_activity = activity; }
  void AddListener(CGdAspectClanMemberListener* listener, const char* tag) { m_listeners.Add(listener, tag); }
  void RemoveListener(CGdAspectClanMemberListener* listener) { m_listeners.Remove(listener); }
  const CGdListenerList<CGdAspectClanMemberListener>& GetListeners() const { return m_listeners; }

 private:
  CGdListenerList<CGdAspectClanMemberListener> m_listeners;
  uint32_t m_groupId = 0;
  uint8_t m_activity = 0;
};

// Registers the aspect class (type 0).
void AiRegisterClanMemberAspect(SGdPlugins& plugins);
