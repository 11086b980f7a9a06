#pragma once
// The toolkit started again with a sound system, so a test hears what the
// interface plays: the sample cache counts the plays of each file. At its
// end the toolkit starts again without sound (when it ran before). Make it
// before the widgets it should serve; the files it plays must exist in the
// game folder (write Tone() there).

#include <fstream>
#include <iterator>
#include <string>

#include "snd/SndMain.h"
#include "snd/SndSampleCache.h"
#include "support/SndTestCapture.h"
#include "ui/UIToolkit.h"

class CGUITestSounds {
 public:
  explicit CGUITestSounds(CUILocalization* localization = nullptr)
      : m_localization(localization), m_wasRunning(IsUIToolkitRunning()) {
    if (m_wasRunning) ShutdownUIToolkit();
    InitUIToolkit(1024, 768, false, "", m_localization, &m_rig.Sound(), nullptr);
  }
  ~CGUITestSounds() {
    ShutdownUIToolkit();
    if (m_wasRunning) InitUIToolkit(1024, 768, false, "", m_localization, nullptr, nullptr);
  }
  CGUITestSounds(const CGUITestSounds&) = delete;
  CGUITestSounds& operator=(const CGUITestSounds&) = delete;

  // The bytes of a short tone, to be written as a sound file.
  std::string Tone() const {
    std::ifstream in(m_rig.Tone("tone.wav", 440, 50), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Plays of the file so far: a cached file counts 2 at its first play and
  // one more at each further one.
  int32_t Plays(const std::string& file) {
    const int32_t uses = m_rig.Sound().GetSampleCache().GetUseCount(file);
    return uses < 0 ? 0 : uses - 1;
  }

 private:
  CUILocalization* m_localization;
  bool m_wasRunning;
  CTestSoundRig m_rig;
};
