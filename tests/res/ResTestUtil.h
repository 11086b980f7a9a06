#pragma once
// Helpers of the record tests: reading a record back from builder bytes, and
// small record tables published as the record lookup.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>

#include "base/BaseMemoryStream.h"
#include "res/ResItemEquipment.h"
#include "res/ResItemGenericBase.h"
#include "res/ResItemGenericPrefix.h"
#include "res/ResItemGenericSuffix.h"
#include "res/ResItemMisc.h"
#include "res/ResQuest.h"
#include "res/ResRecordLookup.h"
#include "content/ResContentBuilder.h"

// Reads a record with `read` from the bytes and checks that it took all of them.
template <class R, class Fn>
R ReadAll(const std::string& bytes, Fn read) {
  CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
  R record = read(in);
  EXPECT_TRUE(in.IsEof()) << "record left " << in.GetRemaining() << " bytes unread";
  return record;
}

// The usual case: a reading constructor.
template <class R>
R ReadAll(const std::string& bytes) {
  return ReadAll<R>(bytes, [](CBaseStreamInput& in) { return R(in); });
}

// The call throws std::runtime_error (not a stream error) with exactly this text.
inline void ExpectRecordError(const std::function<void()>& fn, const std::string& message) {
  try {
    fn();
    ADD_FAILURE() << "expected std::runtime_error: " << message;
  } catch (const CBaseStreamException& e) {
    ADD_FAILURE() << "stream error instead of \"" << message << "\": " << e.what();
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), message);
  }
}

// Reading the bytes with a reading constructor fails with the text.
template <class R>
void ExpectReadError(const std::string& bytes, const std::string& message) {
  ExpectRecordError(
      [&] {
        CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
        R record(in);
      },
      message);
}

// Record tables published as the current lookup while the object lives.
class CTestRecordTables : public CResRecordLookup {
 public:
  CTestRecordTables() { SetCurrent(this); }

  const CResItemEquipment* FindItemEquipment(uint32_t id) const override { return Find(equipment, id); }
  const CResItemMisc* FindItemMisc(uint32_t id) const override { return Find(misc, id); }
  const CResItemGenericBase* FindItemGenericBase(uint32_t id) const override { return Find(bases, id); }
  const CResItemGenericPrefix* FindItemGenericPrefix(uint32_t id) const override { return Find(prefixes, id); }
  const CResItemGenericSuffix* FindItemGenericSuffix(uint32_t id) const override { return Find(suffixes, id); }
  const SResQuest* FindQuest(uint32_t id) const override { return Find(quests, id); }

  // Adds records written by the content builder.
  void Add(const resbuild::ItemEquipment& r) { equipment[r.id] = ReadAll<CResItemEquipment>(resbuild::Bytes(r)); }
  void Add(const resbuild::ItemMisc& r) { misc[r.id] = ReadAll<CResItemMisc>(resbuild::Bytes(r)); }
  void Add(const resbuild::ItemGenericBase& r) {
    bases[r.id] = ReadAll<CResItemGenericBase>(resbuild::Bytes(r), [](CBaseStreamInput& in) {
      return CResItemGenericBase(in, 1);
    });
  }
  void Add(const resbuild::ItemGenericPrefix& r) {
    prefixes[r.id] = ReadAll<CResItemGenericPrefix>(resbuild::Bytes(r), [](CBaseStreamInput& in) {
      return CResItemGenericPrefix(in, 1);
    });
  }
  void Add(const resbuild::ItemGenericSuffix& r) {
    suffixes[r.id] = ReadAll<CResItemGenericSuffix>(resbuild::Bytes(r), [](CBaseStreamInput& in) {
      return CResItemGenericSuffix(in, 1);
    });
  }
  void Add(const resbuild::Quest& r) { quests[r.id] = ReadAll<SResQuest>(resbuild::Bytes(r)); }

  std::map<uint32_t, CResItemEquipment> equipment;
  std::map<uint32_t, CResItemMisc> misc;
  std::map<uint32_t, CResItemGenericBase> bases;
  std::map<uint32_t, CResItemGenericPrefix> prefixes;
  std::map<uint32_t, CResItemGenericSuffix> suffixes;
  std::map<uint32_t, SResQuest> quests;

 private:
  template <class M>
  static const typename M::mapped_type* Find(const M& map, uint32_t id) {
    const auto it = map.find(id);
    return it == map.end() ? nullptr : &it->second;
  }
};

// Every strict prefix of a record's bytes ends in the stream's short-read
// error, never in a crash or a record that looks whole.
template <class R, class Fn>
void ExpectEveryPrefixFails(const std::string& bytes, Fn read) {
  for (size_t n = 0; n < bytes.size(); ++n) {
    CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(n), false);
    EXPECT_THROW(read(in), CBaseStreamException) << "prefix of " << n << " of " << bytes.size() << " bytes";
  }
}

template <class R>
void ExpectEveryPrefixFails(const std::string& bytes) {
  ExpectEveryPrefixFails<R>(bytes, [](CBaseStreamInput& in) { return R(in); });
}
