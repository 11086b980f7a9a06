// The sound layer's XML files come with the game data and mods: weapon sets,
// acknowledgement voices, character sound sets, atmosphere sets, the music's
// skip-in points and the tag volumes. The first byte chooses the reader, the
// rest is the file; any file must give a table (or none) that every pick over
// it walks to its end. The acknowledgement reader's format reports go to an
// assertion box, answered "go on" here as a developer would.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "FuzzQuietLogger.h"
#include "base/FastRandom.h"
#include "platform/MessageBox.h"
#include "snd/SndMain.h"
#include "snd/SndMusicManager.h"
#include "snd/SndSfxManager.h"
#include "snd/SndVolumeControl.h"
#include "vis/sound/VisCharacterSoundSet.h"
#include "vis/sound/VisSound.h"
#include "vis/sound/VisSoundAcknowledgement.h"
#include "vis/sound/VisSoundAtmospherePlugin.h"

namespace {

struct SSndDataFile {
  std::string path = "/tmp/mb2fuzzsnddata." + std::to_string(::getpid()) + ".xml";
  ~SSndDataFile() { ::unlink(path.c_str()); }
};

class CGoOnBox final : public plat::IPlatMessageBox {
 public:
  plat::EMessageBoxAnswer Show(const std::string&, const std::string&, plat::EMessageBoxButtons,
                               plat::EMessageBoxIcon) override {
    return plat::EMessageBoxAnswer::Ignore;
  }
};

class CSilentSfx final : public ISndSfxManager {
 public:
  uint32_t PlaySound2D(uint32_t, const std::string&, int32_t) override { return 1; }
  uint32_t PlaySound3D(uint32_t, const std::string&, float, float, float, float, float, int32_t, float, float,
                       int32_t) override {
    return 1;
  }
  uint32_t PlayAmbience(uint32_t, const std::string&, int32_t, float) override { return 1; }
};

struct SSndFuzzWorld {
  SSndFuzzWorld() {
    plat::SetMessageBox(&box);
    SSndStartupSettings settings;
    settings.device = ESndDevice::None;
    sound = std::make_unique<CSndMain>(settings, SSndCrossFadeConfig());
    SVisSoundContext context;
    context.sound = sound.get();
    vis = std::make_unique<CVisSound>(context);
    vis->SetSfx(&sfx);
  }
  CGoOnBox box;
  CSilentSfx sfx;
  std::unique_ptr<CSndMain> sound;
  std::unique_ptr<CVisSound> vis;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLogger("SndDataFilesFuzz");
  static SSndDataFile file;
  static SSndFuzzWorld world;
  if (size == 0) return 0;
  std::ofstream(file.path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  CFastRandom random(size);
  switch (data[0] % 6) {
    case 0: {
      world.vis->LoadWeaponSoundSets(file.path);
      for (uint32_t type = 0; type <= kVisWeaponMaterialTypeCount; ++type)
        for (uint32_t action = 0; action < 2; ++action) world.vis->PlayWeaponSound(CGeoVector3(), type, action);
      break;
    }
    case 1: {
      CVisSoundAcknowledgementInformation acks;
      acks.Init(file.path);
      for (const auto& [key, files] : acks.GetTable()) {
        if (files.empty()) __builtin_trap();
        acks.Play(*world.vis, key);
      }
      break;
    }
    case 2: {
      CVisCharacterSoundFile sounds;
      sounds.Load(file.path);
      for (const auto& [name, animation] : sounds.GetAnimations()) {
        if (animation.keyframeTimes.size() > CVisCharacterSoundFile::kMaxKeyframes) __builtin_trap();
        CVisCharacterSoundSet set(&sounds);
        set.SelectAnimation(name);
        for (float t : {0.1f, 0.6f, 5.0f, 1e6f, 0.0f}) set.Update(t, CGeoVector3());
      }
      break;
    }
    case 3: {
      CVisSoundAtmospherePlugin atmosphere(*world.sound, *world.vis);
      SVisAtmosphereSet set;
      set.name = file.path;
      SVisAtmosphereVariant variant;
      for (int i = 0; i < 8; ++i) atmosphere.GetAtmosphereSet(set, variant);
      break;
    }
    case 4:
      world.sound->GetMusicManager().LoadTrackSkipInPoints(file.path);
      break;
    default: {
      CSndVolumeControl volumes;
      volumes.Load(file.path, "soundVolume");
      break;
    }
  }
  return 0;
}
