// Skills, spell books and quick slots of a role-playing record: figures
// learn skills and their spells, the mouse drags spells between books and
// quick slots, and heroes fill their quick slots themselves.
#include "res/ResSkill.h"
#include "res/ResUnitHero.h"
#include "rpg/RPGData.h"
#include "rpg/RPGGameData.h"

namespace {

// Covers six containers, the avatar's and those of the heroes at positions 0 to 4; the places of
// the special heroes lie outside.
bool IsSpellBook(uint32_t container) {
  return container >= kRPGContainerAvatarSpellBook && container <= kRPGContainerAvatarSpellBook + 5;
}

bool IsSpellMemory(uint32_t container) {
  return container >= kRPGContainerAvatarSpellMemory && container <= kRPGContainerAvatarSpellMemory + 5;
}

}  // namespace

CRPGSpellBase* CRPGData::GetSpellContainer(uint32_t container) {
  // Shares the const look-up. Casting the constness away is legal because this object is itself
  // not const.
  return const_cast<CRPGSpellBase*>(static_cast<const CRPGData*>(this)->GetSpellContainer(container));
}

const CRPGSpellBase* CRPGData::GetSpellContainer(uint32_t container) const {
  if (IsSpellBook(container)) {
    // The offset from the avatar's container is the figure index. Null comes back when that figure
    // is absent.
    const CRPGFigureBase* figure = FindFigure(static_cast<uint8_t>(container - kRPGContainerAvatarSpellBook));
    return figure ? &figure->GetSpellBook() : nullptr;
  }
  if (IsSpellMemory(container)) {
    const CRPGFigureBase* figure = FindFigure(static_cast<uint8_t>(container - kRPGContainerAvatarSpellMemory));
    return figure ? &figure->GetSpellMemory() : nullptr;
  }
  return nullptr;
}

CRPGSpellBook* CRPGData::GetSpellBookContainer(uint32_t container) {
  // The range check makes the downcast valid: a container in this range can only be a spell book.
  return IsSpellBook(container) ? static_cast<CRPGSpellBook*>(GetSpellContainer(container)) : nullptr;
}

CRPGSpellMemory* CRPGData::GetSpellMemoryContainer(uint32_t container) {
  return IsSpellMemory(container) ? static_cast<CRPGSpellMemory*>(GetSpellContainer(container)) : nullptr;
}

// Pays one point, records the skill, then applies its spell entries to book and quick slots. For a
// hero, further planned skills and the quick slots follow. A skill that CanLearnSkill refuses
// changes nothing and tells nobody.
void CRPGData::LearnSkill(uint8_t figureIndex, uint32_t skillId) {
  CRPGFigureBase* figure = FindFigure(figureIndex);
  const CResSkill* skill = RPGFindSkill(skillId);
  if (!figure || !skill) return;
  const bool topSkill = RPGIsTopSkill(*skill);
  if (!figure->CanLearnSkill(*skill, topSkill)) return;
  // Point and skill are booked before anyone is told, so a nested call from an observer or from
  // AutoLearnHeroSkills sees the true balance and cannot learn the skill twice.
  figure->SpendSkillPoints(1);
  figure->GetSkills().AddSkill(skillId, topSkill);

  const uint32_t book = kRPGContainerAvatarSpellBook + figureIndex;
  const uint32_t memory = kRPGContainerAvatarSpellMemory + figureIndex;
  for (const SResSpellEntry& spell : skill->GetSpellManager().GetSpells()) {
    // Observers may change the party while told: look the figure up again.
    if (!(figure = FindFigure(figureIndex))) return;
    if (spell.Enabled != 0) {
      NotifySlot(book, figure->GetSpellBook().AddSpell(spell.SpellID));
      continue;
    }
    // A skill that replaces a lesser spell takes it out of book and quick slots.
    const uint16_t inBook = figure->GetSpellBook().FindSpellSlot(spell.SpellID);
    if (inBook != CRPGSpellBase::kNoSlot) {
      figure->GetSpellBook().RemoveSpell(spell.SpellID);
      NotifySlot(book, inBook);
      if (!(figure = FindFigure(figureIndex))) return;
    }
    const uint16_t inMemory = figure->GetSpellMemory().FindSpellSlot(spell.SpellID);
    if (inMemory != CRPGSpellBase::kNoSlot) {
      figure->GetSpellMemory().RemoveSpell(spell.SpellID);
      NotifySlot(memory, inMemory);
    }
  }
  if (figureIndex != 0) {
    // This may call LearnSkill again for the next planned skill, and that call finishes first:
    // when skill A leads on to skill B, observers hear of B before A.
    AutoLearnHeroSkills(figureIndex - 1);
    FillHeroSpellMemory(figureIndex - 1);
  }
  Notify([figureIndex, skillId](CRPGDataListener& l) { l.OnSkillsChanged(figureIndex, skillId); });
}

// Adds the spell without any skill or point cost, and names the slot it landed in to observers.
void CRPGData::AddAvatarSpell(uint32_t spellId) {
  NotifySlot(kRPGContainerAvatarSpellBook, m_avatar.GetSpellBook().AddSpell(spellId));
}

void CRPGData::ClearSpellMemorySlot(uint32_t container, uint16_t slot) {
  if (CRPGSpellMemory* memory = GetSpellMemoryContainer(container)) {
    // The removed spell is 0 when the slot was empty; then the spell change is not announced,
    // though the slot notification below goes out regardless.
    const uint32_t removed = memory->RemoveSlot(slot);
    const uint8_t figure = static_cast<uint8_t>(container - kRPGContainerAvatarSpellMemory);
    if (removed != 0) Notify([=](CRPGDataListener& l) { l.OnSpellMemoryChanged(figure, removed, 0); });
  }
  NotifySlot(container, slot);
}

// Tiers 1 to 3 map to quick slots 0 to 2. Each slot gets the first spell of its tier the hero can
// cast, and only while the hero's automatic filling is on.
void CRPGData::FillHeroSpellMemory(uint16_t position) {
  const CRPGHero* hero = FindHero(position);
  if (!hero || hero->GetAutoSpellMemory() == 0) return;
  const CResUnitHero* record = RPGFindHero(hero->GetTemplate());
  if (!record) return;
  const uint8_t figure = static_cast<uint8_t>(position + 1);
  const uint32_t container = kRPGContainerAvatarSpellMemory + figure;
  for (uint32_t tier = 1; tier <= 3; ++tier) {
    CRPGHero* current = FindHero(position);
    if (!current) return;
    // The tier's first spell, by id, whose teaching skill the hero knows.
    uint32_t spell = 0;
    for (uint32_t candidate : RPGGetQuickSlotTier(*record, tier)) {
      // A result of 0 means no skill teaches the spell, so the candidate is passed over.
      const uint32_t skill = RPGSkillFindBySpell(candidate);
      if (skill != 0 && current->GetSkills().HasSkill(skill)) {
        spell = candidate;
        break;
      }
    }
    // A tier without a known spell leaves its quick slot as it is.
    if (spell == 0) continue;
    const uint16_t quickSlot = static_cast<uint16_t>(tier - 1);
    // The spell is lifted out of its present slot first, so it never sits in two. If tier 2 picks
    // a spell lying in slot 0, slot 0 empties and slot 1 receives it.
    const uint16_t elsewhere = current->GetSpellMemory().FindSpellSlot(spell);
    if (elsewhere != CRPGSpellBase::kNoSlot) {
      const uint32_t removed = current->GetSpellMemory().RemoveSlot(elsewhere);
      Notify([=](CRPGDataListener& l) { l.OnSpellMemoryChanged(figure, removed, 0); });
      NotifySlot(container, elsewhere);
      if (!(current = FindHero(position))) return;
    }
    const uint32_t old = current->GetSpellMemory().GetSpell(quickSlot);
    // Observers hear of the swap before the slot is written and still read the old spell there;
    // the slot notification follows the write.
    Notify([=](CRPGDataListener& l) { l.OnSpellMemoryChanged(figure, old, spell); });
    if (!(current = FindHero(position))) return;
    current->GetSpellMemory().SetSlot(quickSlot, spell);
    NotifySlot(container, quickSlot);
  }
}

// Switching it on fills the quick slots at once. As with SetHeroAutoSkill, the avatar's index
// stores nothing but is still announced.
void CRPGData::SetHeroAutoSpellMemory(uint8_t figureIndex, uint32_t value) {
  if (figureIndex > kMaxFigureIndex) return;
  if (figureIndex != 0) {
    if (CRPGHero* hero = FindHero(figureIndex - 1)) {
      hero->SetAutoSpellMemory(value);
      if (value != 0) FillHeroSpellMemory(figureIndex - 1);
    }
  }
  Notify([figureIndex](CRPGDataListener& l) { l.OnAutoSpellMemoryChanged(figureIndex); });
}

// Covers the avatar and every hero in the party, special ones included; observers are not told.
void CRPGData::ResetSpellMemories() {
  m_avatar.GetSpellMemory().ResetRecastSteps();
  for (auto& entry : m_heroes) entry.second.GetSpellMemory().ResetRecastSteps();
}

void CRPGData::ClickSpellBookSlot(uint32_t container, uint16_t slot) {
  CRPGInventoryMouse& mouse = m_inventory.GetMouseInventory();
  CRPGSpellBase* book = GetSpellContainer(container);
  // While the mouse carries an item, clicks on spells do nothing.
  if (!book || !RPGIsEmptyItem(mouse.GetHeldItem())) return;
  const uint32_t spell = book->GetSpell(slot);
  if (!mouse.HoldsSpell()) {
    if (spell == 0) return;
    // The book keeps the spell: the mouse carries a copy.
    mouse.SetSpell(spell);
    mouse.SetSource(container, slot);
    NotifySlot(kRPGContainerMouse, 0);
    return;
  }
  // Kept in a local, because the mouse is cleared or given another spell before the held one is
  // put down.
  const uint32_t held = mouse.GetSpell();
  // Clicking the same spell again just lets go of the copy.
  if (held == spell) {
    mouse.Clear();
    NotifySlot(kRPGContainerMouse, 0);
    return;
  }
  if (spell == 0) {
    mouse.Clear();
  } else {
    // The spell in the clicked slot changes places with the held one. Dropping a spell from slot 2
    // on an occupied slot 5 empties slot 2, fills slot 5 and leaves slot 5's former spell on the
    // mouse.
    mouse.SetSpell(spell);
    mouse.SetSource(container, slot);
  }
  // A book never holds a spell twice: dropping moves it within the book.
  const uint16_t before = book->FindSpellSlot(held);
  if (before != CRPGSpellBase::kNoSlot) {
    book->RemoveSlot(before);
    NotifySlot(container, before);
  }
  NotifySlot(kRPGContainerMouse, 0);
  // Looked up again because the notifications above may have removed the figure.
  if ((book = GetSpellContainer(container))) {
    book->SetSlot(slot, held);
    NotifySlot(container, slot);
  }
}

void CRPGData::ClickSpellMemorySlot(uint32_t container, uint16_t slot) {
  CRPGInventoryMouse& mouse = m_inventory.GetMouseInventory();
  CRPGSpellBase* memory = GetSpellContainer(container);
  if (!memory || !RPGIsEmptyItem(mouse.GetHeldItem())) return;
  // Holds only for a quick-slot container, which the caller must pass: GetSpellContainer accepts
  // books as well, and for those the difference would not be a figure index.
  const uint8_t figure = static_cast<uint8_t>(container - kRPGContainerAvatarSpellMemory);
  const uint32_t spell = memory->GetSpell(slot);
  if (!mouse.HoldsSpell()) {
    if (spell == 0) return;
    mouse.SetSpell(spell);
    mouse.SetSource(container, slot);
    // Unlike a book, a quick slot gives the spell up when it is picked, so observers are told of a
    // removal.
    memory->RemoveSlot(slot);
    Notify([=](CRPGDataListener& l) { l.OnSpellMemoryChanged(figure, spell, 0); });
    NotifySlot(kRPGContainerMouse, 0);
    NotifySlot(container, slot);
    return;
  }
  const uint32_t held = mouse.GetSpell();
  if (spell == 0) {
    mouse.Clear();
  } else {
    // The displaced spell moves to the mouse and remembers this slot as its source.
    mouse.SetSpell(spell);
    mouse.SetSource(container, slot);
  }
  // A quick slot only takes a spell its figure knows.
  const uint32_t bookContainer = kRPGContainerAvatarSpellBook + figure;
  CRPGSpellBase* book = GetSpellContainer(bookContainer);
  if (book && !book->HasSpell(held)) {
    book->AddSpell(held);
    NotifySlot(bookContainer, CRPGSpellBase::kNoSlot);
  }
  if (!(memory = GetSpellContainer(container))) return;
  // A spell occupies one quick slot at a time: its former place is emptied before it is set here.
  const uint16_t before = memory->FindSpellSlot(held);
  if (before != CRPGSpellBase::kNoSlot) {
    const uint32_t removed = memory->RemoveSlot(before);
    Notify([=](CRPGDataListener& l) { l.OnSpellMemoryChanged(figure, removed, 0); });
    NotifySlot(container, before);
    if (!(memory = GetSpellContainer(container))) return;
  }
  memory->SetSlot(slot, held);
  // Reports both halves of the swap in one call; the displaced spell is 0 when the slot was empty.
  Notify([=](CRPGDataListener& l) { l.OnSpellMemoryChanged(figure, spell, held); });
  NotifySlot(kRPGContainerMouse, 0);
  NotifySlot(container, slot);
}

// Puts the carried spell back where it came from, or failing that into the book of the same
// figure. The mouse is only read here and still holds the spell afterwards.
void CRPGData::ReturnMouseSpell() {
  const CRPGInventoryMouse& mouse = m_inventory.GetMouseInventory();
  const uint32_t spell = mouse.GetSpell();
  const uint32_t source = mouse.GetSourceContainer();
  const uint16_t slot = mouse.GetSourceSlot();
  // The source slot is written only while the mouse says the spell may return there.
  if (mouse.GetReturnToSource() != 0) {
    CRPGSpellBase* container = GetSpellContainer(source);
    if (!container) return;
    container->SetSlot(slot, spell);
    if (IsSpellMemory(source)) {
      const uint8_t figure = static_cast<uint8_t>(source - kRPGContainerAvatarSpellMemory);
      Notify([=](CRPGDataListener& l) { l.OnSpellMemoryChanged(figure, 0, spell); });
    }
    NotifySlot(source, slot);
    return;
  }
  // Replaced on the way: the spell goes back into its figure's book.
  const uint32_t bookContainer =
      IsSpellMemory(source) ? source - kRPGContainerAvatarSpellMemory + kRPGContainerAvatarSpellBook : source;
  CRPGSpellBook* book = GetSpellBookContainer(bookContainer);
  // A spell picked from a book is usually still in it, since books hand out copies; the check
  // avoids a second entry.
  if (book && !book->HasSpell(spell)) NotifySlot(bookContainer, book->AddSpell(spell));
}
