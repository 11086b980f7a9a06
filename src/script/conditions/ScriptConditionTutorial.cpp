/*
 * Implements the whole family of tutorial conditions with one class driven by a table. The type
 * number selects a row, the row's kinds string lays out m_fields, and constructors, setters and
 * WriteFields work on those fields by index. Update picks the runtime according to the row, and
 * Ask turns the type and fields into one call on it. For Lua, a small template gives each type a
 * class of its own and maps the script's argument order to the record's. A new type therefore
 * needs its enum value, a table row, a case in Ask and a Bind line, all agreeing on the field
 * indices.
 */
#include "script/conditions/ScriptConditionTutorial.h"

#include <stdexcept>

#include "base/BaseStream.h"
#include "base/GeoVector3.h"
#include "script/LuaBind.h"
#include "script/ScriptMain.h"

namespace {
// One condition type: its number, its field kinds with one letter per field, and the session rule
// that Update follows. A row that leaves out gameData is treated as an interface query.
struct STutorialConditionRow {
  uint32_t type;
  const char* kinds;
  // Answered from the game itself, alike on every peer: asked in networked
  // sessions too.
  bool gameData = false;
};

// Rows are found by type number, so their order does not matter. The kinds string fixes both the
// record format and the indices used in Ask, ToString and Bind: "scffff" makes field 0 a string,
// field 1 a u8 and fields 2 to 5 floats. Changing a letter changes how existing records are read.
const STutorialConditionRow kTutorialConditionRows[] = {
    {kScriptConditionTutorialFigureSelected, "s"},
    {kScriptConditionTutorialGroupContainsUnits, "cuu"},
    {kScriptConditionTutorialUnitAmountSelected, "u"},
    {kScriptConditionTutorialEquipmentDialogVisible, "c"},
    {kScriptConditionTutorialQuestbookDialogVisible, "c"},
    {kScriptConditionTutorialAvatarHasMinLevel, "sh", true},
    {kScriptConditionTutorialAvatarHasSkill, "su", true},
    {kScriptConditionTutorialAvatarHasItemEquipped, "su", true},
    {kScriptConditionTutorialAvatarIsCastingSpell, "su", true},
    {kScriptConditionTutorialFigureIsFollowing, "ss", true},
    {kScriptConditionTutorialRallyPointInRange, "scffff", true},
    {kScriptConditionTutorialIsTextOnScreen, "u"},
    {kScriptConditionTutorialIsTextFinished, "u"},
    {kScriptConditionTutorialIsLootDialogVisible, ""},
    {kScriptConditionTutorialIsCameraActive, "u"},
    {kScriptConditionTutorialInventoryPageSelected, "c"},
    // Figure, Player, Spell / Amount: the record's order, not the script's.
    {kScriptConditionTutorialSpellMemorized, "csc", true},
    {kScriptConditionTutorialGetSkillPointsLeft, "csu", true},
    {kScriptConditionTutorialGetBuildingTypeSelected, "h"},
    {kScriptConditionTutorialGetBuildHouseMouseToolActive, "h"},
    {kScriptConditionTutorialStateSet, "s"},
};

// Throws for a type without a row, since there is no layout to fall back on. Callers that hold a
// number from outside test it with IsTutorialType first, as the factory does.
const STutorialConditionRow& RowOf(uint32_t type) {
  for (const STutorialConditionRow& row : kTutorialConditionRows) {
    if (row.type == type) return row;
  }
  throw std::logic_error("CScriptConditionTutorial: no tutorial condition of type " + std::to_string(type));
}

const char* KindsOf(uint32_t type) { return RowOf(type).kinds; }

std::string TutorialDigits(uint32_t value) { return std::to_string(value); }
}  // namespace

// Null means either that no runtime exists or that the session is networked; Update turns both
// into an unfulfilled result.
CScriptMain* ScriptTutorialMain() {
  CScriptMain* main = ScriptGetMain();
  return main && !main->IsNetworked() ? main : nullptr;
}

bool CScriptConditionTutorial::IsTutorialType(uint32_t type) {
  for (const STutorialConditionRow& row : kTutorialConditionRows) {
    if (row.type == type) return true;
  }
  return false;
}

CScriptConditionTutorial::CScriptConditionTutorial(uint32_t type)
    : CScriptConditionFields<CScriptCondition>(type), m_fields(KindsOf(type)) {}

// The base part of the record is read first, then m_fields is laid out from the type, and then the
// body fills it. An unknown type throws from KindsOf, when the base part has already been
// consumed.
CScriptConditionTutorial::CScriptConditionTutorial(uint32_t type, CBaseStreamInput& in)
    : CScriptConditionFields<CScriptCondition>(type, in), m_fields(KindsOf(type)) {
  // The version is not evaluated, but its byte stands between the base record and the fields and
  // has to be skipped.
  StreamRead<uint8_t>(in);
  m_fields.Read(in, m_fields.GetCount());
}

// Writes the full field count without a version byte, the counterpart of the Read call in the
// constructor above.
void CScriptConditionTutorial::WriteFields(CBaseStreamOutput& out) const { m_fields.Write(out, m_fields.GetCount()); }

// The setters return the condition itself, so that calls can be chained. The index is the
// record's, which for some types differs from the position of the script argument.
CScriptConditionTutorial& CScriptConditionTutorial::Set(size_t i, const std::string& text) {
  m_fields.Set(i, text);
  return *this;
}

CScriptConditionTutorial& CScriptConditionTutorial::Set(size_t i, uint32_t value) {
  m_fields.Set(i, value);
  return *this;
}

CScriptConditionTutorial& CScriptConditionTutorial::SetFloat(size_t i, float value) {
  m_fields.SetFloat(i, value);
  return *this;
}

void CScriptConditionTutorial::ToString(CBaseStreamTextOutput& out) const {
  CScriptCondition::ToString(out);
  // Types without a case, such as the loot dialog or camera queries, print just the base text.
  switch (GetType()) {
    case kScriptConditionTutorialFigureSelected:
      out.Write("(Tag = '" + S(0) + "')");
      break;
    case kScriptConditionTutorialGroupContainsUnits:
      out.Write("(Group = '" + ScriptConditionByte(static_cast<uint8_t>(U(0))) + ", Unit = " + TutorialDigits(U(1)) +
                ", Amount = " + TutorialDigits(U(2)) + "')");
      break;
    case kScriptConditionTutorialUnitAmountSelected:
      out.Write("(Amount = '" + TutorialDigits(U(0)) + "')");
      break;
    case kScriptConditionTutorialEquipmentDialogVisible:
    case kScriptConditionTutorialQuestbookDialogVisible:
      out.Write("(Dialog = '" + ScriptConditionByte(static_cast<uint8_t>(U(0))) + "')");
      break;
    case kScriptConditionTutorialAvatarHasMinLevel:
      out.Write("(Player = '" + S(0) + ", Level = " + TutorialDigits(U(1)) + "')");
      break;
    case kScriptConditionTutorialAvatarHasSkill:
      out.Write("(Player = '" + S(0) + ", Skill = " + TutorialDigits(U(1)) + "')");
      break;
    case kScriptConditionTutorialAvatarHasItemEquipped:
      out.Write("(Player = '" + S(0) + ", Item = " + TutorialDigits(U(1)) + "')");
      break;
    case kScriptConditionTutorialAvatarIsCastingSpell:
      out.Write("(Player = '" + S(0) + ", Spell = " + TutorialDigits(U(1)) + "')");
      break;
    case kScriptConditionTutorialFigureIsFollowing:
      out.Write("(Follower = '" + S(0) + ", Target = " + S(1) + "')");
      break;
    case kScriptConditionTutorialRallyPointInRange:
      // Fields 2 to 4, the position, are not printed; the range is field 5.
      out.Write("(Player = '" + S(0) + ", BuildingType = " + ScriptConditionByte(static_cast<uint8_t>(U(1))) +
                ", Range = " + ScriptConditionFloat(F(5)) + "')");
      break;
    case kScriptConditionTutorialIsTextOnScreen:
    case kScriptConditionTutorialIsTextFinished:
      out.Write("(Id = '" + TutorialDigits(U(0)) + "')");
      break;
    default:
      break;
  }
}

// Indices follow the kinds string of the type's row, and the accessor has to fit the letter: S for
// 's', F for 'f', U for the integer kinds. U returns 32 bits, so the casts bring 'c' and 'h'
// fields back to the width the runtime call takes.
int CScriptConditionTutorial::Ask(CScriptMain& m) const {
  switch (GetType()) {
    case kScriptConditionTutorialFigureSelected:
      return m.TutorialIsFigureSelected(S(0));
    case kScriptConditionTutorialGroupContainsUnits:
      return m.TutorialGroupContainsUnits(static_cast<uint8_t>(U(0)), U(1), U(2));
    case kScriptConditionTutorialUnitAmountSelected:
      return m.TutorialIsUnitAmountSelected(U(0));
    case kScriptConditionTutorialEquipmentDialogVisible:
      return m.TutorialIsEquipmentDialogVisible(static_cast<uint8_t>(U(0)));
    case kScriptConditionTutorialQuestbookDialogVisible:
      return m.TutorialIsQuestbookDialogVisible(static_cast<uint8_t>(U(0)));
    case kScriptConditionTutorialAvatarHasMinLevel:
      return m.TutorialAvatarHasMinLevel(S(0), static_cast<uint16_t>(U(1)));
    case kScriptConditionTutorialAvatarHasSkill:
      return m.TutorialAvatarHasSkill(S(0), U(1));
    case kScriptConditionTutorialAvatarHasItemEquipped:
      return m.TutorialAvatarHasItemEquipped(S(0), U(1));
    case kScriptConditionTutorialAvatarIsCastingSpell:
      return m.TutorialAvatarIsCastingSpell(S(0), U(1));
    case kScriptConditionTutorialFigureIsFollowing:
      return m.TutorialIsFigureFollowing(S(0), S(1));
    case kScriptConditionTutorialRallyPointInRange:
      // Fields 2, 3 and 4 form the centre point and field 5 is the range.
      return m.TutorialIsRallyPointInRange(S(0), static_cast<uint16_t>(U(1)), CGeoVector3(F(2), F(3), F(4)), F(5));
    case kScriptConditionTutorialIsTextOnScreen:
      return m.TutorialIsTextOnScreen(U(0));
    case kScriptConditionTutorialIsTextFinished:
      return m.TutorialIsTextFinished(U(0));
    case kScriptConditionTutorialIsLootDialogVisible:
      return m.TutorialIsLootDialogVisible();
    case kScriptConditionTutorialIsCameraActive:
      return m.TutorialIsCameraActive(U(0));
    case kScriptConditionTutorialInventoryPageSelected:
      return m.TutorialIsInventoryPageSelected(static_cast<uint8_t>(U(0)));
    case kScriptConditionTutorialSpellMemorized:
      // The record stores the u8 before the string, so the string is field 1 here although the
      // call takes it first. The skill point query below has the same layout.
      return m.TutorialIsSpellMemorized(S(1), static_cast<uint8_t>(U(0)), U(2));
    case kScriptConditionTutorialGetSkillPointsLeft:
      return m.TutorialHasSkillPointsLeft(S(1), static_cast<uint8_t>(U(0)), U(2));
    case kScriptConditionTutorialGetBuildingTypeSelected:
      return m.TutorialIsBuildingTypeSelected(static_cast<uint16_t>(U(0)));
    case kScriptConditionTutorialGetBuildHouseMouseToolActive:
      return m.TutorialIsBuildHouseMouseToolActive(static_cast<uint16_t>(U(0)));
    case kScriptConditionTutorialStateSet:
      return m.TutorialIsStateSet(S(0));
    // Each row of the table has its own case above, so this is reached only by a type that was
    // given a row but no case.
    default:
      return 0;
  }
}

void CScriptConditionTutorial::Update() {
  // The queries up to the texts keep the result before; the others leave
  // Previous alone, so that they report BecameFulfilled whenever they hold.
  if (GetType() <= kScriptConditionTutorialIsTextFinished) m_previous = m_fulfilled;
  // RowOf cannot throw here, because the constructor has already looked up the same type.
  CScriptMain* main = RowOf(GetType()).gameData ? ScriptGetMain() : ScriptTutorialMain();
  // A non-zero answer of whatever size is stored as 1, and a missing runtime counts as 0.
  m_fulfilled = main && Ask(*main) != 0 ? 1 : 0;
}

std::unique_ptr<CScriptCondition> CreateScriptConditionTutorial(uint32_t id, CBaseStreamInput& in) {
  // The constructor would throw for a foreign type. Testing first gives the caller null instead,
  // with the stream untouched.
  if (!CScriptConditionTutorial::IsTutorialType(id)) return nullptr;
  return std::make_unique<CScriptConditionTutorial>(id, in);
}

namespace {
// Gives each type number a distinct C++ class, which the binding needs to register it under its
// own Lua name. It adds no state; conditions loaded from a record are plain
// CScriptConditionTutorial objects that behave the same.
template <uint32_t Type>
class CScriptConditionTutorialOf : public CScriptConditionTutorial {
 public:
  CScriptConditionTutorialOf() : CScriptConditionTutorial(Type) {}
};

// These overloads let the fold expression in Bind choose the setter by argument type. The float
// one goes to SetFloat, so the value is not converted to an integer on the way.
inline void SetArg(CScriptConditionTutorial& c, size_t i, const std::string& v) { c.Set(i, v); }
inline void SetArg(CScriptConditionTutorial& c, size_t i, uint32_t v) { c.Set(i, v); }
inline void SetArg(CScriptConditionTutorial& c, size_t i, float v) { c.SetFloat(i, v); }

// Constructor arguments go into the fields named by `order`, in argument order.
template <uint32_t Type, class... Args>
auto Bind(CLuaBindings& b, const char* name, std::initializer_list<size_t> order) {
  using T = CScriptConditionTutorialOf<Type>;
  // The indices are copied into a vector because the array behind an initializer_list ends with
  // the Bind call, while the constructor lambda captured below is used later, when a script
  // creates a condition.
  const std::vector<size_t> fields(order);
  auto cls = b.Class<T>(name);
  cls.template Base<CScriptCondition>();
  cls.template Constructor<Args...>([fields](const Args&... args) {
    auto c = std::make_unique<T>();
    // The comma fold runs from left to right, so i walks through the indices in step with the
    // arguments. With {1, 0, 2} the first argument lands in field 1, the second in field 0 and the
    // third in field 2. If the list is shorter than the argument list, at() throws.
    size_t i = 0;
    (SetArg(*c, fields.at(i++), args), ...);
    return c;
  });
  // Handing back the class lets a caller attach more to it, as the camera condition does with its
  // constants.
  return cls;
}
}  // namespace

// The template arguments give the script's parameter types in script order, and the list in braces
// gives the field for each. Both must have the same length, and a string parameter must point at
// an 's' field. Fields of kind 'c' and 'h' are also passed as 32-bit numbers and cut by Set.
void ScriptBindTutorialConditions(CLuaBindings& b) {
  using S = std::string;
  using U = uint32_t;
  Bind<kScriptConditionTutorialFigureSelected, S>(b, "CScriptConditionTutorialFigureSelected", {0});
  Bind<kScriptConditionTutorialGroupContainsUnits, U, U, U>(b, "CScriptConditionTutorialGroupContainsUnits",
                                                            {0, 1, 2});
  Bind<kScriptConditionTutorialUnitAmountSelected, U>(b, "CScriptConditionTutorialUnitAmountSelected", {0});
  Bind<kScriptConditionTutorialEquipmentDialogVisible, U>(b, "CScriptConditionTutorialEquipmentDialogVisible", {0});
  Bind<kScriptConditionTutorialQuestbookDialogVisible, U>(b, "CScriptConditionTutorialQuestbookDialogVisible", {0});
  Bind<kScriptConditionTutorialAvatarHasSkill, S, U>(b, "CScriptConditionTutorialAvatarHasSkill", {0, 1});
  Bind<kScriptConditionTutorialAvatarHasMinLevel, S, U>(b, "CScriptConditionTutorialAvatarHasMinLevel", {0, 1});
  Bind<kScriptConditionTutorialAvatarHasItemEquipped, S, U>(b, "CScriptConditionTutorialAvatarHasItemEquipped",
                                                            {0, 1});
  Bind<kScriptConditionTutorialAvatarIsCastingSpell, S, U>(b, "CScriptConditionTutorialAvatarIsCastingSpell", {0, 1});
  Bind<kScriptConditionTutorialFigureIsFollowing, S, S>(b, "CScriptConditionTutorialFigureIsFollowing", {0, 1});
  Bind<kScriptConditionTutorialRallyPointInRange, S, U, float, float, float, float>(
      b, "CScriptConditionTutorialRallyPointInRange", {0, 1, 2, 3, 4, 5});
  Bind<kScriptConditionTutorialIsTextOnScreen, U>(b, "CScriptConditionTutorialIsTextOnScreen", {0});
  Bind<kScriptConditionTutorialIsTextFinished, U>(b, "CScriptConditionTutorialIsTextFinished", {0});
  Bind<kScriptConditionTutorialIsLootDialogVisible>(b, "CScriptConditionTutorialIsLootDialogVisible", {});
  // The constants are names for the number that the script passes as field 0, which Ask hands on
  // unchanged.
  Bind<kScriptConditionTutorialIsCameraActive, U>(b, "CScriptConditionTutorialIsCameraActive", {0})
      .Constant("Iso", 0)
      .Constant("Free", 1)
      .Constant("Debug", 2)
      .Constant("Still", 3)
      .Constant("ThirdPerson", 4)
      .Constant("Track", 5);
  Bind<kScriptConditionTutorialInventoryPageSelected, U>(b, "CScriptConditionTutorialInventoryPageSelected", {0});
  // The script passes the string first while the record keeps it second, hence the swapped first
  // two indices.
  Bind<kScriptConditionTutorialSpellMemorized, S, U, U>(b, "CScriptConditionTutorialSpellMemorized", {1, 0, 2});
  Bind<kScriptConditionTutorialGetSkillPointsLeft, S, U, U>(b, "CScriptConditionTutorialGetSkillPointsLeft",
                                                            {1, 0, 2});
  Bind<kScriptConditionTutorialGetBuildingTypeSelected, U>(b, "CScriptConditionTutorialGetBuildingTypeSelected", {0});
  Bind<kScriptConditionTutorialGetBuildHouseMouseToolActive, U>(
      b, "CScriptConditionTutorialGetBuildHouseMouseToolActive", {0});
  Bind<kScriptConditionTutorialStateSet, S>(b, "CScriptConditionTutorialStateSet", {0});
}
