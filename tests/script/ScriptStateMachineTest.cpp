// State machines as the runtime steps them: which transitions fire and when,
// which machines go, the ids, the log, and failures that stay in the step.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "base/FsFileSystem.h"
#include "script/actions/ScriptActionValueModify.h"
#include "script/conditions/ScriptConditionLogic.h"
#include "script/conditions/ScriptConditionValue.h"
#include "support/ScriptTestGame.h"

namespace {

// Adds 1 to a map variable when executed.
std::unique_ptr<CScriptAction> Count(const std::string& variable) {
  // The variable need not exist beforehand: one execution leaves it at 1. Tests can therefore tell
  // an action that ran once from one that never ran, for which Value gives -1.
  return std::make_unique<CScriptActionValueModify>("", variable, 1, kScriptOperatorAdd);
}

// Holds while the map variable equals the value.
std::unique_ptr<CScriptCondition> Equals(const std::string& variable, int32_t value) {
  return std::make_unique<CScriptConditionValue>("", variable, value, CScriptConditionValue::kEqual);
}

class CThrowingCondition : public CScriptCondition {
 public:
  CThrowingCondition() : CScriptCondition(8) {}
  // Throws before any result is set, so the runtime has to decide by itself what a failed
  // condition means.
  void Update() override { throw std::runtime_error("condition broke"); }
};

class CThrowingAction : public CScriptAction {
 public:
  CThrowingAction() : CScriptAction(0) {}
  void Execute() override { throw std::runtime_error("action broke"); }
};

// Makes or removes a machine while the machines step.
class CMachineMaker : public CScriptCondition {
 public:
  CMachineMaker(CScriptMain& main, std::string make, std::string remove)
      : CScriptCondition(8), m_main(main), m_make(std::move(make)), m_remove(std::move(remove)) {}
  void Update() override {
    if (!m_make.empty()) {
      // The new machine gets a transition back to its own state because a machine whose current
      // state has none is removed, and the test needs to find it after the step.
      CScriptState* only = m_main.CreateStateMachine(m_make, 0)->AddState("only");
      only->AddTransition("loop", only);
    }
    // The name may be that of the machine owning this very condition. The next statement still
    // writes to a member, so the removal must be put off until the walk over the machines is over.
    if (!m_remove.empty()) m_main.DeleteStateMachine(m_remove);
    // Staying unfulfilled keeps the surrounding transition from firing, which leaves making and
    // removing machines as the only effects.
    m_fulfilled = 0;
  }

 private:
  CScriptMain& m_main;
  std::string m_make;
  std::string m_remove;
};

class ScriptStateMachineTest : public ::testing::Test {
 protected:
  CScriptMain& Main() { return game.Script(); }
  // Gives -1 for a variable that does not exist, so a test can tell "never set" from 0.
  int32_t Value(const std::string& name) {
    const CRPGScriptVariable* v = Main().GetMapVariables().FindVariable(name);
    return v ? v->GetIntegerValue() : -1;
  }
  bool Has(const std::string& machine) { return Main().FindStateMachine(machine) != nullptr; }

  // GoogleTest builds a new fixture for each test, so machines, variables and id counters start
  // afresh every time.
  CScriptTestGame game;
};

TEST_F(ScriptStateMachineTest, AMachineRunsItsFirstStateAndGoesWhenItsStateHasNoTransitions) {
  CScriptStateMachine* m = Main().CreateStateMachine("m", 0);
  CScriptState* a = m->AddState("A");
  CScriptState* b = m->AddState("B");
  EXPECT_EQ(m->GetCurrentState(), a);
  // A transition without conditions is open from the start and fires in the first step.
  a->AddTransition("go", b)->AddAction(Count("fired"));
  game.Step();
  EXPECT_EQ(Value("fired"), 1);
  EXPECT_FALSE(Has("m"));  // B has no transitions: removed at the end of that step
}

// One finished machine is removed per step, taken from the end of the name order: beta in the
// first step, alpha in the second.
TEST_F(ScriptStateMachineTest, OfTwoFinishedMachinesTheLaterInNameOrderGoesFirst) {
  Main().CreateStateMachine("alpha", 0)->AddState("end");
  Main().CreateStateMachine("beta", 0)->AddState("end");
  game.Step();
  EXPECT_TRUE(Has("alpha"));
  EXPECT_FALSE(Has("beta"));
  game.Step();
  EXPECT_FALSE(Has("alpha"));
}

TEST_F(ScriptStateMachineTest, SelfTransitionsRunEveryStepAndAnOrdinaryOneFiresAfterThem) {
  Main().AddIntVariable("open", 0);
  CScriptStateMachine* m = Main().CreateStateMachine("m", 0);
  CScriptState* a = m->AddState("A");
  CScriptState* b = m->AddState("B");
  // B needs a transition of its own. Without one the machine would be removed after entering B,
  // and the pointer m used below would no longer be valid.
  b->AddTransition("stay", b);
  // Leading back to its own state makes this a self transition: it runs its actions in each step
  // and does not use up the step's one ordinary transition. Two steps give 2, and the step that
  // leaves A still makes it 3.
  a->AddTransition("self", a)->AddAction(Count("self"));
  CScriptTransition* t = a->AddTransition("leave", b);
  t->AddCondition(Equals("open", 1));
  t->AddAction(Count("left"));
  EXPECT_TRUE(a->GetTransition(0).IsSelf());
  game.Step();
  game.Step();
  EXPECT_EQ(Value("self"), 2);
  EXPECT_EQ(Value("left"), -1);
  Main().GetMapVariables().SetVariableFromText("open", "1");
  game.Step();
  EXPECT_EQ(Value("self"), 3);  // in that step too, before the ordinary one
  EXPECT_EQ(Value("left"), 1);
  EXPECT_EQ(m->GetCurrentState(), b);
}

TEST_F(ScriptStateMachineTest, OnlyTheFirstOfTwoOpenTransitionsFires) {
  CScriptStateMachine* m = Main().CreateStateMachine("m", 0);
  CScriptState* a = m->AddState("A");
  CScriptState* b = m->AddState("B");
  CScriptState* c = m->AddState("C");
  b->AddTransition("stay", b);
  c->AddTransition("stay", c);
  // Both transitions are open in the same step, so the order in which they were added decides: B
  // is entered and the actions of "second" never run.
  a->AddTransition("first", b)->AddAction(Count("first"));
  a->AddTransition("second", c)->AddAction(Count("second"));
  game.Step();
  EXPECT_EQ(m->GetCurrentState(), b);
  EXPECT_EQ(Value("first"), 1);
  EXPECT_EQ(Value("second"), -1);
}

TEST_F(ScriptStateMachineTest, ConditionsAfterOneThatFailsAreNotUpdated) {
  CScriptStateMachine* m = Main().CreateStateMachine("m", 0);
  CScriptState* a = m->AddState("A");
  CScriptTransition* t = a->AddTransition("never", a);
  t->AddCondition(Equals("missing", 1));
  auto interval = std::make_unique<CScriptConditionUpdateInterval>(3);
  // The pointer is taken before the move hands ownership to the transition. It stays usable as
  // long as the machine lives, which the self transition ensures.
  const CScriptConditionUpdateInterval* later = interval.get();
  t->AddCondition(std::move(interval));
  for (int i = 0; i < 4; ++i) game.Step();
  EXPECT_EQ(later->GetDelayCounter(), 3u);  // as the reset left it
}

TEST_F(ScriptStateMachineTest, ADelayedConditionAfterOneThatBecameTrueIsDueAtOnce) {
  Main().AddIntVariable("x", 0);
  CScriptStateMachine* m = Main().CreateStateMachine("m", 0);
  CScriptState* a = m->AddState("A");
  CScriptState* b = m->AddState("B");
  b->AddTransition("stay", b);
  CScriptTransition* t = a->AddTransition("go", b);
  t->AddCondition(Equals("x", 1));
  // An interval of 50 would normally hold the transition back far longer than this test runs.
  // Firing in the second step shows that the wait is skipped once the condition before it turns
  // true.
  t->AddCondition(std::make_unique<CScriptConditionUpdateInterval>(50));
  t->AddAction(Count("fired"));
  game.Step();  // x is 0: the interval is not updated
  Main().GetMapVariables().SetVariableFromText("x", "1");
  game.Step();  // x became 1, the interval is due at once and holds
  EXPECT_EQ(Value("fired"), 1);
}

TEST_F(ScriptStateMachineTest, LogSwitchesTheTransitionsAndWritesTheScriptLog) {
  CScriptStateMachine* m = Main().CreateStateMachine("watch", 0);
  CScriptState* a = m->AddState("A");
  CScriptState* b = m->AddState("B");
  CScriptTransition* ab = a->AddTransition("there", b);
  CScriptTransition* ba = b->AddTransition("back", a);
  m->Log(1);
  EXPECT_EQ(ab->GetLog(), 1u);
  EXPECT_EQ(ba->GetMachineName(), "watch");
  EXPECT_EQ(a->GetLog(), 0u);  // states keep theirs
  // Log(1) reaches the transitions that exist at the time and is also remembered by the machine: a
  // state added later starts with logging on and passes it to its own transitions.
  CScriptState* c = m->AddState("C");
  EXPECT_EQ(c->GetLog(), 1u);
  EXPECT_EQ(c->AddTransition("from c", a)->GetLog(), 1u);
  game.Step();
  game.Step();
  const std::string log = game.Folder().ReadFile("Documents/Mythbinder2/Diag/ScriptLog.txt");
  // Each line holds the step number, the machine and the transition. One transition fires per
  // step, so A goes to B in step 1 and back in step 2.
  EXPECT_EQ(log, "[1] watch there\n[2] watch back\n");
}

TEST_F(ScriptStateMachineTest, IdsCountPerGameAndAReplacedMachineGetsTheNextId) {
  CScriptStateMachine* first = Main().CreateStateMachine("m", 0);
  EXPECT_EQ(first->GetId(), 0u);
  EXPECT_EQ(first->AddState("A")->GetId(), 0u);
  CScriptStateMachine* second = Main().CreateStateMachine("M", 0);
  CScriptState* b = second->AddState("B");
  EXPECT_EQ(b->GetId(), 1u);
  EXPECT_EQ(b->AddTransition("t", b)->GetId(), 1u);
  // Ids are handed out in order of creation and not reused: the three machines get 0, 1 and 2, and
  // the one made as "M" keeps 1 after this call.
  CScriptStateMachine* replaced = Main().CreateStateMachine("m", 0);
  EXPECT_EQ(replaced->GetId(), 2u);
  EXPECT_EQ(Main().FindStateMachine("m"), replaced);
  // Names are found in any letter case; none is not machine 0.
  EXPECT_EQ(Main().GetStateMachineId("M"), 1u);
  EXPECT_EQ(Main().GetStateMachineId("none"), CScriptMain::kNoMachine);

  // The first game is still alive and has already used ids 0 to 2. Starting at 0 again shows that
  // the counters belong to the game and not to the process.
  CScriptTestGame other;
  CScriptStateMachine* elsewhere = other.Script().CreateStateMachine("m", 0);
  EXPECT_EQ(elsewhere->GetId(), 0u);
  EXPECT_EQ(elsewhere->AddState("A")->GetId(), 0u);
}

TEST_F(ScriptStateMachineTest, ATransitionLeadsOnlyToAStateOfItsMachine) {
  CScriptState* a = Main().CreateStateMachine("m", 0)->AddState("A");
  CScriptState* foreign = Main().CreateStateMachine("n", 0)->AddState("X");
  EXPECT_THROW(a->AddTransition("away", foreign), CLuaError);
  EXPECT_THROW(a->AddTransition("nowhere", nullptr), CLuaError);
  // Both refusals come before anything is stored, so the state is left without a half-made
  // transition.
  EXPECT_EQ(a->GetTransitionCount(), 0u);
}

TEST_F(ScriptStateMachineTest, FailingConditionsAndActionsStayInsideTheStep) {
  CScriptStateMachine* m = Main().CreateStateMachine("m", 0);
  CScriptState* a = m->AddState("A");
  CScriptState* b = m->AddState("B");
  b->AddTransition("stay", b);
  // Added before "go" so that its exception occurs first; the step must treat it as closed and
  // carry on to the next transition.
  a->AddTransition("broken", b)->AddCondition(std::make_unique<CThrowingCondition>());
  CScriptTransition* t = a->AddTransition("go", b);
  t->AddAction(std::make_unique<CThrowingAction>());
  t->AddAction(Count("after"));
  EXPECT_NO_THROW(game.Step());
  EXPECT_EQ(m->GetCurrentState(), b);  // the broken condition counted as not holding
  EXPECT_EQ(Value("after"), 1);        // the broken action was skipped
}

TEST_F(ScriptStateMachineTest, MachinesMadeOrRemovedWhileSteppingChangeAfterTheWalk) {
  CScriptStateMachine* m = Main().CreateStateMachine("m", 0);
  CScriptState* a = m->AddState("A");
  a->AddTransition("t", a)->AddCondition(std::make_unique<CMachineMaker>(Main(), "n", "m"));
  // The name z sorts after m, so this machine's turn comes after m has asked for its own removal.
  // Its count of 1 proves that the walk was not cut short.
  CScriptState* z = Main().CreateStateMachine("z", 0)->AddState("Z");
  z->AddTransition("t", z)->AddAction(Count("z"));
  game.Step();
  EXPECT_FALSE(Has("m"));
  EXPECT_TRUE(Has("n"));
  EXPECT_EQ(Value("z"), 1);  // the walk went on past the removed machine
}

TEST_F(ScriptStateMachineTest, SetMachineStateMovesWithoutRunningAnything) {
  CScriptStateMachine* m = Main().CreateStateMachine("m", 0);
  CScriptState* a = m->AddState("A");
  CScriptState* b = m->AddState("B");
  a->AddTransition("t", b)->AddAction(Count("ran"));
  // The state changes at once, without a step. B has no transitions, but as no step follows, the
  // machine is not removed and m stays valid.
  Main().SetMachineState("m", "B");
  EXPECT_EQ(m->GetCurrentState(), b);
  EXPECT_EQ(m->FindStateId("B"), 1);
  // State names are matched with their letter case, and -1 stands for a name that is not found.
  EXPECT_EQ(m->FindStateId("b"), -1);
  // An unknown state name is ignored: the machine stays where it was.
  Main().SetMachineState("m", "none");
  EXPECT_EQ(m->GetCurrentState(), b);
  EXPECT_EQ(Value("ran"), -1);
}

}  // namespace
