/*
 * Shows the slots of one loot container, known only by its entity id, and turns clicks into
 * commands. The dialog listens to the local player: an opening report stores the id, builds the
 * slots and picks the size, and a take report builds the slots again. A click doesn't change the
 * shown slots itself; it sends a command and leaves the update to the report that follows. The id
 * stays stored after closing and is replaced by the next opening.
 */
#include "gui/GUILootDialog.h"

#include "base/BaseFormat.h"
#include "base/FsFileSystem.h"
#include "base/XmlHandle.h"
#include "gd/aspect/GdAspect.h"
#include "gd/aspect/GdAspectLoot.h"
#include "gd/command/GdCommands.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdEntity.h"
#include "gd/entity/GdIdAdministration.h"
#include "gui/GUIGameWidget.h"
#include "gui/GUIIngameDialogManager.h"
#include "gui/GUILocalization.h"
#include "gui/GUITooltipText.h"
#include "log/LogCmdSender.h"
#include "ui/BaseDelegate.h"
#include "ui/UIButton.h"
#include "ui/UIDesktop.h"
#include "ui/UIEvent.h"
#include "ui/UILayoutFile.h"

namespace {

using LootMouse = CBaseDelegateImpl2<CGUILootDialog, CUIWidget*, const CUIMouseEvent*>;


// Looked up by id at each use, so the dialog holds no pointer to an entity that may be gone by
// then. Null if the registry, the entity or its loot aspect is missing.
const CGdAspectLoot* FindLootAspect(uint32_t id) {
  const CGdIdAdministration* registry = GetGdIdAdministration();
  const CGdEntity* entity = registry ? registry->GetEntity(id) : nullptr;
  return entity ? dynamic_cast<const CGdAspectLoot*>(entity->GetAspect(kGdAspectTypeLoot)) : nullptr;
}

}  // namespace

CGUILootDialog::CGUILootDialog(CGUIIngameDialogManager* manager, CGUIGameWidget* gameWidget, bool wide)
    : CGUIInventoryDialogBase(kName, manager, gameWidget, wide) {
  InitControls();
  const std::string layout = std::string("base\\ui\\dialogs\\") + kName + ".xml";
  if (CFsFileSystem::Instance()->FileExists(layout)) {
    CUILayoutFile file(layout, wide, "GUI");
    ReadSizes(file.Root());
  }
  if (auto* player = dynamic_cast<CGdPlayer*>(GetLocalPlayer())) {
    player->AddListener(this, "CGUILootDialog::CGUILootDialog()");
    // The id is kept instead of the pointer, so the destructor can tell whether the local player
    // is still the one listened to.
    m_registeredPlayer = player->GetId();
  }
}

CGUILootDialog::~CGUILootDialog() {
  CGdPlayerBase* player = GetLocalPlayer();
  if (player && player->GetId() == m_registeredPlayer) player->RemoveListener(this);
  ClearSlotWidgets();
}

void CGUILootDialog::InitControls() {
  if (CUIWidget* close = FindChild("gui_loot_dialog_close_button")) {
    close->SetTooltipText(GetColoredTooltipText(GetLocalizedText("LBTTTClose"), 0xFFFFFFFF));
    close->SetRecord<kRecClick>(LootMouse(this, &CGUILootDialog::OnCloseClick));
  }
  if (CUIWidget* all = FindChild("gui_loot_dialog_loot_all_button")) {
    all->SetTooltipText(FormatPositional(u"<body><span style=\"color:#ffffffff\">%1%</span></body>",
                                         {GetLocalizedText("LBTTTakeAll")}));
    all->SetRecord<kRecClick>(LootMouse(this, &CGUILootDialog::OnTakeAllClick));
  }
  // Widget names count from 1, slot numbers from 0: slot 0 belongs to
  // "gui_loot_dialog_slot_1_button".
  for (uint16_t n = 1; n <= kSlots; ++n) AddSlotAnchor(FindChild("gui_loot_dialog_slot_" + std::to_string(n) + "_button"));
}

void CGUILootDialog::ReadSizes(CXmlHandle& root) {
  const SUIRect& rect = GetRect();
  float width = 0.0f;
  float height = 0.0f;
  for (uint32_t n = 1; n <= kSlots; ++n) {
    // The first variant has no suffix: n = 1 reads "width", n = 3 reads "width_3".
    const std::string suffix = n == 1 ? "" : "_" + std::to_string(n);
    // A missing attribute keeps the previous variant's value.
    root.GetAttribute("width" + suffix, width);
    root.GetAttribute("height" + suffix, height);
    // All variants share the present top left corner, so the dialog grows to the right and
    // downwards.
    m_sizes[n - 1] = SUIRect{rect.left, rect.top, rect.left + width, rect.top + height};
    std::string texture;
    // Unlike the sizes, a missing texture isn't taken over from the previous variant but left
    // empty.
    m_textures[n - 1] = root.GetAttribute("texture" + suffix, texture) ? texture : std::string();
  }
}

void CGUILootDialog::ApplySize(uint32_t slots) {
  if (slots > kSlots) return;
  const uint32_t n = slots == 0 ? 1 : slots;
  SetRect(m_sizes[n - 1], 1);
  SetTexture(m_textures[n - 1], 0);
}

void CGUILootDialog::ShowSlots() {
  const CGdAspectLoot* loot = FindLootAspect(m_lootEntity);
  SlotMap slots;
  // A container that no longer exists is shown as one without items.
  if (loot) slots = SlotMap(loot->GetSlots().begin(), loot->GetSlots().end());
  BuildSlotWidgets(0, slots, 0, true);
  for (const auto& [number, widgets] : GetSlotWidgets()) widgets.button->SetClickSound(kTakeSound);
}

void CGUILootDialog::OnLootOpened(CGdPlayer* /*player*/, uint32_t container) {
  if (m_manager) {
    m_manager->ShowCharacterDialogs(false);
    m_manager->ShowQuestDialogs(false);
    m_manager->ShowWorldMap(false);
  }
  // The id has to be stored before the slots are built and the dialog appears, because `ShowSlots`
  // and `GetOpenCloseSound` read it.
  m_lootEntity = container;
  ShowSlots();
  const CGdAspectLoot* loot = FindLootAspect(container);
  // The highest slot number decides, not the number of items: items in slots 0 and 3 need the
  // variant for four slots. An empty or missing container gets the first variant.
  const uint32_t n = loot && !loot->IsEmpty() ? 1u + loot->GetSlots().rbegin()->first : 1u;
  ApplySize(n);
  SetVisible(1);
  // While dialogs are suppressed the opening is taken back through `Close`, which also sends the
  // close command for the container.
  if (m_manager && m_manager->IsSuppressed()) Close();
}

void CGUILootDialog::OnLootTakeResult(CGdPlayer* /*player*/, uint32_t container, uint32_t result) {
  // Co-operative team mates hear of every take: only the shown container's
  // report may replace the shown slots, whose numbers the next click sends.
  if (result != 1 || container != m_lootEntity) return;
  // Only the slots are built again; the background keeps the size chosen on opening.
  ShowSlots();
}

// Hides without sending a close command, unlike `Close`, as this is already the game's own report.
void CGUILootDialog::OnLootChanged(CGdPlayer* /*player*/, uint32_t /*container*/) { SetVisible(0); }

void CGUILootDialog::OnPlayerDestroyed(CGdPlayer* player) {
  if (!player || player->GetId() != m_registeredPlayer) return;
  player->RemoveListener(this);
  // With the id cleared, the destructor doesn't try to remove the listener a second time.
  m_registeredPlayer = 0;
}

void CGUILootDialog::OnSlotsBuilt() {
  for (const auto& [number, widgets] : GetSlotWidgets()) {
    // Only slots 0 to 4 react to a click, matching the five anchors.
    if (number < kSlots) widgets.button->SetRecord<kRecClick>(LootMouse(this, &CGUILootDialog::OnItemClick));
  }
}

void CGUILootDialog::OnItemClick(CUIWidget* sender, const CUIMouseEvent* e) {
  if (IsLeftRelease(e)) Take(GetSlotOfButton(sender), 0);
}

void CGUILootDialog::OnCloseClick(CUIWidget* /*sender*/, const CUIMouseEvent* e) {
  if (IsLeftRelease(e)) Close();
}

void CGUILootDialog::OnTakeAllClick(CUIWidget* /*sender*/, const CUIMouseEvent* e) {
  if (IsLeftRelease(e)) Take(0, 1);
}

void CGUILootDialog::Take(uint16_t slot, uint32_t all) {
  CLogCmdSender* sender = GetSender();
  CGdPlayerBase* player = GetLocalPlayer();
  // The command is checked here first, so one that would be refused is neither sent nor heard. For
  // take-all the slot is passed as 0 and `all` as 1.
  if (!sender || !player || !CGdCommands::CheckCmdLootTake(player->GetId(), m_lootEntity, slot, all)) return;
  sender->SendCmdLootTake(m_lootEntity, slot, all);
  if (CUIDesktop* desktop = CUIDesktop::Instance()) desktop->PlayUISound(kTakeSound, 1);
}

void CGUILootDialog::Close() {
  ++m_closeCount;
  if (CLogCmdSender* sender = GetSender()) sender->SendCmdLootClose(m_lootEntity);
  SetVisible(0);
}

void CGUILootDialog::GetOpenCloseSound(std::string& out, int32_t visible) {
  const CGdIdAdministration* registry = GetGdIdAdministration();
  const CGdEntity* entity = registry && m_lootEntity ? registry->GetEntity(m_lootEntity) : nullptr;
  // A figure makes the corpse sounds. Anything else, including an id of 0 or an entity that is
  // gone, makes the object sounds.
  if (entity && entity->GetCategory() == kGdCategoryFigure) {
    out = visible ? "base/sound/07_ui/ui_loot_corpse_open.wav" : "base/sound/07_ui/ui_loot_corpse_close.wav";
  } else {
    out = visible ? "base/sound/07_ui/ui_loot_object_open.wav" : "base/sound/07_ui/ui_loot_object_close.wav";
  }
}
