#pragma once
// The rich-text tooltips of items (equipment, generic, miscellaneous, and a
// slot compared with the item worn in its place) and the item questions the
// item dialogs share: who of the party a member index names, whether a
// figure can use an item, and the localized item-type names.

#include <cstdint>
#include <string>

#include "gui/GUITooltipText.h"

class CRPGData;
class CRPGFigureBase;
class CResItemEquipment;
class CResItemGenericBase;
class CResItemGenericPrefix;
class CResItemGenericSuffix;
class CResItemMisc;
class CResItemSlot;

// Party member 0 is the avatar, 1 to 7 the heroes at positions 0 to 6; any
// other value names the hero at position 0. Null for an empty position.
const CRPGFigureBase* GetPartyFigure(const CRPGData& data, uint32_t member);

// Types other than equipment and generic items are usable by anyone; the
// others need the item's level and its skills (all of them, or one with the
// item's alternatives flag). Without a figure nothing is usable.
bool CanFigureUseItem(const CResItemSlot& slot, const CRPGFigureBase* figure);

// The localized name of an equipment item type 1-10; empty for others.
std::u16string GetItemTypeText(uint32_t equipmentType);
// The same for any slot, a generic item by its base's kind.
std::u16string GetItemSlotTypeText(const CResItemSlot& slot);

// The figure may be null (an empty party position): level 0, no skills, no equipment.
std::u16string GetItemEquipmentTooltipText(const CResItemEquipment& item, const CRPGFigureBase* figure,
                                           const SGUIPriceArgs& price, bool withBody, bool showPrice,
                                           bool showSetBonuses, const CRPGData* data);
std::u16string GetItemGenericTooltipText(const CResItemSlot& slot, const CResItemGenericBase& base,
                                         const CResItemGenericPrefix& prefix, const CResItemGenericSuffix& suffix,
                                         const CRPGFigureBase* figure, const SGUIPriceArgs& price, bool withBody,
                                         bool showPrice);
std::u16string GetItemMiscTooltipText(const CResItemMisc& item, const SGUIPriceArgs& price);
// The slot's item, then "equipped" and the item worn (not for a template-188
// figure and armour or head items).
std::u16string GetItemSlotTooltipText(const CResItemSlot& equipped, const CResItemSlot& slot,
                                      const CRPGFigureBase* figure, const SGUIPriceArgs& price, const CRPGData* data);
// The tooltip of any slot by its item type (empty for an empty slot or an
// item whose records are missing), with body, price and set bonuses.
std::u16string GetItemTooltipText(const CResItemSlot& slot, const CRPGFigureBase* figure, const SGUIPriceArgs& price,
                                  const CRPGData* data);
