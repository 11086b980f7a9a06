/*
 * Publishes the script classes to a Lua state, so that scripts can build state machines and fill
 * them with conditions and actions. Register sets up the debug traceback, fetches the state's
 * CLuaBindings, lets each group add its classes, then publishes them and sets the global
 * ScriptMain. The lambdas given to the bindings run later, when a script calls a constructor or
 * method. Constructors make their object in a unique_ptr, and an object passed as CLuaAdopt moves
 * on into the one that takes it. The member m_main stands behind ScriptMain and behind the
 * constructors that declare variables.
 */
#include "script/ScriptLuaPackage.h"

#include <lua.hpp>

#include <stdexcept>

#include "base/FsFileSystem.h"
#include "script/LuaBind.h"
#include "script/ScriptMain.h"
#include "script/actions/ScriptActionAiClan.h"
#include "script/actions/ScriptActionCutScene.h"
#include "script/actions/ScriptActionDialog.h"
#include "script/actions/ScriptActionEffect.h"
#include "script/actions/ScriptActionQuestTimer.h"
#include "script/conditions/ScriptConditionDialog.h"
#include "script/conditions/ScriptConditionScreen.h"
#include "script/actions/ScriptActionFigureState.h"
#include "script/actions/ScriptActionHealthManaModify.h"
#include "script/actions/ScriptActionOrders.h"
#include "script/actions/ScriptActionPlacement.h"
#include "script/actions/ScriptActionPlan.h"
#include "script/actions/ScriptActionReward.h"
#include "script/actions/ScriptActionSpawn.h"
#include "script/actions/ScriptActionTeamFlow.h"
#include "script/actions/ScriptActionTutorial.h"
#include "script/actions/ScriptActionWorld.h"
#include "script/actions/ScriptActionValueModify.h"
#include "script/conditions/ScriptConditionEntityState.h"
#include "script/conditions/ScriptConditionLogic.h"
#include "script/conditions/ScriptConditionPlayerState.h"
#include "script/conditions/ScriptConditionRange.h"
#include "script/conditions/ScriptConditionTestLuaFunction.h"
#include "script/conditions/ScriptConditionTutorial.h"
#include "script/conditions/ScriptConditionValue.h"

namespace {
// Of the debug library scripts keep the traceback, which also becomes the
// global "_TRACEBACK" (the host's own handler stays the one of its runs).
int OpenDebugTraceback(lua_State* L) {
  // Run through lua_call, as Lua 5.1 asks of its library openers, and not as a plain C++ call. An
  // error in here, such as running out of memory, jumps out to the lua_cpcall in Register.
  lua_pushcfunction(L, &luaopen_debug);
  lua_pushstring(L, LUA_DBLIBNAME);
  lua_call(L, 1, 1);
  // The stack, top last, is now debug, traceback, and then debug, traceback, new table. Setting
  // the global debug pops the new table and replaces the full one under that name; setting
  // _TRACEBACK pops the function. The two must stay in this order, as lua_setglobal takes whatever
  // is on top. The full table left over is dropped on return.
  lua_getfield(L, -1, "traceback");
  lua_newtable(L);
  lua_pushvalue(L, -2);
  lua_setfield(L, -2, "traceback");
  lua_setglobal(L, LUA_DBLIBNAME);
  lua_setglobal(L, "_TRACEBACK");
  return 0;
}

template <class T>
std::unique_ptr<T> Adopted(CLuaAdopt<T> a) {
  // The returned unique_ptr is now the object's owner. That holds only if the Lua side no longer
  // deletes the object and if each argument passes through here once: a second call would make two
  // owners and delete it twice.
  return std::unique_ptr<T>(a.object);
}

// Appended to the class name in the refusals of CScriptCondition, CScriptDelayedCondition and
// CScriptAction. The name is wrapped in std::string there because + cannot join two C strings.
const char* const kBareBase =
    ": scripts build its derived classes; a bare one would be saved as the class of its type id";
}  // namespace

// The state must have its CLuaBindings before this call. The package must stay alive, and at the
// same address, while scripts can run: ScriptMain and several constructor lambdas keep a pointer
// to m_main.
void CScriptLuaPackage::Register(lua_State* L) {
  // Outside a protected call a Lua error would reach the panic function and end the program. On
  // failure lua_cpcall leaves one message on the stack, which is popped so that the stack is as
  // before when the exception leaves.
  if (lua_cpcall(L, &OpenDebugTraceback, nullptr) != 0) {
    lua_pop(L, 1);
    throw std::runtime_error("CScriptLuaPackage::Register: could not open the debug library");
  }
  CLuaBindings* bindings = CLuaBindings::FromState(L);
  if (!bindings) throw std::logic_error("CScriptLuaPackage::Register: a state without bindings");
  CLuaBindings& b = *bindings;
  RegisterRuntime(b);
  RegisterConditions1(b);
  RegisterConditions2(b);
  // Group 3 registers CScriptAction, which the classes of the other two groups name as their base,
  // so it goes first. CScriptCondition stands at the head of the conditions in the same way. Keep
  // a base in front of its derived classes when moving one between groups.
  RegisterActions3(b);
  RegisterActions2(b);
  RegisterActions1(b);
  // Comes after the last group so that it covers the classes of all of them; a class added to b
  // later would miss this call.
  b.Publish(L);
  b.SetGlobalObject(L, "ScriptMain", &m_main);
}

// None of the four classes here can be built from Lua; each object comes out of a call on the one
// before. A script starts at ScriptMain:CreateStateMachine, calls AddState on the machine,
// AddTransition on a state, and AddCondition and AddAction on the transition.
void CScriptLuaPackage::RegisterRuntime(CLuaBindings& b) {
  b.Class<CScriptMain>("CScriptMain")
      .RefuseConstruction("CScriptMain: scripts use the global ScriptMain and cannot make another")
      .Constant("Plattform", CScriptMain::kPlattform)
      .Constant("Figure", CScriptMain::kFigure)
      .Constant("Building", CScriptMain::kBuilding)
      .Constant("Object", CScriptMain::kObject)
      .Method<std::string, int32_t>("CreateStateMachine",
                                    [](CScriptMain& m, const std::string& name, int32_t log) {
                                      // The script's number is signed and the method wants it
                                      // unsigned: 0 stays 0, but -1 arrives as 4294967295. Log and
                                      // ModeTypeSet convert theirs in the same way.
                                      return m.CreateStateMachine(name, static_cast<uint32_t>(log));
                                    })
      .Method<std::string, uint8_t, int32_t, std::string>(
          "AddVariable", [](CScriptMain& m, const std::string& name, uint8_t type, int32_t value,
                            const std::string& text) { m.AddVariable(name, type, value, text); })
      .Method<std::string, int32_t>("AddIntVariable", [](CScriptMain& m, const std::string& name,
                                                         int32_t value) { m.AddIntVariable(name, value); })
      .Method<std::string, std::string>("AddStringVariable",
                                        [](CScriptMain& m, const std::string& name, const std::string& text) {
                                          m.AddStringVariable(name, text);
                                        })
      .Method<std::string>("AddVariableMask", [](CScriptMain& m, const std::string& mask) { m.AddVariableMask(mask); })
      .Method<>("ClearVariableMask", [](CScriptMain& m) { m.ClearVariableMask(); })
      .Method<std::string>("ShowMessage", [](CScriptMain& m, const std::string& text) { m.ShowMessage(text); })
      .Method<std::string>("AvatarIsFemale",
                           [](CScriptMain& m, const std::string& tag) { return m.AvatarIsFemale(tag); })
      .Method<std::string>("BuildDiagFilename",
                           [](CScriptMain&, const std::string& name) { return CFsFileSystem::MakeUserFilePath(name); })
      .Method<uint32_t, uint32_t>("GdRandom",
                                  [](CScriptMain& m, uint32_t min, uint32_t max) { return m.GdRandom(min, max); })
      .Method<std::string>("GetEntityX", [](CScriptMain& m, const std::string& tag) { return m.GetEntityX(tag); })
      .Method<std::string>("GetEntityY", [](CScriptMain& m, const std::string& tag) { return m.GetEntityY(tag); })
      .Method<std::string>("GetEntityDirection",
                           [](CScriptMain& m, const std::string& tag) { return m.GetEntityDirection(tag); })
      .Method<std::string>("GetEntityLevel",
                           [](CScriptMain& m, const std::string& tag) { return m.GetEntityLevel(tag); })
      .Method<>("IsSurianWithAvatar", [](CScriptMain& m) { return m.IsSurianWithAvatar(); });

  b.Class<CScriptStateMachine>("CScriptStateMachine")
      .RefuseConstruction("CScriptStateMachine: machines come from ScriptMain:CreateStateMachine")
      .Method<>("__tostring", [](CScriptStateMachine&) { return std::string("ok"); })
      .Method<std::string>("AddState",
                           [](CScriptStateMachine& m, const std::string& name) { return m.AddState(name); })
      .Method<int32_t>("Log", [](CScriptStateMachine& m, int32_t flag) { m.Log(static_cast<uint32_t>(flag)); });

  b.Class<CScriptState>("CScriptState")
      .RefuseConstruction("CScriptState: states come from CScriptStateMachine:AddState")
      .Method<std::string, CScriptState*>("AddTransition",
                                          [](CScriptState& s, const std::string& name, CScriptState* target) {
                                            // target is a plain pointer to an existing state and
                                            // not a CLuaAdopt. No ownership changes hands, so the
                                            // same state can be the target of several transitions.
                                            return s.AddTransition(name, target);
                                          })
      .Method<>("__tostring", [](CScriptState& s) { return s.GetName(); });

  // Adding hands the action or condition over to the transition for good, as a unique_ptr. Two
  // transitions that test the same thing therefore need an object each.
  b.Class<CScriptTransition>("CScriptTransition")
      .RefuseConstruction("CScriptTransition: transitions come from CScriptState:AddTransition")
      .Method<CLuaAdopt<CScriptAction>>(
          "AddAction", [](CScriptTransition& t, CLuaAdopt<CScriptAction> a) { t.AddAction(Adopted(a)); })
      .Method<CLuaAdopt<CScriptCondition>>(
          "AddCondition", [](CScriptTransition& t, CLuaAdopt<CScriptCondition> c) { t.AddCondition(Adopted(c)); })
      .Method<>("__tostring", [](CScriptTransition& t) { return t.GetName(); });
}

void CScriptLuaPackage::RegisterConditions1(CLuaBindings& b) {
  b.Class<CScriptCondition>("CScriptCondition")
      .RefuseConstruction(std::string("CScriptCondition") + kBareBase)
      .Method<>("__tostring", [](CScriptCondition&) { return std::string("ok"); })
      .Method<int32_t>("ModeTypeSet",
                       [](CScriptCondition& c, int32_t mode) { c.ModeTypeSet(static_cast<uint32_t>(mode)); });
  b.Class<CScriptConditionNOT>("CScriptConditionNOT")
      .Base<CScriptCondition>()
      .Constructor<CLuaAdopt<CScriptCondition>>(
          [](CLuaAdopt<CScriptCondition> c) { return std::make_unique<CScriptConditionNOT>(Adopted(c)); });
  // AND and OR take exactly two conditions, so three are combined by nesting. For AND(a, OR(b, c))
  // the OR is made first and takes b and c; then the AND takes a and the OR.
  b.Class<CScriptConditionAND>("CScriptConditionAND")
      .Base<CScriptCondition>()
      .Constructor<CLuaAdopt<CScriptCondition>, CLuaAdopt<CScriptCondition>>(
          [](CLuaAdopt<CScriptCondition> first, CLuaAdopt<CScriptCondition> second) {
            // first and second have to be different objects, since each gets a unique_ptr of its
            // own.
            return std::make_unique<CScriptConditionAND>(Adopted(first), Adopted(second));
          });
  b.Class<CScriptConditionOR>("CScriptConditionOR")
      .Base<CScriptCondition>()
      .Constructor<CLuaAdopt<CScriptCondition>, CLuaAdopt<CScriptCondition>>(
          [](CLuaAdopt<CScriptCondition> first, CLuaAdopt<CScriptCondition> second) {
            return std::make_unique<CScriptConditionOR>(Adopted(first), Adopted(second));
          });
  b.Class<CScriptDelayedCondition>("CScriptDelayedCondition")
      .Base<CScriptCondition>()
      .RefuseConstruction(std::string("CScriptDelayedCondition") + kBareBase)
      .Method<uint32_t>("SetUpdateInterval",
                        [](CScriptDelayedCondition& c, uint32_t steps) { c.SetUpdateInterval(steps); });
  // The range conditions bind here, with the Lua base CScriptDelayedCondition.
  ScriptBindRangeConditions(b);

  // The lambdas below capture this pointer by value. They run long after this function has
  // returned, so capturing the local by reference would leave them with a dead variable.
  CScriptMain* main = &m_main;
  // Two forms, told apart by their argument count. Four arguments compare a variable with a fixed
  // number, as in (player, name, 10, More); five compare it with a second variable, given by its
  // own player and name. The operator is last in both.
  b.Class<CScriptConditionValue>("CScriptConditionValue")
      .Base<CScriptCondition>()
      .Constant("More", CScriptConditionValue::kMore)
      .Constant("Less", CScriptConditionValue::kLess)
      .Constant("Equal", CScriptConditionValue::kEqual)
      .Constructor<std::string, std::string, int32_t, uint8_t>(
          [main](const std::string& player, const std::string& name, int32_t value, uint8_t op) {
            auto c = std::make_unique<CScriptConditionValue>(player, name, value, op);
            // Has to be called here because the constructor is not given main. A new constructor
            // form without this line would hand the script a condition whose variables main was
            // not told of. The same goes for the actions that call DeclareVariables.
            c->DeclareVariables(*main);
            return c;
          })
      .Constructor<std::string, std::string, std::string, std::string, uint8_t>(
          [main](const std::string& player, const std::string& name, const std::string& variablePlayer,
                 const std::string& variable, uint8_t op) {
            auto c = std::make_unique<CScriptConditionValue>(player, name, variablePlayer, variable, op);
            c->DeclareVariables(*main);
            return c;
          });
  b.Class<CScriptConditionTimeElapsed>("CScriptConditionTimeElapsed")
      .Base<CScriptCondition>()
      .Constructor<std::string, uint32_t>([](const std::string& name, uint32_t steps) {
        return std::make_unique<CScriptConditionTimeElapsed>(name, steps, std::string());
      })
      .Constructor<std::string, uint32_t, std::string>(
          [](const std::string& name, uint32_t steps, const std::string& player) {
            return std::make_unique<CScriptConditionTimeElapsed>(name, steps, player);
          });
  // The entity and player state conditions and the dialog conditions of
  // this group bind here, in their order.
  ScriptBindDialogConditions(b);
  // Each family adds its classes to the same b and has its counterpart in ScriptFactory.cpp, here
  // CreateScriptConditionScreen. A class that scripts can build but no factory reads would end the
  // load of a save that holds it.
  ScriptBindScreenConditions(b);
  ScriptBindEntityStateConditions(b);
  ScriptBindPlayerStateConditions(b);
}

void CScriptLuaPackage::RegisterConditions2(CLuaBindings& b) {
  // The tutorial conditions of this group bind here, in their order.
  ScriptBindTutorialConditions(b);
  ScriptBindTestLuaFunction(b);
  b.Class<CScriptConditionUpdateInterval>("CScriptConditionUpdateInterval")
      .Base<CScriptCondition>()
      .Constructor<uint32_t>([](uint32_t steps) { return std::make_unique<CScriptConditionUpdateInterval>(steps); });
  b.Class<CScriptConditionIsDaytimeBetween>("CScriptConditionIsDaytimeBetween")
      .Base<CScriptCondition>()
      .Constructor<float, float>(
          [](float start, float end) { return std::make_unique<CScriptConditionIsDaytimeBetween>(start, end); });
}

void CScriptLuaPackage::RegisterActions3(CLuaBindings& b) {
  b.Class<CScriptAction>("CScriptAction")
      .RefuseConstruction(std::string("CScriptAction") + kBareBase)
      .Method<>("__tostring", [](CScriptAction&) { return std::string("ok"); });

  CScriptMain* main = &m_main;
  // A generic lambda, because the binding objects of the two classes it serves differ in type.
  // Both get the same six constants, so an operator added here reaches CScriptActionValueModify
  // and CScriptActionCounterModify alike.
  auto operators = [](auto&& cls) {
    cls.Constant("Add", kScriptOperatorAdd)
        .Constant("Subtract", kScriptOperatorSubtract)
        .Constant("Divide", kScriptOperatorDivide)
        .Constant("Multiply", kScriptOperatorMultiply)
        .Constant("Assign", kScriptOperatorAssign)
        .Constant("Switch", kScriptOperatorSwitch);
  };
  auto valueModify = b.Class<CScriptActionValueModify>("CScriptActionValueModify");
  valueModify.Base<CScriptAction>().Constructor<std::string, std::string, int32_t, uint8_t>(
      [main](const std::string& player, const std::string& name, int32_t value, uint8_t op) {
        auto a = std::make_unique<CScriptActionValueModify>(player, name, value, op);
        a->DeclareVariables(*main);
        return a;
      });
  operators(valueModify);
  // Takes its operand from a second variable, named by sourcePlayer and variable, where
  // CScriptActionValueModify takes a fixed int32_t.
  auto counterModify = b.Class<CScriptActionCounterModify>("CScriptActionCounterModify");
  counterModify.Base<CScriptAction>().Constructor<std::string, std::string, std::string, std::string, uint8_t>(
      [main](const std::string& player, const std::string& name, const std::string& sourcePlayer,
             const std::string& variable, uint8_t op) {
        auto a = std::make_unique<CScriptActionCounterModify>(player, name, sourcePlayer, variable, op);
        a->DeclareVariables(*main);
        return a;
      });
  operators(counterModify);
  // CScriptActionCommandGoto binds here.
  b.Class<CScriptActionTimeStampSet>("CScriptActionTimeStampSet")
      .Base<CScriptAction>()
      .Constructor<std::string>(
          [](const std::string& name) { return std::make_unique<CScriptActionTimeStampSet>(name, std::string()); })
      .Constructor<std::string, std::string>([](const std::string& name, const std::string& player) {
        return std::make_unique<CScriptActionTimeStampSet>(name, player);
      });
  b.Class<CScriptActionTimeStampReset>("CScriptActionTimeStampReset")
      .Base<CScriptAction>()
      .Constructor<std::string>(
          [](const std::string& name) { return std::make_unique<CScriptActionTimeStampReset>(name, std::string()); })
      .Constructor<std::string, std::string>([](const std::string& name, const std::string& player) {
        return std::make_unique<CScriptActionTimeStampReset>(name, player);
      });
  // CScriptActionSpawn binds here (its constants only).
  b.Class<CScriptActionHealthManaModify>("CScriptActionHealthModify")
      .Base<CScriptAction>()
      .Constant("Assign", CScriptActionHealthManaModify::kAssign)
      .Constant("Add", CScriptActionHealthManaModify::kAdd)
      .Constant("Subtract", CScriptActionHealthManaModify::kSubtract)
      .Constant("Health", CScriptActionHealthManaModify::kHealth)
      .Constant("Mana", CScriptActionHealthManaModify::kMana)
      .Constructor<std::string, uint8_t, uint32_t, uint8_t>(
          [](const std::string& tag, uint8_t op, uint32_t percent, uint8_t attribute) {
            // Scripts know this class as CScriptActionHealthModify, without the Mana of the C++
            // name; changing that string would break them. op and attribute are both uint8_t, so
            // the compiler would not notice if they changed places: (tag, Add, 25, Mana) must
            // arrive as op Add, percent 25, attribute Mana.
            return std::make_unique<CScriptActionHealthManaModify>(tag, op, percent, attribute);
          });
  b.Class<CScriptActionValueRandom>("CScriptActionValueRandom")
      .Base<CScriptAction>()
      .Constructor<std::string, std::string, uint32_t, uint32_t>(
          [main](const std::string& player, const std::string& name, uint32_t min, uint32_t max) {
            auto a = std::make_unique<CScriptActionValueRandom>(player, name, min, max);
            a->DeclareVariables(*main);
            return a;
          });
  // The camera, cut-scene, figure order, reward, quest and dialog actions of
  // this group bind here, in their order; CScriptActionStringVariableSet
  // stands among them.
  b.Class<CScriptActionStringVariableSet>("CScriptActionStringVariableSet")
      .Base<CScriptAction>()
      .Constructor<std::string, std::string, std::string>(
          [](const std::string& player, const std::string& name, const std::string& text) {
            return std::make_unique<CScriptActionStringVariableSet>(player, name, text);
          })
      .Constructor<std::string, std::string>([](const std::string& name, const std::string& text) {
        // With two arguments the first is the name and not the player: ("a", "b") means name a and
        // text b with an empty player, while ("p", "a", "b") puts the player in front. In the time
        // stamp classes the optional player comes last instead.
        return std::make_unique<CScriptActionStringVariableSet>(std::string(), name, text);
      });
}

namespace {
// The computer-clan actions: (player), (player, enemy), (player, value),
// (player, a, b) by type. Each Lua class needs a C++ type of its own.
template <uint32_t Type>
class CScriptActionAiClanOf : public CScriptActionAiClan {
 public:
  // Adds no data to CScriptActionAiClan and only fixes the type id at compile time. The factory
  // can therefore rebuild a clan action as a plain CScriptActionAiClan from the id it has read.
  CScriptActionAiClanOf(const std::string& player, const std::string& enemy, uint32_t a, uint32_t b)
      : CScriptActionAiClan(Type, player, enemy, a, b) {}
};

// Registers one Lua class with a single constructor, whose form depends on Type. The C++ object
// takes player, enemy, a and b in each case; what the script does not give is filled with an empty
// string or 0.
template <uint32_t Type>
void BindAiClanAction(CLuaBindings& b, const char* name) {
  using T = CScriptActionAiClanOf<Type>;
  auto cls = b.Class<T>(name);
  cls.template Base<CScriptAction>();
  if constexpr (Type == kScriptActionAiRemoveEnemy || Type == kScriptActionAiAddEnemy) {
    cls.template Constructor<std::string, std::string>([](const std::string& player, const std::string& enemy) {
      return std::make_unique<T>(player, enemy, 0, 0);
    });
  } else if constexpr (Type == kScriptActionAiSetClanParameterGeneric || Type == kScriptActionAiAddToTechtree) {
    cls.template Constructor<std::string, uint32_t, uint32_t>([](const std::string& player, uint32_t a, uint32_t v) {
      return std::make_unique<T>(player, std::string(), a, v);
    });
  } else if constexpr (Type == kScriptActionAiClearEnemyList || Type == kScriptActionAiDeActivateClan ||
                       Type == kScriptActionActivateClan ||
                       Type == kScriptActionAiFullTechtree) {
    cls.template Constructor<std::string>(
        [](const std::string& player) { return std::make_unique<T>(player, std::string(), 0, 0); });
  } else {
    // Takes each Type not named above, now the attack frequency, troop size, military,
    // construction and level parameters. The single value goes into b, so (player, 3) gives a = 0
    // and b = 3, while the two-number form turns (player, 2, 3) into a = 2 and b = 3. A new Type
    // lands here without a warning unless a condition above names it.
    cls.template Constructor<std::string, uint32_t>(
        [](const std::string& player, uint32_t value) { return std::make_unique<T>(player, std::string(), 0, value); });
  }
}
}  // namespace

void CScriptLuaPackage::RegisterActions2(CLuaBindings& b) {
  // The building plan, camera track, weather, hero, spawn, ability, portal,
  // tutorial and fog actions bind here too, in their order.
  BindAiClanAction<kScriptActionActivateClan>(b, "CScriptActionActivateClan");
  // The template argument and the string must name the same action. Nothing checks that they
  // agree, and a mismatch would give scripts an action of another type under this name.
  BindAiClanAction<kScriptActionAiDeActivateClan>(b, "CScriptActionAiDeActivateClan");
  BindAiClanAction<kScriptActionAiFullTechtree>(b, "CScriptActionAiFullTechtree");
  BindAiClanAction<kScriptActionAiAddToTechtree>(b, "CScriptActionAiAddToTechtree");
  BindAiClanAction<kScriptActionAiSetClanParameterGeneric>(b, "CScriptActionAiSetClanParameterGeneric");
}

void CScriptLuaPackage::RegisterActions1(CLuaBindings& b) {
  // The remaining action families bind here too.
  ScriptBindRewardActions(b);
  // These thirteen families stand in the same order as in CreateScriptActionFromStream, so the two
  // lists can be compared line by line. A family missing here cannot be built by scripts; one
  // missing there cannot be loaded.
  ScriptBindTeamFlowActions(b);
  ScriptBindWorldActions(b);
  ScriptBindPlanActions(b);
  ScriptBindFigureStateActions(b);
  ScriptBindPlacementActions(b);
  ScriptBindOrderActions(b);
  ScriptBindSpawnActions(b);
  ScriptBindDialogActions(b);
  ScriptBindQuestTimerActions(b);
  ScriptBindCutSceneActions(b);
  ScriptBindEffectActions(b);
  ScriptBindTutorialActions(b);
  BindAiClanAction<kScriptActionAiClearEnemyList>(b, "CScriptActionAiClearEnemyList");
  BindAiClanAction<kScriptActionAiRemoveEnemy>(b, "CScriptActionAiRemoveEnemy");
  BindAiClanAction<kScriptActionAiAddEnemy>(b, "CScriptActionAiAddEnemy");
  // From here to the end each class takes (player, value) through the last branch of
  // BindAiClanAction. The three above take the player alone or the player and an enemy.
  BindAiClanAction<kScriptActionAiSetClanParameterAttackFrequency>(b, "CScriptActionAiSetClanParameterAttackFrequency");
  BindAiClanAction<kScriptActionAiSetClanParameterTroupsize>(b, "CScriptActionAiSetClanParameterTroupsize");
  BindAiClanAction<kScriptActionAiSetClanParameterMilitaryOffensive>(b, "CScriptActionAiSetClanParameterMilitaryOffensive");
  BindAiClanAction<kScriptActionAiSetClanParameterConstructionOffensive>(b, "CScriptActionAiSetClanParameterConstructionOffensive");
  BindAiClanAction<kScriptActionAiSetClanParameterLevel>(b, "CScriptActionAiSetClanParameterLevel");
}
