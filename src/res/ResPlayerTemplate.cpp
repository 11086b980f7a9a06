/*
 * Rebuilds a player template from its binary record, reading each field in stored order, since
 * every read starts where the previous one ended.
 */
#include "res/ResPlayerTemplate.h"

#include "base/BaseStream.h"
#include "res/ResRead.h"

CResPlayerTemplate::CResPlayerTemplate(CBaseStreamInput& in) {
  m_version = StreamRead<uint8_t>(in);
  if (m_version != 3 && m_version != 4) {
    throw ResVersionError("CResPlayerTemplate::CResPlayerTemplate: unhandled version (Version: ", m_version);
  }
  m_id = StreamRead<uint32_t>(in);
  m_avatarUnitId = StreamRead<uint32_t>(in);
  StreamReadString(in, m_title);

  // A plan takes 6 bytes: a 2-byte type and a 4-byte upgrade id.
  const uint32_t plans = StreamReadCount(in, 6);
  m_buildingPlans.reserve(plans);
  for (uint32_t i = 0; i < plans; ++i) {
    SResBuildingPlan p;
    p.BuildingType = StreamRead<uint16_t>(in);
    p.UpgradeID = StreamRead<uint32_t>(in);
    m_buildingPlans.push_back(p);
  }

  // Version 3 records lack this list; reading it there would take the inventory count for its
  // length.
  if (m_version == 4) m_unitUpgrades = ResReadU32List(in);

  // Type 1, id 4, generic item 14 and count 1 make 20 bytes per entry.
  const uint32_t items = StreamReadCount(in, 1 + 4 + 14 + 1);
  m_inventory.reserve(items);
  for (uint32_t i = 0; i < items; ++i) {
    SResInventoryEntry e;
    e.ItemType = StreamRead<uint8_t>(in);
    e.ItemID = StreamRead<uint32_t>(in);
    e.GenericItem.Load(in);
    e.Count = StreamRead<uint8_t>(in);
    m_inventory.push_back(e);
  }

  const uint32_t quests = StreamReadCount(in, 5);
  m_quests.reserve(quests);
  for (uint32_t i = 0; i < quests; ++i) {
    SResQuestState q;
    q.QuestID = StreamRead<uint32_t>(in);
    q.State = StreamRead<uint8_t>(in);
    m_quests.push_back(q);
  }

  m_heroes = ResReadU32List(in);
}
