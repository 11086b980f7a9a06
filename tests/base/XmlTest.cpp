/*
 * Tests the two XML layers over TinyXML: a file with handles that walk and edit it, and a DOM
 * document with typed attributes. Each test writes its input into a temporary folder that is also
 * the working folder, so files are opened by relative names. The layers report trouble
 * differently: CXmlFile throws for a missing file but only stays unloaded for a malformed one,
 * while CXmlDomDocument throws for both. Documents nested beyond kXmlMaxDepth count as malformed
 * in both.
 */
#include <gtest/gtest.h>

#include <tinyxml.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/FsFileSystem.h"
#include "base/XmlDomDocument.h"
#include "base/XmlFile.h"
#include "base/XmlHandle.h"
#include "base/XmlNestingDepth.h"
#include "content/TempFolder.h"

namespace {

class XmlTest : public ::testing::Test {
 protected:
  CTestTempFolder tmp;
  // Declared after tmp because it is built from tmp's path. Destruction runs in reverse, so the
  // working folder is let go before the temporary folder.
  CTestWorkingFolder cwd{tmp.Path()};
  // The file system is a singleton and would otherwise carry its state from this test's folder
  // into the next test.
  void TearDown() override { CFsFileSystem::Destroy(); }
};

const char* kSettings =
    "<?xml version=\"1.0\" ?>\n"
    "<settings>\n"
    "  <!-- ignored -->\n"
    "  <log><rules>\n"
    "    <rule module=\"pak\" warnlevel=\"WARN\"/>\n"
    "    <!-- between -->\n"
    "    <rule module=\"net\" count=\"12abc\" ratio=\"0.5\" empty=\"\"/>\n"
    "  </rules></log>\n"
    "  <name>Hero</name>\n"
    "</settings>\n";

// Turns a CFsException into its code, a space and its message, so that one string comparison
// checks both. Other exception types pass through and fail the test.
std::string CodeOf(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const CFsException& e) {
    return std::to_string(e.GetCode()) + " " + e.GetMessage();
  }
  return "no exception";
}

}  // namespace

TEST_F(XmlTest, HandleWalksPathsSiblingsAndText) {
  tmp.WriteFile("Data/Settings.xml", kSettings);
  // Differs from the written name in case and in the slash, and must still find the file.
  CXmlFile file("data\\settings.XML");
  ASSERT_TRUE(file.IsLoaded());
  CXmlHandle h(file);
  EXPECT_EQ(h.GetName(), "settings");

  // The path is relative to the current node, here the root. With false, a missing step makes the
  // call fail instead of creating the element.
  ASSERT_TRUE(h.ToPath(CXmlPath().Add("log").Add("rules").Add("rule"), false));
  std::vector<std::string> modules;
  do {
    // ToNext also stops at comments. In a do-while loop, continue jumps to the condition, so the
    // handle still advances.
    if (h.IsComment()) continue;
    std::string m;
    EXPECT_TRUE(h.GetAttribute("module", m));
    modules.push_back(m);
  } while (h.ToNext());
  EXPECT_EQ(modules, (std::vector<std::string>{"pak", "net"}));
  EXPECT_FALSE(h.ToNext());  // unchanged at the last node
  EXPECT_EQ(h.GetName(), "rule");

  int32_t count = -1;
  float ratio = 0;
  std::string text = "kept";
  EXPECT_TRUE(h.GetAttribute("count", count));
  // Conversion stops at the first character that is not a digit, so "12abc" gives 12.
  EXPECT_EQ(count, 12);
  EXPECT_TRUE(h.GetAttribute("ratio", ratio));
  EXPECT_FLOAT_EQ(ratio, 0.5f);
  EXPECT_FALSE(h.GetAttribute("empty", text));  // an empty value counts as absent
  EXPECT_FALSE(h.GetAttribute("missing", text));
  EXPECT_EQ(text, "kept");

  ASSERT_TRUE(h.ToParent());
  EXPECT_EQ(h.GetName(), "rules");
  EXPECT_TRUE(h.ToChild("rules"));  // the current node itself matches
  EXPECT_EQ(h.GetName(), "rules");
  EXPECT_FALSE(h.ToChild("name"));  // not below "rules" nor after it
  ASSERT_TRUE(h.ToParent());
  EXPECT_TRUE(h.ToChild("name"));  // a sibling following "log"
  EXPECT_TRUE(h.GetText(text));
  EXPECT_EQ(text, "Hero");
  EXPECT_FALSE(h.ToChild("absent"));
  EXPECT_EQ(h.GetName(), "name");

  // A failed path leaves the handle at document level; the next path starts there.
  CXmlHandle miss(file, CXmlPath().Add("settings").Add("nothing"));
  // At document level there is no current node, so the name is empty and an attribute cannot be
  // set.
  EXPECT_EQ(miss.GetNode(), nullptr);
  EXPECT_EQ(miss.GetName(), "");
  EXPECT_FALSE(miss.SetAttribute("a", 1));
  EXPECT_TRUE(miss.ToPath(CXmlPath().Add("settings").Add("name"), false));
  // Both h and miss are still alive, and the file counts each of them.
  EXPECT_EQ(file.GetHandleCount(), 2);
}

TEST_F(XmlTest, FirstChildOfChildlessRootFallsBackToDocumentLevel) {
  tmp.WriteFile("a.xml", "<?xml version=\"1.0\" ?><root/>");
  CXmlFile file("a.xml");
  CXmlHandle h(file);
  // The failing call still moves the handle, from the root to document level. The second call
  // therefore starts there and reaches the declaration, whose next sibling is the root.
  EXPECT_FALSE(h.ToFirstChild());
  EXPECT_EQ(h.GetNode(), nullptr);
  ASSERT_TRUE(h.ToFirstChild());
  EXPECT_NE(h.GetNode()->ToDeclaration(), nullptr);
  EXPECT_TRUE(h.ToNext());
  EXPECT_EQ(h.GetName(), "root");
}

TEST_F(XmlTest, TextAndAttributeConversions) {
  tmp.WriteFile("a.xml", "<r><n>abc</n><m>-7x</m><e></e></r>");
  CXmlFile file("a.xml");
  CXmlHandle h(file, CXmlPath().Add("r").Add("n"));
  int32_t i = -1;
  // The result tells whether there is text, not whether it is a number: "abc" succeeds and stores
  // 0.
  EXPECT_TRUE(h.GetText(i));
  EXPECT_EQ(i, 0);  // text without leading digits
  ASSERT_TRUE(h.ToNext());
  EXPECT_TRUE(h.GetText(i));
  EXPECT_EQ(i, -7);
  ASSERT_TRUE(h.ToNext());
  std::string s;
  // An element without text fails, unlike one whose text does not convert.
  EXPECT_FALSE(h.GetText(s));

  ASSERT_TRUE(h.SetAttribute("a", "abc"));
  EXPECT_TRUE(h.GetAttribute("a", i));
  EXPECT_EQ(i, 0);
}

TEST_F(XmlTest, SetAttributeFormatsAndSaveRoundTrip) {
  tmp.WriteFile("cfg.xml", "<?xml version=\"1.0\" ?>\n<config/>\n");
  {
    CXmlFile file("cfg.xml");
    CXmlHandle h(file);
    // With true the missing steps are created: config starts empty and gains video with mode
    // inside it.
    ASSERT_TRUE(h.ToPath(CXmlPath().Add("video").Add("mode"), true));
    EXPECT_TRUE(h.SetAttribute("tenth", 0.1f));
    EXPECT_TRUE(h.SetAttribute("half", 1.5f));
    EXPECT_TRUE(h.SetAttribute("neg", -0.25f));
    EXPECT_TRUE(h.SetAttribute("int", -12));
    EXPECT_TRUE(h.SetAttribute("text", "a&b"));
    ASSERT_TRUE(h.AddChild("sub"));
    // AddChild leaves the handle on the new element, so it has to step back up to be on mode
    // again.
    ASSERT_TRUE(h.ToParent());
    EXPECT_TRUE(file.Save());
  }
  const std::string saved = tmp.ReadFile("cfg.xml");
  // Floats are written with nine decimals. The float nearest to 0.1 is about 0.1000000015, hence
  // the final 1, and these digits are enough to read the same float back below.
  EXPECT_NE(saved.find("tenth=\"0.100000001\""), std::string::npos) << saved;
  EXPECT_NE(saved.find("half=\"1.500000000\""), std::string::npos);
  EXPECT_NE(saved.find("neg=\"-0.250000000\""), std::string::npos);
  EXPECT_NE(saved.find("int=\"-12\""), std::string::npos);

  CXmlFile again("cfg.xml");
  ASSERT_TRUE(again.IsLoaded());
  CXmlHandle h(again, CXmlPath().Add("config").Add("video").Add("mode"));
  float f = 0;
  std::string text;
  EXPECT_TRUE(h.GetAttribute("tenth", f));
  EXPECT_EQ(f, 0.1f);
  EXPECT_TRUE(h.GetAttribute("text", text));
  // The ampersand is escaped in the file and restored on reading.
  EXPECT_EQ(text, "a&b");
  EXPECT_TRUE(h.ToFirstChild());
  EXPECT_EQ(h.GetName(), "sub");

  // A new file: a root, then a child.
  tmp.WriteFile("new.xml", "");
  CXmlFile fresh("new.xml");
  EXPECT_FALSE(fresh.IsLoaded());  // an empty document does not parse
  CXmlHandle n(fresh);
  EXPECT_EQ(n.GetNode(), nullptr);
  ASSERT_TRUE(n.CreateRoot("root"));
  ASSERT_TRUE(n.AddChild("child"));
  EXPECT_TRUE(fresh.SaveAs(tmp / "out.xml"));
  EXPECT_EQ(tmp.ReadFile("out.xml"), "<root>\n    <child />\n</root>\n");
  // SaveAs reports a folder that does not exist through its result, whereas the DOM document's
  // Save throws.
  EXPECT_FALSE(fresh.SaveAs(tmp / "no/such/folder/x.xml"));
}

TEST_F(XmlTest, MissingAndMalformedFiles) {
  EXPECT_EQ(CodeOf([] { CXmlFile f("missing.xml"); }), "7 Could not open file for read (missing.xml)");
  EXPECT_EQ(CodeOf([] { CXmlDomDocument d; d.Load("missing.xml"); }),
            "7 Could not open file for read (missing.xml)");

  // The end tag of a arrives while b is still open.
  tmp.WriteFile("bad.xml", "<a><b></a>");
  CXmlFile bad("bad.xml");
  EXPECT_FALSE(bad.IsLoaded());
  CXmlHandle h(bad);
  // Each move on a document that did not load has to fail without touching a node.
  EXPECT_FALSE(h.ToRoot());
  EXPECT_FALSE(h.ToNext());
  EXPECT_FALSE(h.ToParent());
  EXPECT_FALSE(h.ToChild("a"));
  EXPECT_FALSE(h.ToPath(CXmlPath().Add("a"), false));
  EXPECT_EQ(CodeOf([] { CXmlDomDocument d; d.Load("bad.xml"); }), "2 Error reading XML. (bad.xml)");
}

namespace {

std::string Repeat(const std::string& piece, size_t times) {
  std::string out;
  // The exact size is reserved up front, as some callers repeat a piece 200000 times.
  out.reserve(piece.size() * times);
  for (size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// `levels` nested elements around an innermost one named "deepest".
std::string Nested(size_t levels, const std::string& prefix = "") {
  // Nested(3) gives two a elements around deepest. The count must be at least 1, because levels -
  // 1 is unsigned and would wrap at 0.
  return prefix + Repeat("<a>", levels - 1) + "<deepest/>" + Repeat("</a>", levels - 1);
}

}  // namespace

TEST_F(XmlTest, DocumentsNestedBeyondTheLimitAreRefusedBeforeParsing) {
  const size_t limit = kXmlMaxDepth;
  const std::string utf8 = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>";
  struct Case {
    const char* name;
    std::string text;
    bool loads;
  };
  // The byte 0xC3 starts a two-byte UTF-8 character, so the parser takes the following "<" as its
  // second byte and misses the end tag: each a then nests in the one before. In latin1 it is a
  // character by itself and the elements close. The depth check has to read bytes as the parser
  // does, or such text would get past it.
  const std::vector<Case> cases = {
      {"at the limit", Nested(limit), true},
      {"at the limit with attributes and text", Repeat("<a x='1' y=\"/>\">t", limit - 1) + "<deepest/>" + Repeat("</a>", limit - 1),
       true},
      {"one level beyond", Nested(limit + 1), false},
      {"far beyond, as a crafted file would be", Nested(200000), false},
      {"beyond, but unterminated", Repeat("<a>", limit + 1), false},
      // What only looks nested does not count, and what hides nesting does.
      {"tags in comments, character data and quoted values",
       "<r><!--" + Repeat("<a>", 2 * limit) + "--><![CDATA[" + Repeat("<a>", 2 * limit) + "]]><e v='" +
           Repeat("<a>", 2 * limit) + "'/></r>",
       true},
      {"end tags in a quoted value do not close", "<r v='" + Repeat("</a>", limit) + "'>" + Nested(limit - 1) + "</r>",
       true},
      {"end tags eaten by two-byte characters in UTF-8 text", utf8 + Repeat("<a>\xC3</a>", limit + 1), false},
      {"the same bytes in a single-byte encoding: elements side by side",
       "<?xml version=\"1.0\" encoding=\"latin1\" ?>" + Repeat("<a>\xC3</a>", limit + 1), true},
      {"end tags eaten by a character reference", Repeat("<a>&#x</a>", limit + 1) + "x;", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tmp.WriteFile("deep.xml", c.text);
    CXmlFile file("deep.xml");
    EXPECT_EQ(file.IsLoaded(), c.loads);
    // The DOM document reports too deep a nesting with the same code and message as any malformed
    // file.
    EXPECT_EQ(CodeOf([] { CXmlDomDocument d; d.Load("deep.xml"); }),
              c.loads ? "no exception" : "2 Error reading XML. (deep.xml)");
    CXmlHandle h(file);
    EXPECT_EQ(h.ToRoot(), c.loads);
  }
  // Walks of a document at the limit reach its innermost element.
  tmp.WriteFile("deep.xml", Nested(limit));
  CXmlDomDocument doc;
  doc.Load("deep.xml");
  const TiXmlNode* n = doc.GetRootElement();
  size_t depth = 0;
  // Goes down through first children and stops below deepest, which has none, so depth counts the
  // elements on the way.
  for (; n && n->ToElement(); n = n->FirstChild()) ++depth;
  EXPECT_EQ(depth, limit);
  CXmlFile file("deep.xml");
  CXmlHandle h(file);
  EXPECT_TRUE(h.ToElement("deepest"));
}

TEST_F(XmlTest, NestingDepthIsCountedAsTheParserDescends) {
  struct Case {
    const char* text;
    uint32_t depth;
  };
  // The depth is that of the deepest open element. With 0xC3 the first end tag is lost and b
  // nests, giving 2, where a single-byte encoding gives 1. A byte order mark, or a declaration
  // without an encoding, counts as UTF-8. An open "&#x" runs on to the next semicolon and swallows
  // b, which leaves 1.
  const Case cases[] = {
      {"", 0},
      {"<a/>", 1},
      {"<a><b/><c><d/></c></a>", 3},
      {"<?xml version='1.0'?><!-- <x><y><z> --><a><![CDATA[<b><c>]]></a>", 1},
      {"<a b='<c><d>'><e/></a>", 2},
      {"text first <a><b/></a>", 0},  // the parser stops at text outside any element
      {"<a><b></a><c><d/></c>", 2},   // the parser ends at the first error, and so does the count
      {"<?xml version='1.0'?><a>\xC3</a><b/></a>", 2},
      {"<?xml version='1.0' encoding='iso-8859-1'?><a>\xC3</a><b/></a>", 1},
      {"\xEF\xBB\xBF<a>\xC3</a><b/></a>", 2},
      {"<a>&#x</a><b/>x;</a>", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The text is followed by kXmlParsePadding zero bytes, which the length passed below leaves
    // out.
    const std::string text = std::string(c.text) + std::string(kXmlParsePadding, '\0');
    EXPECT_EQ(XmlNestingDepth(text.data(), std::strlen(c.text)), c.depth);
  }
  const std::string deep = Nested(100000) + std::string(kXmlParsePadding, '\0');
  // One level above the given maximum is enough to refuse a document, so the result is 301 and not
  // 100000.
  EXPECT_EQ(XmlNestingDepth(deep.data(), deep.size() - kXmlParsePadding, 300), 301u) << "stops counting early";
}

TEST_F(XmlTest, DomElementTypedAttributes) {
  tmp.WriteFile("units.xml",
                "<units><unit hex=\"0x10\" oct=\"010\" zero=\"0\" word=\"yes\" f=\"2.5\" v=\"1, 2\""
                " v4=\"1 ,2,3 , 4\" big=\"99999999999\"/><!-- c --><unit/></units>");
  CXmlDomDocument doc;
  doc.Load("units.xml");
  CXmlDomElement* root = doc.GetRootElement();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->GetName(), "units");
  CXmlDomElement* unit = CXmlDomElement::FirstChild(root);
  ASSERT_NE(unit, nullptr);

  int32_t i = -1;
  // GetAttributeInt takes the base from the prefix: "0x10" is 16 and "010" is 8. As with text, a
  // word succeeds with 0.
  EXPECT_TRUE(unit->GetAttributeInt("hex", i));
  EXPECT_EQ(i, 16);
  EXPECT_TRUE(unit->GetAttributeInt("oct", i));
  EXPECT_EQ(i, 8);
  EXPECT_TRUE(unit->GetAttributeInt("word", i));
  EXPECT_EQ(i, 0);
  EXPECT_TRUE(unit->GetAttributeIntValue("hex", i));
  EXPECT_EQ(i, 0);  // atoi stops at the x
  i = 5;
  EXPECT_FALSE(unit->GetAttributeInt("absent", i));
  EXPECT_EQ(i, 5);

  struct BoolCase {
    const char* attr;
    bool value;
  };
  for (const BoolCase& c : {BoolCase{"hex", true}, BoolCase{"zero", false}, BoolCase{"word", false}}) {
    // Starts as the opposite of the expected value, so a call that leaves it untouched fails the
    // check.
    bool b = !c.value;
    EXPECT_TRUE(unit->GetAttributeBool(c.attr, b)) << c.attr;
    // The boolean follows the numeric value, so "yes" reads as false just as "0" does.
    EXPECT_EQ(b, c.value) << c.attr;
  }

  float f = 0, x = 0, y = 0, z = 9, w = 9;
  EXPECT_TRUE(unit->GetAttributeFloat("f", f));
  EXPECT_EQ(f, 2.5f);
  EXPECT_TRUE(unit->GetAttributeVector3("v", x, y, z));
  EXPECT_EQ(x, 1.0f);
  EXPECT_EQ(y, 2.0f);
  EXPECT_EQ(z, 9.0f);  // not in the text: kept
  // Blanks before or after the commas are accepted.
  EXPECT_TRUE(unit->GetAttributeVector4("v4", x, y, z, w));
  EXPECT_EQ(w, 4.0f);
  EXPECT_TRUE(unit->GetAttributeFloat("word", f));  // exists but does not parse
  EXPECT_EQ(f, 2.5f);
  double d = 0;
  EXPECT_TRUE(unit->GetAttributeDoubleValue("f", d));
  EXPECT_EQ(d, 2.5);

  CXmlDomElement* second = CXmlDomElement::NextSibling(unit);  // skips the comment
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(CXmlDomElement::NextSibling(second), nullptr);

  // Built elements keep their type through copies, and the document saves.
  CXmlDomElement added("added");
  added.SetAttributeDouble("d", 0.1);
  added.SetAttribute("n", 3);
  // The child is copied into the tree, so passing a temporary is fine.
  added.AddChild(CXmlDomElement("inner"));
  TiXmlNode* inserted = second->AddChild(added);
  // The tree holds a copy. The cast succeeds only if copying kept the derived type, which typed
  // access to inserted elements depends on.
  auto* copy = dynamic_cast<CXmlDomElement*>(inserted);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(CXmlDomElement::FirstChild(copy), nullptr);
  std::string s;
  EXPECT_TRUE(copy->GetAttributeString("d", s));
  // Doubles are written with eight decimals, against nine for a handle's floats.
  EXPECT_EQ(s, "0.10000000");

  // The loaded text had no declaration, so the one expected at the start of the saved file comes
  // from here.
  doc.InsertBeforeRoot(TiXmlDeclaration("1.0", "", ""));
  doc.Save("units.xml");
  const std::string saved = tmp.ReadFile("units.xml");
  // Searching backwards from position 0 can match only at the start of the text.
  EXPECT_EQ(saved.rfind("<?xml version=\"1.0\" ?>\n<units>", 0), 0u) << saved;
  EXPECT_NE(saved.find("<added d=\"0.10000000\" n=\"3\">"), std::string::npos) << saved;
  EXPECT_EQ(CodeOf([&] { doc.Save("no/such/dir/u.xml"); }),
            "8 Could not save file. Remove write protection ? (no/such/dir/u.xml)");
}
