// The campaign's in-game load and save dialogs over a running game: the
// avatar's savegames newest first, the details of the selected one, the save
// name's rules, the overwrite question, deleting, and loading once.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "GUIRunningGameTest.h"
#include "base/BaseConstants.h"
#include "base/DbgLogger.h"
#include "base/StringConversion.h"
#include "gui/GUIDialogIngameCampaign.h"
#include "gui/GUIEvents.h"
#include "gui/GUILocalization.h"
#include "log/LogSaveGame.h"
#include "rpg/RPGData.h"
#include "ui/UICanvas.h"
#include "ui/UIEdit.h"
#include "ui/UIMessageBoxDialog.h"
#include "ui/UIScrollView.h"

namespace fs = std::filesystem;

namespace {

// Runs the in-game save and load dialogs against a running game and real files on disk.
// StartCampaign starts the game and prepares the folder, WriteOld places savegames of a chosen
// age, and Open puts a modal dialog on the game widget. Press, Entry and Box then drive the
// dialog, whose results arrive in `results` through the delegate that Open sets. `party` stays
// null until StartCampaign has run, and WriteOld needs the folder which that call creates.
class GUIDialogIngameCampaignTest : public CGUIRunningGameTest {
 protected:
  void SetUp() override {
    CGUIRunningGameTest::SetUp();
    WriteGuiMenuTestLayouts(folder);
    folder.WriteFile("addon2/data/addon2.xml", "<Addon/>");
  }
  // A running game whose avatar is called A.
  void StartCampaign() {
    StartGame();
    // A failed ASSERT inside StartGame leaves only StartGame, so it has to be asked for here
    // before the widget's data is used.
    ASSERT_FALSE(HasFatalFailure());
    party = widget->GetLocalRPGData();
    ASSERT_NE(party, nullptr);
    // This name is the part before the tilde in the savegame files, so "A~first.sav" belongs to
    // this avatar and "B~other.sav" does not.
    party->GetAvatar().SetName(u"A");
    // The output stream in WriteOld creates no folders and would fail without a word if this one
    // did not exist.
    fs::create_directories(Folder());
  }
  // Ends in a slash, so a file name can be appended directly.
  std::string Folder() const { return GetSaveFolder() + GetCampaignSaveFolder(kProductAddon2) + "/"; }
  // The form the game widget's Save takes: relative to the save folder and with a backslash,
  // unlike the full path that Folder gives.
  std::string Relative(const std::string& file) const { return GetCampaignSaveFolder(kProductAddon2) + "\\" + file; }
  // A file in the campaign folder, written that many hours ago.
  void WriteOld(const std::string& file, int hoursAgo, const std::string& bytes = "junk") {
    // The temporary stream closes at the end of this statement. That must come before the time is
    // set, since a later write would stamp the file with the present again.
    std::ofstream(Folder() + file) << bytes;
    // Ages whole hours apart keep the order independent of the file system's time resolution and
    // of how fast the test writes.
    fs::last_write_time(Folder() + file, fs::file_time_type::clock::now() - std::chrono::hours(hoursAgo));
  }
  template <class T>
  T* Open() {
    // T has to be a dialog that can be built from the game widget alone. The delegate is in place
    // before the dialog joins the widget, so no result can be lost.
    auto* dialog = new T(widget);
    dialog->SetResultDelegate(CBaseDelegateImpl2<GUIDialogIngameCampaignTest, CUIDialog*, EMessageBoxResult>(
        this, &GUIDialogIngameCampaignTest::Take));
    dialog->SetModal(1);
    widget->AddChild(dialog);
    return dialog;
  }
  // Gives the texts in child order, which the tests take as the order of the list.
  static std::vector<std::u16string> Entries(const CGUIDialogIngameCampaignFiles& d) {
    std::vector<std::u16string> texts;
    for (CUIWidget* w : d.GetListView()->GetContent()->GetChildren()) texts.push_back(w->GetText());
    return texts;
  }
  // The first entry with exactly this text, or null. The pointer is good only until the list is
  // filled anew.
  static CUIWidget* Entry(const CGUIDialogIngameCampaignFiles& d, const std::u16string& text) {
    for (CUIWidget* w : d.GetListView()->GetContent()->GetChildren())
      if (w->GetText() == text) return w;
    return nullptr;
  }
  CUIWidget* Find(const std::string& name) const { return widget->FindChild(name); }
  CUIMessageBoxDialog* Box() {
    const auto& modal = ui.Desktop().GetModalLayers();
    // The campaign dialog is modal itself, so a modal layer in front does not yet mean a question.
    // The cast gives null for any layer that is not a message box, and null therefore reads as
    // "nothing was asked".
    return modal.empty() ? nullptr : dynamic_cast<CUIMessageBoxDialog*>(modal.front());
  }
  void Press(const std::string& name) {
    CUIWidget* w = Find(name);
    ASSERT_NE(w, nullptr);
    const CUIMouseEvent click(kUIEventLeftUp, {0, 0}, {0, 0}, 0, 0, 0);
    // The click goes straight to the widget instead of through the desktop's input, so the
    // position in the event does not matter and the question box need not be out of the way.
    w->OnClick(&click);
  }

  void Take(CUIDialog* /*dialog*/, EMessageBoxResult result) { results.push_back(result); }

  CRPGData* party = nullptr;
  // Collects over the whole test; an empty list means that no dialog has reported a result yet.
  std::vector<EMessageBoxResult> results;
};

}  // namespace

TEST_F(GUIDialogIngameCampaignTest, TheAvatarsSavegamesListNewestFirstWithoutOthers) {
  StartCampaign();
  WriteOld("A~first.sav", 3);
  WriteOld("A~second.sav", 2);
  WriteOld("B~other.sav", 1);
  // Both foreign files are newer than the avatar's own and would head the list if they got in.
  // "AB~near" also starts with an A, which catches a filter that compares the name without the
  // tilde.
  WriteOld("AB~near.sav", 1);
  for (const bool save : {false, true}) {
    SCOPED_TRACE(save);
    CGUIDialogIngameCampaignFiles* d = save ? static_cast<CGUIDialogIngameCampaignFiles*>(
                                                  Open<CGUIDialogIngameSaveCampaign>())
                                            : Open<CGUIDialogIngameLoadCampaign>();
    // The entries show the bare name, while the file names below keep the avatar's prefix and lose
    // only the extension: "A~second.sav" gives "second" and "A~second".
    EXPECT_EQ(Entries(*d), (std::vector<std::u16string>{u"second", u"first"}));
    EXPECT_EQ(d->GetFileNames(), (std::vector<std::string>{"A~second", "A~first"}));
    CUIWidget* entry = Entry(*d, u"second");
    EXPECT_EQ(entry->GetName(), CGUIDialogIngameCampaignFiles::kEntryButton);
    EXPECT_EQ(entry->GetRect(), (SUIRect{0, 0, 340, 20}));
    // Takes the load dialog away before the save dialog is opened in the second pass.
    widget->RemoveChild(d, 1);
  }
}

TEST_F(GUIDialogIngameCampaignTest, TheSaveNameRefusesItsCharactersAndLengthAndBlanksDisableSave) {
  StartCampaign();
  auto* d = Open<CGUIDialogIngameSaveCampaign>();
  CUIEdit* edit = d->GetNameEdit();
  CUIWidget* save = Find(CGUIDialogIngameSaveCampaign::kSaveButton);
  // The running map's name, without the characters a name may not hold.
  const std::u16string first = edit->GetText();
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(first.find_first_of(CGUIDialogIngameSaveCampaign::kExcludedChars), std::u16string::npos);
  EXPECT_TRUE(save->IsEnabled());
  edit->SetText(u"ab");
  // Turning the characters into a string ends the loop before the terminating null. Each one is
  // inserted singly, as if typed, and has to leave "ab" alone.
  for (const char16_t c : std::u16string(CGUIDialogIngameSaveCampaign::kExcludedChars)) edit->InsertChar(c);
  EXPECT_EQ(edit->GetText(), u"ab");
  // At 35 characters the edit is full: the 36th is refused and nothing already there is pushed
  // out.
  edit->SetText(std::u16string(35, u'x'));
  edit->InsertChar(u'y');
  EXPECT_EQ(edit->GetText(), std::u16string(35, u'x'));
  // One character that is not a blank is enough: " a " can be saved although it has blanks at both
  // ends, three blanks alone cannot.
  const std::pair<std::u16string, bool> names[] = {{u"", false}, {u"   ", false}, {u" a ", true}};
  for (const auto& [name, enabled] : names) {
    edit->SetText(name);
    EXPECT_EQ(save->IsEnabled(), enabled) << WideToUtf8(name);
  }
}

TEST_F(GUIDialogIngameCampaignTest, AMapNameWithExcludedCharactersStartsTheEditFiltered) {
  CLogTeamSetupList teams;
  teams.Add(LogTestTeamSetup());
  // The file system takes the semicolon and the comma in a map's name, but a save name may not
  // hold them.
  LogTestWriteMap(folder.Tmp() / "map/a;b,c.map", 5, &teams);
  Load("map/a;b,c.map", LogTestGameSetup(1, false), 0);
  ASSERT_FALSE(HasFatalFailure());
  auto* d = Open<CGUIDialogIngameSaveCampaign>();
  EXPECT_EQ(d->GetNameEdit()->GetText().find_first_of(CGUIDialogIngameSaveCampaign::kExcludedChars),
            std::u16string::npos);
  // The characters are dropped and not replaced, so "a;b,c" leaves "abc" in a row.
  EXPECT_NE(d->GetNameEdit()->GetText().find(u"abc"), std::u16string::npos);
}

TEST_F(GUIDialogIngameCampaignTest, SavingOverAnExistingNameAsksAndCancelWritesNothing) {
  StartCampaign();
  // An hour's age makes sure that writing the file again gives it a different time.
  WriteOld("A~Quicksave.sav", 1);
  const auto before = fs::last_write_time(Folder() + "A~Quicksave.sav");
  auto* d = Open<CGUIDialogIngameSaveCampaign>();
  d->GetNameEdit()->SetText(u"Quicksave");
  Press(CGUIDialogIngameSaveCampaign::kSaveButton);
  ASSERT_NE(Box(), nullptr);
  EXPECT_EQ(Box()->GetMessage(), GetLocalizedText("IGMenuSave_MBOverwriteText"));
  Box()->Close(kMessageBoxCancel);
  Frame();
  // Cancel in the question ends only the question. The save dialog has reported nothing and stays
  // open for the second press.
  EXPECT_TRUE(results.empty());
  EXPECT_EQ(fs::last_write_time(Folder() + "A~Quicksave.sav"), before);
  Press(CGUIDialogIngameSaveCampaign::kSaveButton);
  ASSERT_NE(Box(), nullptr);
  Box()->Close(kMessageBoxOk);
  Frame();
  // Exactly one result after two presses, so the cancelled attempt did not report late.
  EXPECT_EQ(results, std::vector<EMessageBoxResult>{kMessageBoxOk});
  EXPECT_NE(fs::last_write_time(Folder() + "A~Quicksave.sav"), before);
  // A new name saves without a question.
  d->GetNameEdit()->SetText(u"fresh");
  Press(CGUIDialogIngameSaveCampaign::kSaveButton);
  // The overwrite question has to be gone as well as no new one asked, since Box would find
  // either.
  EXPECT_EQ(Box(), nullptr);
  EXPECT_TRUE(fs::exists(Folder() + "A~fresh.sav"));
}

// The avatar's name comes from savegame data: one that cannot name a file
// lists nothing and saves nothing, not even the working set.
TEST_F(GUIDialogIngameCampaignTest, AnAvatarNameThatCannotNameAFileSavesNothing) {
  StartCampaign();
  // A snapshot of the saved files, compared after every name so that a stray file is blamed on the
  // name in the trace.
  const auto before = SavedFiles();
  // Two kinds of separator, the parent folder, a colon and a control character: each would leave
  // the folder or make a name that is no plain file name.
  for (const char16_t* name : {u"a/b", u"..", u"..\\..\\x", u"a:b", u"a\x01"}) {
    SCOPED_TRACE(WideToUtf8(name));
    // Set before the dialog opens, because the list is filled for the avatar's name at that time.
    party->GetAvatar().SetName(name);
    auto* d = Open<CGUIDialogIngameSaveCampaign>();
    EXPECT_TRUE(Entries(*d).empty());
    d->GetNameEdit()->SetText(u"x");
    Press(CGUIDialogIngameSaveCampaign::kSaveButton);
    ASSERT_NE(Box(), nullptr);
    EXPECT_EQ(Box()->GetMessage(), GetLocalizedText("MBMessageSaveFailed"));
    ui.Desktop().RemoveChild(Box(), 1);
    EXPECT_EQ(SavedFiles(), before);
    widget->RemoveChild(d, 1);
  }
}

TEST_F(GUIDialogIngameCampaignTest, TheSelectionShowsItsDetailsAndAnUnreadableOneShowsNone) {
  StartCampaign();
  // A real savegame, since the details are read from the file; the junk that WriteOld writes would
  // show none.
  ASSERT_EQ(widget->Save(Relative("A~good.sav")), 1u);
  WriteOld("A~bad.sav", 1, "not a savegame");
  auto* d = Open<CGUIDialogIngameLoadCampaign>();
  CUIWidget* mapLabel = Find("gui_dialog_ingame_load_campaign_selected_map_mapname_lbl");
  CUIWidget* dateLabel = Find("gui_dialog_ingame_load_campaign_date_time_lbl");
  // Warnings to the console's lines, as the built-in rules have it (tests
  // before may have loaded rules of their own).
  folder.WriteFile("logconfig.xml",
                   "<config><log><rules><rule module=\"*\" warnlevel=\"WARN\" output=\"CONSOLE\"/>"
                   "</rules></log></config>");
  CDbgLogger::Instance()->LoadRules();
  // Cleared only after the dialog has opened and the rules are loaded, so that the history holds
  // just what the selections below log.
  CDbgLogger::Instance()->ClearHistory();
  d->GetListView()->SelectEntry(Entry(*d, u"good"));
  EXPECT_NE(mapLabel->GetText().find(u"test"), std::u16string::npos);
  EXPECT_FALSE(dateLabel->GetText().empty());
  EXPECT_TRUE(Find(CGUIDialogIngameLoadCampaign::kLoadButton)->IsEnabled());
  // Searches the whole history at each call, so the same question can be put before and after the
  // unreadable file is selected.
  const auto logged = [] {
    for (size_t i = 0; i < CDbgLogger::Instance()->GetHistoryCount(); ++i) {
      if (CDbgLogger::Instance()->GetHistoryLine(i).find("The savegame cannot be read") != std::string::npos)
        return true;
    }
    return false;
  };
  // Without this check the warning expected below could have come from the readable savegame.
  EXPECT_FALSE(logged());
  d->GetListView()->SelectEntry(Entry(*d, u"bad"));
  EXPECT_EQ(mapLabel->GetText(), u"");
  EXPECT_EQ(dateLabel->GetText(), u"");
  EXPECT_TRUE(logged());
  // The unreadable file stays in the list; only its details are blank.
  EXPECT_EQ(Entries(*d).size(), 2u);
}

TEST_F(GUIDialogIngameCampaignTest, DeletingRefillsTheListAndNeedsASelectionAgain) {
  StartCampaign();
  WriteOld("A~one.sav", 2);
  WriteOld("A~two.sav", 1);
  auto* d = Open<CGUIDialogIngameLoadCampaign>();
  d->GetListView()->SelectEntry(Entry(*d, u"two"));
  Press(CGUIDialogIngameLoadCampaign::kDeleteButton);
  ASSERT_NE(Box(), nullptr);
  EXPECT_EQ(Box()->GetMessage(), GetLocalizedText("IGMenuLoad_MBDeleteText"));
  Box()->Close(kMessageBoxOk);
  Frame();
  EXPECT_FALSE(fs::exists(Folder() + "A~two.sav"));
  EXPECT_EQ(Entries(*d), std::vector<std::u16string>{u"one"});
  // The refilled list selects nothing by itself, so neither button has a savegame to act on until
  // the player picks one.
  EXPECT_FALSE(Find(CGUIDialogIngameLoadCampaign::kDeleteButton)->IsEnabled());
  EXPECT_FALSE(Find(CGUIDialogIngameLoadCampaign::kLoadButton)->IsEnabled());
}

TEST_F(GUIDialogIngameCampaignTest, LoadAsksOnceAndAVanishedSavegameRebuildsTheList) {
  StartCampaign();
  WriteOld("A~gone.sav", 2);
  ASSERT_EQ(widget->Save(Relative("A~kept.sav")), 1u);
  auto* d = Open<CGUIDialogIngameLoadCampaign>();
  // Gone since the listing: a double click lists anew and loads nothing.
  fs::remove(Folder() + "A~gone.sav");
  CUIWidget* gone = Entry(*d, u"gone");
  const CUIMouseEvent doubleClick(kUIEventDoubleLeft, {0, 0}, {0, 0}, 0, 0, 0);
  // The list is rebuilt inside this call, so `gone` must not be used after it.
  gone->OnDoubleClick(&doubleClick);
  EXPECT_EQ(Entries(*d), std::vector<std::u16string>{u"kept"});
  EXPECT_TRUE(results.empty());

  d->GetListView()->SelectEntry(Entry(*d, u"kept"));
  // Kept only to be compared with the game after loading; it is not to be dereferenced then.
  CLogTypeBase* before = widget->GetLogType();
  Press(CGUIDialogIngameLoadCampaign::kLoadButton);
  // The second press comes before a frame has run, while the load is still pending, and must not
  // report a second result.
  Press(CGUIDialogIngameLoadCampaign::kLoadButton);
  EXPECT_EQ(results, std::vector<EMessageBoxResult>{kMessageBoxOk});
  EXPECT_TRUE(d->IsLoading());
  // Loading takes place in these frames and replaces the game. The dialog goes with it, so `d` is
  // not touched any more.
  Frames(2);
  EXPECT_EQ(Find(CGUIDialogIngameLoadCampaign::kName), nullptr);
  EXPECT_NE(widget->GetLogType(), before);
}
