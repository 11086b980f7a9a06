/*
 * Defines the conversation actions as table rows and publishes them to Lua. A row gives a type its
 * fields, text and effect, and the effect takes one of two ways: setting, enabling or requesting a
 * dialog goes to a game command in CGdCommandsScript, while lines, choices and the end of a talk
 * go to CScriptMain. Records come in through CreateScriptActionDialog and Lua objects through the
 * constructors bound below; both address the fields by the index the row's letters define.
 */
#include "script/actions/ScriptActionDialog.h"

#include <string>

#include "gd/command/GdCommandsScript.h"
#include "script/ScriptMain.h"
#include "script/actions/ScriptActionRowedBind.h"

namespace {
using R = CScriptActionRecord;
using DialogRow = SScriptActionRow;

// The ids as records carry them. They are not a closed run: 50 is not among them, and
// CreateScriptActionDialog answers null for it.
enum : uint32_t {
  kSetDialog = 44,
  kSay = 45,
  kChoice = 46,
  kDialogRequestEnd = 47,
  kRequestDialogBegin = 48,
  kShowChoices = 49,
  kDialogEnable = 51,
};

// Lines without a colour of their own are white.
constexpr uint32_t kDialogWhite = 0xFFFFFFu;

// Numbers are stored unsigned, so a script's -1 would print as 4294967295 without this; it reads
// the field as signed and prints -1.
std::string Signed(const R& a, size_t i) { return std::to_string(a.I(i)); }
std::string PlayerTag(const R& a) { return "(Player = '" + a.S(0) + "', Tag = '" + a.S(1) + "')"; }

constexpr auto DialogV0 = ScriptActionVersion0Only;

// A letter's place is the field's index, for the text, the effect and the Lua constructors alike.
// The rows are all at version 0; a new field would need a higher version and a count function for
// older records in place of DialogV0.
const DialogRow kDialogRows[] = {
    {kSetDialog, "su", 0, DialogV0, [](const R& a) { return "(Tag = '" + a.S(0) + "', Type = " + Signed(a, 1) + ")"; },
     [](const R& a) { CGdCommandsScript::DoCmdScriptSetDialog(a.S(0), a.U(1)); }},
    // Tag, TextTag, Text, AnswerID, Color.
    {kSay, "sssuu", 0, DialogV0,
     [](const R& a) {
       // Shortening concerns the printed text alone: DialogSay below receives the whole of a.S(2).
       return "(Tag = '" + a.S(0) + "', TextTag = '" + a.S(1) + "', Text = '" + ScriptShortenedText(a.S(2)) +
              "', AnswerID = " + Signed(a, 3) + ", Color = " + Signed(a, 4) + ")";
     },
     [](const R& a) { ScriptActionOnMain([&](CScriptMain& m) { m.DialogSay(a.S(0), a.S(1), a.S(2), a.I(3), a.U(4)); }); }},
    // TextTag, Text, AnswerID, Color; the text has no comma before Color.
    {kChoice, "ssuu", 0, DialogV0,
     [](const R& a) {
       return "(TextTag = '" + a.S(0) + "', Text = '" + ScriptShortenedText(a.S(1)) + "', AnswerID = " +
              Signed(a, 2) + " Color = " + Signed(a, 3) + ")";
     },
     [](const R& a) { ScriptActionOnMain([&](CScriptMain& m) { m.DialogChoice(a.S(0), a.S(1), a.I(2), a.U(3)); }); }},
    {kDialogRequestEnd, "ss", 0, DialogV0, PlayerTag,
     [](const R& a) { ScriptActionOnMain([&](CScriptMain& m) { m.DialogRequestEnd(a.S(0), a.S(1)); }); }},
    {kRequestDialogBegin, "ss", 0, DialogV0, PlayerTag,
     [](const R& a) { CGdCommandsScript::DoCmdScriptRequestDialogBegin(a.S(0), a.S(1)); }},
    {kShowChoices, "", 0, DialogV0, [](const R&) { return std::string("()"); },
     [](const R&) { ScriptActionOnMain([](CScriptMain& m) { m.DialogShowChoices(); }); }},
    {kDialogEnable, "su", 0, DialogV0, [](const R& a) { return "(Tag = '" + a.S(0) + "', Enable = " + Signed(a, 1) + ")"; },
     [](const R& a) { CGdCommandsScript::DoCmdScriptDialogEnable(a.S(0), a.U(1)); }},
};

// The type must have a row, because the lookup's result is dereferenced. CreateScriptActionDialog
// does its own lookup so that it can answer null for a foreign type.
const DialogRow& DialogRowOf(uint32_t type) { return *FindScriptActionRow(kDialogRows, type); }
}  // namespace

std::string ScriptShortenedText(const std::string& text) {
  constexpr size_t kShown = 30;
  // Lengths count bytes. A text of 30 comes back whole, while one of 31 becomes 36 long: its first
  // 30 and the six of the ending.
  return text.size() <= kShown ? text : text.substr(0, kShown) + " (...)";
}

std::unique_ptr<CScriptAction> CreateScriptActionDialog(uint32_t type, CBaseStreamInput& in) {
  const DialogRow* row = FindScriptActionRow(kDialogRows, type);
  return row ? std::make_unique<CScriptActionRowed>(*row, in) : nullptr;
}

void ScriptBindDialogActions(CLuaBindings& b) {
  using S = std::string;
  using I = int32_t;
  using SetDialog = CScriptActionRowedOf<kSetDialog, DialogRowOf>;
  // The dialog types are published with the class.
  b.Class<SetDialog>("CScriptActionSetDialog")
      .Base<CScriptAction>()
      .Constant("None", 0)
      .Constant("Normal", 1)
      .Constant("Important", 2)
      .Constructor<S, I>([](const S& tag, I type) {
        auto a = std::make_unique<SetDialog>();
        a->Set(0, tag).Set(1, static_cast<uint32_t>(type));
        return a;
      });
  using Say = CScriptActionRowedOf<kSay, DialogRowOf>;
  // The speaker's Tag comes first and the TextTag second, the reverse of the cut-scene say. The
  // form without a colour stores white, so a saved record always holds a colour.
  b.Class<Say>("CScriptActionSay")
      .Base<CScriptAction>()
      .Constructor<S, S, S, I>([](const S& tag, const S& textTag, const S& text, I answer) {
        auto a = std::make_unique<Say>();
        a->Set(0, tag).Set(1, textTag).Set(2, text).Set(3, static_cast<uint32_t>(answer)).Set(4, kDialogWhite);
        return a;
      })
      .Constructor<S, S, S, I, I>([](const S& tag, const S& textTag, const S& text, I answer, I colour) {
        auto a = std::make_unique<Say>();
        a->Set(0, tag).Set(1, textTag).Set(2, text).Set(3, static_cast<uint32_t>(answer));
        a->Set(4, static_cast<uint32_t>(colour));
        return a;
      });
  using Choice = CScriptActionRowedOf<kChoice, DialogRowOf>;
  // A choice has no speaker tag, so its fields sit one place lower than those of a line: AnswerID
  // at 2 and Color at 3, where Say has them at 3 and 4.
  b.Class<Choice>("CScriptActionChoice")
      .Base<CScriptAction>()
      .Constructor<S, S, I>([](const S& textTag, const S& text, I answer) {
        auto a = std::make_unique<Choice>();
        a->Set(0, textTag).Set(1, text).Set(2, static_cast<uint32_t>(answer)).Set(3, kDialogWhite);
        return a;
      })
      .Constructor<S, S, I, I>([](const S& textTag, const S& text, I answer, I colour) {
        auto a = std::make_unique<Choice>();
        a->Set(0, textTag).Set(1, text).Set(2, static_cast<uint32_t>(answer)).Set(3, static_cast<uint32_t>(colour));
        return a;
      });
  // These types have a single form in Lua, so the general binder is enough: the first argument
  // goes to field 0, the second to field 1.
  BindScriptActionRow<kDialogRequestEnd, DialogRowOf, S, S>(b, "CScriptActionDialogRequestEnd", {0, 1});
  BindScriptActionRow<kRequestDialogBegin, DialogRowOf, S, S>(b, "CScriptActionRequestDialogBegin", {0, 1});
  BindScriptActionRow<kShowChoices, DialogRowOf>(b, "CScriptActionShowChoices", {});
  BindScriptActionRow<kDialogEnable, DialogRowOf, S, I>(b, "CScriptActionDialogEnable", {0, 1});
}
