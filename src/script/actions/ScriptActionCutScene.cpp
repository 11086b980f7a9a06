/*
 * Builds, describes, saves and runs the camera and cut-scene actions from one table, whose rows
 * give a type its fields, class version, text and effect; most effects pass the fields on to
 * CScriptMain. A record arrives through CreateScriptActionCutScene and a Lua object through the
 * constructors bound at the end, and both rest on the same rows. The outcry is the exception: a
 * class that appends a block of its own to a say record. The speech helpers find a line's voice
 * file and its length, from which Say sets the countdown.
 */
#include "script/actions/ScriptActionCutScene.h"

#include <string>

#include "base/BaseStream.h"
#include "base/FsException.h"
#include "base/FsFileSystem.h"
#include "base/Mp3Info.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"
#include "rpg/RPGData.h"
#include "script/ScriptMain.h"
#include "script/ScriptWorld.h"
#include "script/actions/ScriptActionRowedBind.h"

namespace {
using R = CScriptActionRecord;
using Row = SScriptActionRow;

// These are the type ids that records carry, so a changed number would make existing records load
// as something else. Each id has one row in kRows.
enum : uint32_t {
  kSetStillCamera = 8,
  kStopStillCamera = 9,
  kCutSceneBegin = 10,
  kCutSceneEnd = 11,
  kCutSceneSay = 12,
  kCutSceneOutCry = 13,
  kAddCameraTake = 61,
  kCameraTrackBegin = 77,
  kCameraTrackEnd = 78,
  kSetCurrentTake = 79,
  kSetCamera = 106,
  kThirdPersonFigureLookAtDirection = 112,
};

constexpr uint32_t kWhite = 0xFFFFFFu;
constexpr float kLineSeconds = 5.0f;
constexpr float kLineAfter = 0.5f;

std::string Bare(const R&) { return "()"; }
std::string Nothing(const R&) { return std::string(); }

// Version 1 added the Music; a version 0 record has no field.
size_t CutSceneBeginFields(uint32_t, uint8_t version, size_t all) { return version == 0 ? 0 : all; }
// Version 1 added the Gesture after the Color.
size_t SayFields(uint32_t, uint8_t version, size_t all) { return version == 0 ? all - 1 : all; }

// The say text: TextTag, Tag, Text and the Color given.
std::string SayText(const std::string& textTag, const std::string& tag, const std::string& text, uint32_t colour) {
  return "(Tag = '" + tag + "', TextTag = '" + textTag + "', Text = '" + text + ", Color = " + std::to_string(colour) +
         "')";
}

// TextTag, Tag, Text, Color, Gesture. The line's countdown is set here, in
// the step: the bar that presents it runs at frame time.
void Say(const R& a) {
  ScriptActionOnMain([&](CScriptMain& m) {
    m.CutSceneSay(a.S(0), a.S(1), a.S(2), a.U(3), a.U(4));
    // The speaker goes first here, so the fields are swapped against the record: a.S(1) is the Tag
    // of the speaker, a.S(0) the TextTag that names the voice file.
    m.NotifyCutSceneSayStarted(ScriptCutSceneLineSeconds(a.S(1), a.S(0), m.IsNetworked()));
  });
}

// Every living human party leaves its mount and stops following its avatar
// when a cut-scene begins: in the step, so that every peer and every replay
// changes the same players alike.
void SettlePartiesForCutScene() {
  const CGdIdAdministration* registry = GetGdIdAdministration();
  // Without a registry or a player category there is nobody to settle, and the function ends
  // quietly.
  const CGdIdAdministration::EntityMap* players = registry ? registry->FindCategory(kGdCategoryPlayer) : nullptr;
  if (!players) return;
  for (const auto& [id, entity] : *players) {
    const auto* player = dynamic_cast<const CGdPlayerBase*>(entity);
    // The cast gives null for an entity that is no player, so that test has to stay ahead of the
    // calls on it. Computer players, finished players and those not in the game state are left as
    // they are.
    if (!player || player->IsComputerPlayer() || player->GetGameOver() ||
        player->GetState() != CGdPlayerBase::kStateInGame) {
      continue;
    }
    CRPGData* data = ScriptGetPlayerData(entity);
    if (!data) continue;
    data->Dismount();
    data->SetPartyFollow(0);
  }
}

constexpr auto V0 = ScriptActionVersion0Only;

// Columns: type, field letters, class version, the function that tells how many fields an older
// version holds, text, effect. A letter's place is the index given to a.S, a.F and a.U: "sssuu"
// has strings at 0 to 2 and numbers at 3 and 4. Adding a field therefore needs a higher version
// and a count function for the old records, as CutSceneBeginFields and SayFields show; moving one
// breaks the indexes used in the text, the effect and the Lua constructors.
const Row kRows[] = {
    {kSetStillCamera, "ffffff", 0, V0,
     [](const R& a) {
       return "(X = " + ScriptActionFixed2(a.F(0)) + ", Y = " + ScriptActionFixed2(a.F(1)) + ", Z = " +
              ScriptActionFixed2(a.F(2)) + ", LookAtX = " + ScriptActionFixed2(a.F(3)) + ", LookAtY = " +
              ScriptActionFixed2(a.F(4)) + ", LookAtZ = " + ScriptActionFixed2(a.F(5)) + ")";
     },
     [](const R& a) {
       ScriptActionOnMain([&](CScriptMain& m) {
         m.SetStillCamera(CGeoVector3(a.F(0), a.F(1), a.F(2)), CGeoVector3(a.F(3), a.F(4), a.F(5)));
       });
     }},
    {kStopStillCamera, "", 0, V0, Bare, [](const R&) { ScriptActionOnMain([](CScriptMain& m) { m.StopStillCamera(); }); }},
    {kSetCamera, "sc", 0, V0, Nothing,
     [](const R& a) { ScriptActionOnMain([&](CScriptMain& m) { m.SetCamera(a.S(0), static_cast<uint8_t>(a.U(1))); }); }},
    // File, Source, Target: only a take file that exists.
    {kAddCameraTake, "sss", 0, V0,
     [](const R& a) { return "(File = '" + a.S(0) + "', Source = '" + a.S(1) + "', Target = '" + a.S(2) + "')"; },
     [](const R& a) {
       if (!CFsFileSystem::Instance()->FileExists(a.S(0))) return;
       ScriptActionOnMain([&](CScriptMain& m) { m.AddCameraTake(a.S(0), a.S(1), a.S(2)); });
     }},
    {kSetCurrentTake, "s", 0, V0, [](const R& a) { return "(Take = '" + a.S(0) + "')"; },
     [](const R& a) { ScriptActionOnMain([&](CScriptMain& m) { m.SetCurrentTake(a.S(0)); }); }},
    {kCameraTrackBegin, "", 0, V0, Bare, [](const R&) { ScriptActionOnMain([](CScriptMain& m) { m.CameraTrackBegin(); }); }},
    {kCameraTrackEnd, "", 0, V0, Bare, [](const R&) { ScriptActionOnMain([](CScriptMain& m) { m.CameraTrackEnd(); }); }},
    {kThirdPersonFigureLookAtDirection, "s", 0, V0, Nothing,
     [](const R& a) { ScriptActionOnMain([&](CScriptMain& m) { m.ThirdPersonFigureLookAtDirection(a.S(0)); }); }},
    {kCutSceneBegin, "s", 1, CutSceneBeginFields, Bare,
     [](const R& a) {
       // Called directly and not inside the callback, so that the change to the players does not
       // depend on what ScriptActionOnMain does with it.
       SettlePartiesForCutScene();
       ScriptActionOnMain([&](CScriptMain& m) { m.CutSceneBegin(a.S(0)); });
     }},
    {kCutSceneEnd, "", 0, V0, Bare, [](const R&) { ScriptActionOnMain([](CScriptMain& m) { m.CutSceneEnd(); }); }},
    {kCutSceneSay, "sssuu", 1, SayFields, [](const R& a) { return SayText(a.S(0), a.S(1), a.S(2), a.U(3)); }, Say},
    // The say part of the outcry; its class writes, sums and carries out the rest.
    {kCutSceneOutCry, "sssuu", 1, SayFields, nullptr, [](const R&) {}},
};

// The result of the lookup is dereferenced, so the type must have a row. Types that come from a
// record are looked up in CreateScriptActionCutScene instead, which can answer null.
const Row& RowOf(uint32_t type) { return *FindScriptActionRow(kRows, type); }

// The outcry: the say record (its own version, Color white and Gesture 1
// from Lua), then version 2 with the outcry's Color, Kind and Key. Only the
// outcry's fields feed the checksum.
class CScriptActionCutSceneOutCry : public CScriptActionRowed {
 public:
  // The version of the outcry's own block, counted apart from that of the say record before it,
  // which is 1 in the row.
  static constexpr uint8_t kVersion = 2;

  CScriptActionCutSceneOutCry() : CScriptActionRowed(RowOf(kCutSceneOutCry)) {}
  explicit CScriptActionCutSceneOutCry(CBaseStreamInput& in) : CScriptActionRowed(RowOf(kCutSceneOutCry), in) {
    // The base constructor has already consumed the say record, so the stream now stands at the
    // outcry's block. Color is there in every version, Kind from 1 and Key from 2; an older block
    // leaves those members at their defaults.
    const uint8_t version = StreamRead<uint8_t>(in);
    m_colour = StreamRead<uint32_t>(in);
    if (version >= 1) m_kind = StreamRead<uint8_t>(in);
    if (version >= 2) StreamReadString(in, m_key);
  }

  void Fill(const std::string& textTag, const std::string& tag, const std::string& text, uint32_t colour, uint8_t kind,
            const std::string& key) {
    // The say part always gets white and gesture 1. The colour asked for goes to m_colour alone,
    // which is the one the text, Execute and the checksum use.
    Set(0, textTag).Set(1, tag).Set(2, text).Set(3, kWhite).Set(4, 1u);
    m_colour = colour;
    m_kind = kind;
    m_key = key;
  }

  void ToString(CBaseStreamTextOutput& out) const override {
    CScriptAction::ToString(out);
    out.Write(SayText(S(0), S(1), S(2), m_colour));
  }
  void Execute() override {
    ScriptActionOnMain([&](CScriptMain& m) { m.CutSceneOutCry(S(0), S(1), S(2), m_colour, m_kind, m_key); });
  }
  void WriteCrc(CBaseStreamOutput& out) const override {
    // Goes past the rowed class to CScriptAction, which keeps the say fields out of the sum: two
    // outcries that differ only in their text or tags sum alike.
    CScriptAction::WriteCrc(out);
    StreamWrite<uint32_t>(out, m_colour);
    StreamWrite<uint8_t>(out, m_kind);
    StreamWriteString(out, m_key);
  }
  void Save(CBaseStreamOutput& out, uint32_t mode) const override {
    // The say record must come first, since the reading constructor takes it first. The saved
    // outcry thus carries two class versions, one before each block.
    CScriptActionRowed::Save(out, mode);
    StreamWrite<uint8_t>(out, kVersion);
    StreamWrite<uint32_t>(out, m_colour);
    StreamWrite<uint8_t>(out, m_kind);
    StreamWriteString(out, m_key);
  }

 private:
  uint32_t m_colour = kWhite;
  uint8_t m_kind = 0;
  std::string m_key;
};
}  // namespace

// The test looks at characters only, not at whether a file exists: "a.b" passes, "a/b" and "a..b"
// do not, and an empty tag passes too.
bool ScriptIsSpeechTag(const std::string& textTag) {
  return textTag.find_first_of("/\\:") == std::string::npos && textTag.find("..") == std::string::npos;
}

std::string ScriptSpeechPath(const CGdEntity* entity, const std::string& name, const std::string& extension) {
  static const char* const kRoots[] = {"./base/sound/speech/", "./addon1/sound/speech/", "./addon2/sound/speech/",
                                       "./mod/sound/speech/"};
  std::string folder;
  // The cast gives null for a null entity as well, which is then treated like one that is not a
  // figure: no gender folder.
  if (const auto* figure = dynamic_cast<const CGdFigure*>(entity)) {
    folder = (figure->GetFlags() & CGdFigure::kFlagFemale) ? "female/" : "male/";
  }
  std::string candidate;
  // The first hit ends the search, so a file under base wins over one of the same name under mod,
  // and within a root the gender folder wins over the plain one. A figure has up to eight paths to
  // try.
  for (const char* root : kRoots) {
    for (const std::string& path : {root + folder + name, std::string(root) + name}) {
      candidate = path;
      if (CFsFileSystem::Instance()->FileExists(candidate + extension)) return candidate;
    }
  }
  // Reached when no file was found. The path is then "./mod/sound/speech/" + name, so a caller
  // cannot take a result as proof of a file and has to test for it.
  return candidate;
}

float ScriptCutSceneLineSeconds(const std::string& speakerTag, const std::string& textTag, bool networked) {
  float seconds = kLineSeconds;
  // Networked games and tags that fail ScriptIsSpeechTag skip the search for the speaker, which
  // leaves it null just like a tag that names nobody.
  const CGdEntity* speaker = networked || !ScriptIsSpeechTag(textTag) ? nullptr : ScriptActionTagged(speakerTag);
  const uint32_t category = speaker ? speaker->GetCategory() : 0;
  if (category == kGdCategoryFigure || category == kGdCategoryObject) {
    // ScriptSpeechPath needs the extension to test for files but returns the path without it, so
    // it is added again here.
    const std::string path = ScriptSpeechPath(speaker, textTag, ".mp3") + ".mp3";
    if (CFsFileSystem::Instance()->FileExists(path)) {
      try {
        SMp3Info info;
        // The 5 seconds are replaced only after a successful read; any other result keeps them, as
        // does an exception.
        if (Mp3ReadInfo(path, info) == kMp3Ok) seconds = Mp3GetDuration(info);
      } catch (const CFsException&) {
        // A damaged voice file runs as a line without voice.
      }
    }
  }
  // The half second is added with or without a voice: a file of 3.2 seconds gives 3.7, a line
  // without one 5 + 0.5 = 5.5.
  return seconds + kLineAfter;
}

std::unique_ptr<CScriptAction> CreateScriptActionCutScene(uint32_t type, CBaseStreamInput& in) {
  // Must come before the lookup. The outcry has a row too, but a plain CScriptActionRowed made
  // from it would leave the outcry's own block unread in the stream and would run the row's empty
  // effect.
  if (type == kCutSceneOutCry) return std::make_unique<CScriptActionCutSceneOutCry>(in);
  const Row* row = FindScriptActionRow(kRows, type);
  return row ? std::make_unique<CScriptActionRowed>(*row, in) : nullptr;
}

void ScriptBindCutSceneActions(CLuaBindings& b) {
  using S = std::string;
  using I = int32_t;
  using F = float;
  // The braces pair the constructor's arguments with field indexes of the row, here in the row's
  // own order.
  BindScriptActionRow<kSetStillCamera, RowOf, F, F, F, F, F, F>(b, "CScriptActionSetStillCamera", {0, 1, 2, 3, 4, 5});
  BindScriptActionRow<kStopStillCamera, RowOf>(b, "CScriptActionStopStillCamera", {});
  BindScriptActionRow<kSetCamera, RowOf, S, I>(b, "CScriptActionSetCamera", {0, 1});
  BindScriptActionRow<kAddCameraTake, RowOf, S, S, S>(b, "CScriptActionAddCameraTake", {0, 1, 2});
  BindScriptActionRow<kSetCurrentTake, RowOf, S>(b, "CScriptActionSetCurrentTake", {0});
  BindScriptActionRow<kCameraTrackBegin, RowOf>(b, "CScriptActionCameraTrackBegin", {});
  BindScriptActionRow<kCameraTrackEnd, RowOf>(b, "CScriptActionCameraTrackEnd", {});
  BindScriptActionRow<kThirdPersonFigureLookAtDirection, RowOf, S>(b, "CScriptActionThirdPersonFigureLookAtDirection",
                                                                   {0});
  using Begin = CScriptActionRowedOf<kCutSceneBegin, RowOf>;
  // Bound by hand because the music may be left out, which takes two constructors.
  b.Class<Begin>("CScriptActionCutSceneBegin")
      .Base<CScriptAction>()
      .Constructor<>([]() { return std::make_unique<Begin>(); })
      .Constructor<S>([](const S& music) {
        auto a = std::make_unique<Begin>();
        a->Set(0, music);
        return a;
      });
  BindScriptActionRow<kCutSceneEnd, RowOf>(b, "CScriptActionCutSceneEnd", {});
  using Say = CScriptActionRowedOf<kCutSceneSay, RowOf>;
  // With four arguments the fourth is the gesture and the colour is white; with five the colour
  // comes fourth and the gesture moves to fifth. Inserting a colour in a script call therefore
  // shifts the gesture.
  b.Class<Say>("CScriptActionCutSceneSay")
      .Base<CScriptAction>()
      .Constructor<S, S, S, I>([](const S& textTag, const S& tag, const S& text, I gesture) {
        auto a = std::make_unique<Say>();
        a->Set(0, textTag).Set(1, tag).Set(2, text).Set(3, kWhite).Set(4, static_cast<uint32_t>(gesture));
        return a;
      })
      .Constructor<S, S, S, I, I>([](const S& textTag, const S& tag, const S& text, I colour, I gesture) {
        auto a = std::make_unique<Say>();
        a->Set(0, textTag).Set(1, tag).Set(2, text).Set(3, static_cast<uint32_t>(colour));
        a->Set(4, static_cast<uint32_t>(gesture));
        return a;
      });
  using OutCry = CScriptActionCutSceneOutCry;
  // The casts keep the low bits: a kind of 257 is stored as 1, and a colour of -1 as 0xFFFFFFFF.
  const auto make = [](const S& textTag, const S& tag, const S& text, I colour, I kind, const S& key) {
    auto a = std::make_unique<OutCry>();
    a->Fill(textTag, tag, text, static_cast<uint32_t>(colour), static_cast<uint8_t>(kind), key);
    return a;
  };
  // Unlike the say action, a fourth argument here is the colour. The shorter forms fill in white,
  // kind 0 and no key. The lambdas copy make, so they hold no reference to this function's local.
  b.Class<OutCry>("CScriptActionCutSceneOutCry")
      .Base<CScriptAction>()
      .Constructor<S, S, S>([make](const S& tt, const S& t, const S& x) { return make(tt, t, x, kWhite, 0, ""); })
      .Constructor<S, S, S, I>([make](const S& tt, const S& t, const S& x, I c) { return make(tt, t, x, c, 0, ""); })
      .Constructor<S, S, S, I, I>(
          [make](const S& tt, const S& t, const S& x, I c, I k) { return make(tt, t, x, c, k, ""); })
      .Constructor<S, S, S, I, I, S>(
          [make](const S& tt, const S& t, const S& x, I c, I k, const S& key) { return make(tt, t, x, c, k, key); });
}
