// Our binding layer: overloads by count and exact type, Lua bases reached
// through casts, checked handles, ownership and adoption, C++ failures as
// Lua errors, and the integer rules.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "script/LuaBind.h"
#include "script/LuaHost.h"
#include "support/ScriptTestLua.h"

namespace {

// Counts the live test objects.
struct SLife {
  // Every CThing holds a reference to its counter, so the SLife must outlive all of them,
  // including those that Lua or a holder still owns.
  int alive = 0;
};

class CThing : public CLuaBound {
 public:
  // In the body, `life` names the parameter, which is the same object the member now refers to.
  CThing(SLife& life, int value) : life(life), value(value) { ++life.alive; }
  // The override shows that CLuaBound's destructor is virtual, so deleting through a base pointer
  // still lowers the count.
  ~CThing() override { --life.alive; }
  SLife& life;
  int value;
};

// A C++ base before the Lua base, so that the cast to the Lua base moves the
// pointer.
class CPadding {
 public:
  // The virtual destructor matters for the layout. If CPadding had no virtual function, common
  // ABIs would put the polymorphic CThing at offset zero, and the cast to it would leave the
  // pointer unchanged.
  virtual ~CPadding() = default;
  double pad[3] = {1.0, 2.0, 3.0};
};

// CPadding has to stay first in the base list, or a binding that forgot the cast would still find
// CThing at the object's own address.
class CSpecialThing : public CPadding, public CThing {
 public:
  // The factor of ten makes the constructor visible in results: SpecialThing(4) holds 40 where
  // Thing(4) holds 4.
  CSpecialThing(SLife& life, int value) : CThing(life, value * 10) {}
};

// Keeps the things given to it.
class CHolder : public CLuaBound {
 public:
  // Owns its elements, so clearing the vector destroys them even while a script still refers to
  // them; the tests do this on purpose.
  std::vector<std::unique_ptr<CThing>> things;
};

// The package holds the C++ side of the test: the classes, the scripts' `holder` global and the
// counter. `holder` is a plain member that Lua didn't make, so the package must outlive any state
// it was registered with.
class CTestPackage : public CLuaPackage {
 public:
  explicit CTestPackage(SLife& life) : m_life(life) {}
  void Register(lua_State* state) override {
    CLuaBindings& b = *CLuaBindings::FromState(state);
    // The constructor lambdas copy this pointer, so they depend on the counter and not on the
    // package's reference member.
    SLife* life = &m_life;
    // Both constructors take one argument, so its type alone decides: Thing(5) stores 5, while
    // Thing('five') stores the text's length, 4. The two Text overloads differ in count as well as
    // in type. Fail throws a C++ exception from inside a call made by Lua.
    b.Class<CThing>("Thing")
        .Constant("Answer", 42)
        .Constructor<int32_t>([life](int32_t v) { return std::make_unique<CThing>(*life, v); })
        .Constructor<std::string>(
            [life](const std::string& s) { return std::make_unique<CThing>(*life, static_cast<int>(s.size())); })
        .Method<>("Get", [](CThing& t) { return t.value; })
        .Method<>("__tostring", [](CThing& t) { return "thing " + std::to_string(t.value); })
        .Method<uint8_t>("Byte", [](CThing&, uint8_t v) { return static_cast<uint32_t>(v); })
        .Method<int32_t>("Int", [](CThing&, int32_t v) { return v; })
        .Method<float>("Float", [](CThing&, float v) { return v; })
        .Method<std::string>("Text", [](CThing&, const std::string& s) { return s + "!"; })
        .Method<int32_t, int32_t>("Text", [](CThing&, int32_t a, int32_t b) { return std::to_string(a + b); })
        .Method<>("Fail", [](CThing&) -> int32_t { throw std::runtime_error("thing failed"); });
    // Get isn't bound again here; a SpecialThing reaches it through Base, which also lets one be
    // passed where a CThing* is wanted.
    b.Class<CSpecialThing>("SpecialThing").Base<CThing>().Constructor<int32_t>([life](int32_t v) {
      return std::make_unique<CSpecialThing>(*life, v);
    });
    // Adopt puts the raw pointer straight into a unique_ptr, so from then on the holder deletes
    // the object and Lua must not. First hands back a plain pointer and leaves ownership with the
    // holder; on an empty holder it returns null.
    b.Class<CHolder>("Holder")
        .RefuseConstruction("Holder: use the global holder")
        .Method<CLuaAdopt<CThing>>("Adopt",
                                   [](CHolder& h, CLuaAdopt<CThing> t) { h.things.emplace_back(t.object); })
        .Method<CLuaAdopt<CThing>, CLuaAdopt<CThing>>("AdoptTwo",
                                                      [](CHolder& h, CLuaAdopt<CThing> a, CLuaAdopt<CThing> c) {
                                                        // If both arguments were the same object, two
                                                        // unique_ptrs would delete it twice. The lambda
                                                        // doesn't check for that, so the binding has to
                                                        // refuse the call before it gets here.
                                                        h.things.emplace_back(a.object);
                                                        h.things.emplace_back(c.object);
                                                      })
        .Method<CThing*>("Peek", [](CHolder&, CThing* t) { return t->value; })
        .Method<>("First", [](CHolder& h) { return h.things.empty() ? nullptr : h.things.front().get(); })
        .Method<>("Release", [](CHolder& h) { h.things.clear(); });
    b.Publish(state);
    b.SetGlobalObject(state, "holder", &holder);
  }
  CHolder holder;

 private:
  SLife& m_life;
};

class LuaBindTest : public ::testing::Test {
 protected:
  LuaBindTest() : package(life) { host.RegisterPackage(package); }

  std::string Eval(const std::string& text) { return LuaResult(host, text); }
  std::string Failure(const std::string& text) { return LuaFailure(host, text); }

  // Members are destroyed in reverse order, and that order is needed: closing the host frees Lua's
  // things, then the package frees the adopted ones, and both lower the counter, which goes last.
  SLife life;
  CTestPackage package;
  CLuaHost host;
};

TEST(LuaToIntegerTest, TruncatesThroughSixtyFourBitsKeepingTheLowBits) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // 300.7 truncates to 300, and its low eight bits are 300 - 256 = 44.
  EXPECT_EQ(LuaToInteger<uint8_t>(300.7), 44);
  // Truncation is toward zero, so -1.5 becomes -1, whose low eight bits are all set.
  EXPECT_EQ(LuaToInteger<uint8_t>(-1.5), 255);
  EXPECT_EQ(LuaToInteger<uint16_t>(65536.9), 0);
  EXPECT_EQ(LuaToInteger<int32_t>(-2.9), -2);
  // 2^31 fits in 64 bits; its low 32 bits are 0x80000000, which read as signed is the smallest
  // int32_t.
  EXPECT_EQ(LuaToInteger<int32_t>(2147483648.0), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(LuaToInteger<uint32_t>(-1.0), 0xFFFFFFFFu);
  // 1e19 is above the largest signed 64-bit value but below 2^64, so a plain cast through int64_t
  // wouldn't be enough.
  EXPECT_EQ(LuaToInteger<uint32_t>(1e19), static_cast<uint32_t>(10000000000000000000ull));
  EXPECT_EQ(LuaToInteger<uint64_t>(-1e19), 18446744073709551616.0 - 1e19);
  EXPECT_EQ(LuaToInteger<uint32_t>(18446744073709551616.0), 0u);
  // Doubles of this size are 8192 apart, so adding 4096 is an exact tie and rounds back to 3 *
  // 2^64, whose low bits are all zero.
  EXPECT_EQ(LuaToInteger<uint32_t>(3.0 * 18446744073709551616.0 + 4096.0), 0u);  // beyond 53 bits of precision
  for (const double v : {nan, inf, -inf}) EXPECT_EQ(LuaToInteger<int32_t>(v), 0);
}

TEST_F(LuaBindTest, OverloadsArePickedByCountAndExactType) {
  EXPECT_EQ(Eval("result = Thing(5):Get()"), "5");
  EXPECT_EQ(Eval("result = Thing('five'):Get()"), "4");
  EXPECT_EQ(Eval("result = Thing(1):Text('a')"), "a!");
  EXPECT_EQ(Eval("result = Thing(1):Text(2, 3)"), "5");
  EXPECT_EQ(Eval("result = Thing.Answer"), "42");
  EXPECT_EQ(Eval("result = tostring(Thing(7))"), "thing 7");
  // A string is not a number here, nor a number a string.
  EXPECT_NE(Failure("Thing(1):Int('5')").find("no overload of Thing:Int takes (string); it takes (number)"),
            std::string::npos);
  // One number fits neither overload: the first wants a string, the second two numbers. The
  // message lists both.
  EXPECT_NE(Failure("Thing(1):Text(5)").find("it takes (string) or (number, number)"), std::string::npos);
  EXPECT_NE(Failure("Thing(true)").find("no overload of Thing takes (boolean)"), std::string::npos);
  EXPECT_NE(Failure("Thing()").find("no overload of Thing takes ()"), std::string::npos);
  // With '.', no object is passed, so the binding must notice the missing self before it calls the
  // lambda.
  EXPECT_NE(Failure("local t = Thing(1) t.Get()").find("must be called on a Thing (with ':')"), std::string::npos);
  EXPECT_NE(Failure("holder:Peek({})").find("takes (table)"), std::string::npos);
  EXPECT_NE(Failure("Holder()").find("Holder: use the global holder"), std::string::npos);
}

TEST_F(LuaBindTest, NumbersFollowTheIntegerRules) {
  EXPECT_EQ(Eval("result = Thing(1):Byte(300.7)"), "44");
  EXPECT_EQ(Eval("result = Thing(1):Byte(-1)"), "255");
  EXPECT_EQ(Eval("result = Thing(1):Int(0/0)"), "0");
  EXPECT_EQ(Eval("result = Thing(1):Int(1/0)"), "0");
  EXPECT_EQ(Eval("result = Thing(1):Int(-7.9)"), "-7");
  // The float nearest 0.1, widened back to a double, is about 0.1000000015, which differs from the
  // script's 0.1.
  EXPECT_EQ(Eval("result = Thing(1):Float(0.1) == 0.1"), "false");  // single precision
}

TEST_F(LuaBindTest, LuaBasesAreReachedThroughTheirCasts) {
  // Get is bound on Thing and receives a CThing&. If the pointer weren't adjusted, it would read
  // inside CPadding and not find 40.
  EXPECT_EQ(Eval("result = SpecialThing(4):Get()"), "40");
  EXPECT_EQ(Eval("result = holder:Peek(SpecialThing(2))"), "20");
  EXPECT_EQ(Eval("holder:Adopt(SpecialThing(3)) result = holder:First():Get()"), "30");
  EXPECT_EQ(Eval("result = getmetatable(Thing(1))"), "Thing");  // the metatable is not the script's
}

TEST_F(LuaBindTest, LuaOwnsWhatItMadeUntilABindingAdoptsIt) {
  host.RunString("kept = Thing(1) do local lost = Thing(2) end adopted = Thing(3) holder:Adopt(adopted)");
  // `lost` is already out of scope but hasn't been collected yet, so it still counts.
  EXPECT_EQ(life.alive, 3);
  host.RunString("collectgarbage('collect')");
  EXPECT_EQ(life.alive, 2);  // the unreferenced one went
  host.RunString("adopted = nil kept = nil collectgarbage('collect')");
  EXPECT_EQ(life.alive, 1);  // the adopted one stays with its owner
  // ASSERT, because the next line indexes the vector.
  ASSERT_EQ(package.holder.things.size(), 1u);
  EXPECT_EQ(package.holder.things[0]->value, 3);

  EXPECT_NE(Failure("local t = Thing(1) holder:Adopt(t) holder:Adopt(t)").find("belongs to an owner already"),
            std::string::npos);
  // The refused call must adopt nothing; the size check at the end would see it, as it expects
  // just thing 3 and the thing adopted above.
  EXPECT_NE(Failure("local t = Thing(1) holder:AdoptTwo(t, t)").find("was given twice"), std::string::npos);
  EXPECT_NE(Failure("holder:Adopt(nil)").find("takes (nil)"), std::string::npos);
  EXPECT_EQ(package.holder.things.size(), 2u);  // the first call adopted before the second failed
}

TEST_F(LuaBindTest, ADestroyedObjectIsALuaErrorWhereverItIsUsed) {
  host.RunString("t = Thing(5) holder:Adopt(t)");
  package.holder.things.clear();
  // The script's reference outlives the object, so a use must be answered from the handle without
  // touching the freed memory.
  EXPECT_NE(Failure("t:Get()").find("Thing:Get called on a Thing that was destroyed"), std::string::npos);
  EXPECT_NE(Failure("holder:Peek(t)").find("argument #1 is a Thing that was destroyed"), std::string::npos);
  // Collecting the reference later is harmless.
  host.RunString("t = nil collectgarbage('collect')");
  // Zero, not a negative number: collecting the stale reference didn't destroy the object a second
  // time.
  EXPECT_EQ(life.alive, 0);
}

TEST_F(LuaBindTest, CppFailuresBecomeLuaErrors) {
  // The whole message is compared, so no script position is put in front of the exception's text.
  EXPECT_EQ(Eval("local ok, m = pcall(function() return Thing(1):Fail() end) result = m"), "thing failed");
  EXPECT_NE(Failure("Thing(1):Fail()").find("thing failed"), std::string::npos);
  EXPECT_EQ(Eval("result = Thing(6):Get()"), "6");  // and the state goes on
}

TEST(LuaBindLifeTest, ClosingTheStateFreesWhatLuaOwns) {
  SLife life;
  CTestPackage package(life);
  {
    // The host lives in an inner block so that it closes while the package and the counter still
    // exist.
    CLuaHost host;
    host.RegisterPackage(package);
    host.RunString("a = Thing(1) b = SpecialThing(2) holder:Adopt(Thing(3))");
    EXPECT_EQ(life.alive, 3);
  }
  // Closing the state freed `a` and `b`; the third thing belongs to the holder and survives.
  EXPECT_EQ(life.alive, 1);
  package.holder.things.clear();
  EXPECT_EQ(life.alive, 0);
}

TEST(LuaBindLifeTest, AStateWithTooLittleMemoryFailsWithoutLeaks) {
  SLife life;
  CTestPackage package(life);
  // 2 MiB, far too little for the ten million things the loop asks for.
  CLuaHost host(2u << 20);
  host.RegisterPackage(package);
  try {
    host.RunString("local t = {} for i = 1, 1e7 do t[i] = Thing(i) end");
    // ADD_FAILURE and not FAIL, so the collection and the leak check below still run.
    ADD_FAILURE() << "no failure";
  } catch (const CLuaException& e) {
    EXPECT_EQ(e.GetCode(), 4) << e.GetMessage();  // out of memory
  }
  try {
    // `t` was local to the failed chunk, so nothing reaches its things any more and one full
    // collection must free them.
    host.RunString("collectgarbage('collect')");
  } catch (const CLuaException& e) {
    ADD_FAILURE() << e.GetMessage();
  }
  // This also covers the thing being made when memory ran out: had it been created and then lost,
  // the count would stay above zero.
  EXPECT_EQ(life.alive, 0);
}

}  // namespace
