#pragma once
// Stand-ins for the quest and world-map dialogs of a running game, until the
// dialogs themselves come: empty widgets (or their layout's widgets, when the
// game folder has the layout) with the operations the dialog manager calls.
// They start hidden; the manager decides when they show.

#include <cstdint>
#include <string>

#include "ui/UIWidget.h"

class CGUIGameWidget;
class CGUIIngameDialogManager;

class CGUIIngameStandInDialog : public CUIWidget {
 public:
  // The layout "base\ui\dialogs\<name>.xml" (its "_01" twin when wide) when
  // it exists, else an empty full-screen widget of that name.
  CGUIIngameStandInDialog(const std::string& name, CGUIIngameDialogManager* manager, CGUIGameWidget* gameWidget,
                          bool wide);

 protected:
  CGUIIngameDialogManager* m_manager;  // not owned
  CGUIGameWidget* m_gameWidget;        // not owned
};

class CGUIQuestDescriptionDialog : public CGUIIngameStandInDialog {
 public:
  CGUIQuestDescriptionDialog(CGUIIngameDialogManager* manager, CGUIGameWidget* gameWidget, bool wide = false);
};

class CGUIQuestListDialog : public CGUIIngameStandInDialog {
 public:
  CGUIQuestListDialog(CGUIIngameDialogManager* manager, CGUIQuestDescriptionDialog* description,
                      CGUIGameWidget* gameWidget, bool wide = false);
  void DropSelectedEntry() { m_selectedEntry = -1; }
  int32_t GetSelectedEntry() const { return m_selectedEntry; }
  void SelectEntry(int32_t entry) { m_selectedEntry = entry; }
  CGUIQuestDescriptionDialog* GetDescription() const { return m_description; }

 private:
  CGUIQuestDescriptionDialog* m_description;  // not owned
  int32_t m_selectedEntry = -1;
};

class CGUIWorldMapDialog : public CGUIIngameStandInDialog {
 public:
  CGUIWorldMapDialog(CGUIIngameDialogManager* manager, CGUIGameWidget* gameWidget, bool wide = false);
};
