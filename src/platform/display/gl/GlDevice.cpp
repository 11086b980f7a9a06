// The OpenGL 3.3 core device: the Direct3D object over an SDL context and the
// device that draws with Direct3D 9's conventions (see GlDirect3D9.h).

#include "platform/display/gl/GlDevice.h"

#include <dlfcn.h>
#include <link.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/display/DspPixelFormat.h"
#include "platform/display/DspScreenSizes.h"

// Gives MarkDraw the text under which it sums the cost of a bound vertex and pixel shader pair.
std::string GlProgramPairName(const SDspProgramDesc& vertex, const SDspProgramDesc& pixel);

namespace {

// Required of every context: Direct3D's clip conventions, S3TC with its sRGB
// forms, and samplers that choose whether sRGB textures decode.
constexpr const char* kRequiredExtensions[] = {"GL_ARB_clip_control", "GL_EXT_texture_compression_s3tc",
                                               "GL_EXT_texture_sRGB", "GL_EXT_texture_sRGB_decode"};

// GL names no PCI ids: the vendor's own id where its name is known (what
// the hardware database keys on), else a stable hash of its name; the device
// is a stable hash of the renderer string. A changed adapter then changes
// one of them, and the settings check comes back at the next start.
uint32_t HashName(const std::string& text) {
  // The 32-bit FNV-1a hash: each byte is mixed in with xor, then multiplied, wrapping at 32 bits.
  // Reading the characters as unsigned keeps bytes above 127 from being sign-extended, so the id
  // is the same whatever the sign of char.
  uint32_t h = 2166136261u;
  for (const unsigned char c : text) h = (h ^ c) * 16777619u;
  return h;
}

// The first word found anywhere in the text wins. The search minds upper and lower case, and it
// has to: "Intel Corporation" contains "ati" in small letters but not "ATI", so it passes the
// third entry and gives 0x8086.
uint32_t VendorIdFromName(const std::string& vendor) {
  const struct {
    const char* word;
    uint32_t id;
  } known[] = {{"NVIDIA", 0x10DE}, {"AMD", 0x1002}, {"ATI", 0x1002}, {"Intel", 0x8086}};
  for (const auto& k : known) {
    if (vendor.find(k.word) != std::string::npos) return k.id;
  }
  return HashName(vendor);
}

// Binding points of the uniform buffers. Start attaches each buffer to its point once, so the
// uniform blocks of the drawing programs must be assigned the same numbers.
constexpr uint32_t kVertexBankBinding = 0, kPixelBankBinding = 1, kDeviceBlockBinding = 2;

// Processor time summed over the threads of the process, in milliseconds: 2 s and 500,000,000 ns
// give 2500. Beside wall time it tells work from waiting, and it can exceed wall time when several
// threads run.
double ProcessCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

// Mesa's software rasterizers allocate their binned scene from the heap and
// free it after every scene, tens of megabytes a frame. With glibc's default
// thresholds the freed top of the heap goes back to the system and large
// blocks are mapped afresh, so every frame faults all those pages in again,
// which cost most of the main thread's frame (and varied run to run with the
// heap's layout). Keeping freed memory in the process costs no more than
// the peak a frame already needs.
void KeepHeapForSoftwareRasterizer(const std::string& renderer) {
  // Hardware drivers keep the allocator's defaults; the settings below act on the whole process.
  if (renderer.find("llvmpipe") == std::string::npos && renderer.find("softpipe") == std::string::npos) return;
  // Blocks under 32 MiB now come from the heap instead of their own mapping, and the heap's free
  // top is returned only above 256 MiB. Setting either value also stops glibc from adjusting the
  // thresholds by itself.
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
}

}  // namespace

// Closes the running segment and opens the next one under a new label; without segment timing it
// returns at once. Wall time, processor time and draws since the last mark are added to the old
// label. The label starts with a number within the frame, as in "00 target 1024x768 back buffer
// face 0", so two visits to one target in a frame stay separate rows.
void CGlDevice::MarkSegment(const CGlSurface* target, const char* what) {
  SGlSegmentTimes* t = m_segmentTimes.get();
  if (!t) return;
  // GL only queues work. Waiting for it here charges the work to the segment that issued it rather
  // than to the one that happens to wait later.
  glFinish();
  const auto now = std::chrono::steady_clock::now();
  const double cpu = ProcessCpuMs();
  auto [it, added] = t->sums.try_emplace(t->current);
  // Remembers the labels in the order they first ran, which is the order EndSegmentFrame prints
  // them in.
  if (added) t->order.push_back(t->current);
  it->second.ms += std::chrono::duration<double, std::milli>(now - t->last).count();
  it->second.cpuMs += cpu - t->lastCpuMs;
  t->lastCpuMs = cpu;
  it->second.draws += t->draws;
  t->draws = 0;
  t->last = now;
  char label[96];
  if (target) {
    std::snprintf(label, sizeof(label), "%02u %s %ux%u%s face %u", t->sequence++, what, target->Width(),
                  target->Height(), target == m_backBuffer ? " back buffer" : "", target->Face());
  } else {
    std::snprintf(label, sizeof(label), "%02u %s", t->sequence++, what);
  }
  t->current = label;
}

// Brackets one draw: called with false it starts the clock and a sample query, with true it ends
// both and adds them to the sum for the bound programs. The calls must alternate, as a query that
// is already running cannot be begun again. Nothing happens unless both segment and per-draw
// timing are on.
void CGlDevice::MarkDraw(bool finished) {
  SGlSegmentTimes* t = m_segmentTimes.get();
  if (!t || !t->perDraw) return;
  glFinish();
  const auto now = std::chrono::steady_clock::now();
  if (!finished) {
    // Made at the first timed draw and reused from then on; the device's destructor deletes it.
    if (!t->query) glGenQueries(1, &t->query);
    glBeginQuery(GL_SAMPLES_PASSED, t->query);
    t->drawStart = now;
    return;
  }
  glEndQuery(GL_SAMPLES_PASSED);
  GLuint samples = 0;
  // Asking for the result waits until it is there, which costs little here as the queue was
  // drained a few lines above.
  glGetQueryObjectuiv(t->query, GL_QUERY_RESULT, &samples);
  std::string name = m_vertexShader && m_pixelShader
                         ? GlProgramPairName(m_vertexShader->GetProgram(), m_pixelShader->GetProgram())
                         : std::string("?");
  // The size of target 0 is part of the key, so one shader pair drawing to two sizes gets a row
  // for each.
  if (m_targets[0]) name += " @" + std::to_string(m_targets[0]->Width()) + "x" + std::to_string(m_targets[0]->Height());
  SGlSegmentTimes::SSum& sum = t->programs[name];
  sum.ms += std::chrono::duration<double, std::milli>(now - t->drawStart).count();
  ++sum.draws;
  sum.samples += samples;
}

// Ends the frame for the timers and prints the means once enough frames are in. It uses the timers
// without a null check, so Present calls it only when they exist.
void CGlDevice::EndSegmentFrame() {
  SGlSegmentTimes* t = m_segmentTimes.get();
  // Closes the "swap" segment; what runs until the next mark counts as "between frames". The
  // number starts again at 0 only after this label is made, so the next frame's segments get the
  // labels of this one and add up with them.
  MarkSegment(nullptr, "between frames");
  t->sequence = 0;
  // With every at 60, calls 1 to 59 return here and call 60 prints.
  if (++t->frames < t->every) return;
  double total = 0.0, totalCpu = 0.0;
  std::fprintf(stderr, "GL segments, a frame's mean over %u frames (wall, processor):\n", t->frames);
  for (const std::string& key : t->order) {
    const SGlSegmentTimes::SSum& sum = t->sums[key];
    total += sum.ms;
    totalCpu += sum.cpuMs;
    // Divided by all frames, not by the frames in which the segment ran: 4 ms in 15 of 60 frames
    // prints as 1.00 ms.
    std::fprintf(stderr, "  %8.2f ms %8.2f cpu %6.1f draws  %s\n", sum.ms / t->frames, sum.cpuMs / t->frames,
                 static_cast<double>(sum.draws) / t->frames, key.c_str());
  }
  std::fprintf(stderr, "  %8.2f ms %8.2f cpu total\n", total / t->frames, totalCpu / t->frames);
  std::vector<std::pair<double, std::string>> programs;
  for (const auto& [name, sum] : t->programs) {
    char line[96];
    std::snprintf(line, sizeof(line), "%6.1f draws %8.0f kpixels  ", static_cast<double>(sum.draws) / t->frames,
                  static_cast<double>(sum.samples) / t->frames / 1000.0);
    programs.emplace_back(sum.ms / t->frames, line + name);
  }
  // Sorting over reverse iterators leaves the costliest program first.
  std::sort(programs.rbegin(), programs.rend());
  for (const auto& [ms, line] : programs) std::fprintf(stderr, "  %8.2f ms %s\n", ms, line.c_str());
  // Each report starts from nothing, so its means cover its own frames alone. The open segment's
  // label is kept in current and is entered again at the next mark.
  t->programs.clear();
  t->frames = 0;
  t->order.clear();
  t->sums.clear();
}

namespace {

// Compiles one of the two built-in presentation stages. No status is read here: a stage that fails
// to compile makes the link fail, and Start tests that.
GLuint CompileInternal(GLenum stage, const char* text) {
  const GLuint shader = glCreateShader(stage);
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  return shader;
}

// Present: the back buffer onto the window, rows turned over (memory row 0 is
// the top of the picture, the window's row 0 its bottom), through the ramp.
constexpr const char* kPresentVertex = R"(#version 330 core
void main() {
  vec2 p = vec2((gl_VertexID & 1) * 4.0 - 1.0, (gl_VertexID & 2) * 2.0 - 1.0);
  gl_Position = vec4(p, 0.0, 1.0);
}
)";
// Turns each 8-bit channel into an index of the 256-entry ramp and writes what the ramp holds
// there. The added 0.5 rounds before the cut to an integer, and the clamp keeps 1.0, which gives
// 255.5, at entry 255. In a window 768 high the bottom row has y 0.5, so v is about 0.999 and the
// last row in memory is read. Alpha is written as 1.
constexpr const char* kPresentPixel = R"(#version 330 core
uniform sampler2D backBuffer;
uniform sampler2D ramp;
uniform vec2 windowSize;
out vec4 colour;
void main() {
  vec2 uv = vec2(gl_FragCoord.x / windowSize.x, 1.0 - gl_FragCoord.y / windowSize.y);
  // Sampled, not fetched: the sampler skips the sRGB decode, a fetch would not.
  vec4 c = texture(backBuffer, uv);
  ivec3 i = ivec3(clamp(c.rgb * 255.0 + 0.5, 0.0, 255.0));
  colour = vec4(texelFetch(ramp, ivec2(i.r, 0), 0).r, texelFetch(ramp, ivec2(i.g, 0), 0).g,
                texelFetch(ramp, ivec2(i.b, 0), 0).b, 1.0);
}
)";

// Keeps the GL and EGL driver libraries loaded for the life of the process.
// Unloading them at exit gains nothing, and the few bytes the driver leaves
// behind then stay attributable to it in leak reports (which name it in
// their suppressions) instead of an unknown module.
void PinDriverLibraries() {
  // Visits each object loaded in the process; returning 0 from the callback goes on to the next.
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        const char* path = info->dlpi_name;
        // The main program is listed with an empty name and has nothing to pin.
        if (!path || !*path) return 0;
        const char* base = std::strrchr(path, '/');
        // Only the file name is compared, so a directory that contains one of the words does not
        // match.
        base = base ? base + 1 : path;
        static constexpr const char* kDrivers[] = {"libEGL", "libGLX", "libGLdispatch", "libglapi", "libgbm",
                                                   "_dri.so"};
        for (const char* d : kDrivers) {
          if (std::strstr(base, d)) {
            // RTLD_NOLOAD opens the library only if it is already in the process, and
            // RTLD_NODELETE marks it as staying. The handle is not needed after that.
            dlopen(path, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            break;
          }
        }
        return 0;
      },
      nullptr);
}

}  // namespace

// ---------------------------------------------------------------------------
// The Direct3D object

IDspDirect3D9* DspCreateGlDirect3D9(void* sdlWindow, const SDspGlOptions& options, std::string* reason) {
  // Stores the text when the caller gave a place for it and yields null, so each check below can
  // leave in one statement.
  auto fail = [reason](const std::string& why) -> IDspDirect3D9* {
    if (reason) *reason = why;
    return nullptr;
  };
  auto* window = static_cast<SDL_Window*>(sdlWindow);
  if (!window) return fail("no window");
  // SDL needs this flag when the window is created; it cannot be added here.
  if (!(SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL)) return fail("the window was made without OpenGL");
  // SDL reads these attributes when it creates the context, so they have to come first.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) return fail(std::string("no OpenGL 3.3 core context: ") + SDL_GetError());
  // Has to follow the creation of the context: the drivers are loaded by then, and the pinning
  // acts only on libraries already loaded.
  PinDriverLibraries();
  // epoxy gives the version as major times ten plus minor, so 3.3 is 33. It asks the current
  // context, which SDL made current on creating it.
  if (epoxy_gl_version() < 33) {
    SDL_GL_DeleteContext(context);
    return fail("OpenGL 3.3 is not available");
  }
  // The context belongs to the new object from here on and is deleted by its destructor; on the
  // failure path above it is deleted by hand.
  return new CGlDirect3D9(window, context, options);
}

// An empty string means that nothing is missing, but also that the object is null or not the
// OpenGL one.
std::string DspGlMissingExtension(IDspDirect3D9* d3d) {
  auto* gl = dynamic_cast<CGlDirect3D9*>(d3d);
  return gl ? gl->MissingExtension() : std::string();
}

void DspGlKeepPresentedImage(IDspDevice9* device, bool keep) {
  if (auto* gl = dynamic_cast<CGlDevice*>(device)) gl->m_keepPresented = keep;
}

// The reference points into the device: a later Present with keeping on overwrites the picture,
// and it ends with the device. Pixels are four bytes, red first, top row first. Another kind of
// device gives an empty picture and zero sizes.
const std::vector<uint8_t>& DspGlPresentedImage(IDspDevice9* device, uint32_t* width, uint32_t* height) {
  static const std::vector<uint8_t> kNone;
  auto* gl = dynamic_cast<CGlDevice*>(device);
  if (width) *width = gl ? gl->m_presentedWidth : 0;
  if (height) *height = gl ? gl->m_presentedHeight : 0;
  return gl ? gl->m_presented : kNone;
}

// Makes the context current, then gathers what later questions are answered from: extensions,
// limits, the identifier and the display modes. A missing extension does not stop the constructor;
// its name is kept, so the adapter can still be described while CreateDevice refuses.
CGlDirect3D9::CGlDirect3D9(SDL_Window* window, SDL_GLContext context, const SDspGlOptions& options)
    : m_window(window), m_context(context), m_options(options) {
  SDL_GL_MakeCurrent(m_window, m_context);
  GLint count = 0;
  glGetIntegerv(GL_NUM_EXTENSIONS, &count);
  for (GLint i = 0; i < count; ++i) {
    const char* e = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
    // Extensions named in the options are left out of the list, so the object behaves as if the
    // context did not have them.
    if (e && std::find(options.hiddenExtensions.begin(), options.hiddenExtensions.end(), e) ==
                 options.hiddenExtensions.end()) {
      m_extensions.emplace_back(e);
    }
  }
  // HasExtension searches by halving, so the list must be sorted before the first question, which
  // comes right below.
  std::sort(m_extensions.begin(), m_extensions.end());
  for (const char* required : kRequiredExtensions) {
    if (!HasExtension(required)) {
      // Only the first missing name is kept; it is what DspGlMissingExtension and the log report.
      m_missing = required;
      break;
    }
  }
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &m_maxTextureSize);
  auto text = [](GLenum name) {
    const auto* s = reinterpret_cast<const char*>(glGetString(name));
    return std::string(s ? s : "");
  };
  m_identifier.description = text(GL_RENDERER);
  KeepHeapForSoftwareRasterizer(m_identifier.description);
  m_identifier.deviceName = text(GL_VENDOR);
  m_identifier.vendorId = VendorIdFromName(m_identifier.deviceName);
  m_identifier.deviceId = HashName(m_identifier.description);
  // Which window system binds the context: SDL's x11 driver uses GLX unless
  // told otherwise, the others (offscreen, wayland) EGL.
  const char* video = SDL_GetCurrentVideoDriver();
  // Affects nothing but the identifier's text.
  const bool glx = video && std::strcmp(video, "x11") == 0 && !SDL_GetHintBoolean(SDL_HINT_VIDEO_X11_FORCE_EGL, SDL_FALSE);
  m_identifier.driver = "OpenGL " + text(GL_VERSION) + " on " + (video ? video : "?") + (glx ? " (GLX)" : " (EGL)");
  // The driver's own version: the last dotted numbers of the version string
  // ("4.5 (Core Profile) Mesa 22.3.6" gives 22.3.6).
  const std::string version = text(GL_VERSION);
  const size_t space = version.find_last_of(' ');
  unsigned a = 0, b = 0, c = 0;
  // Reading starts after the last space and needs at least two numbers, else the version is left
  // alone. Each number takes 16 bits from the top down: 22.3.6 becomes 0x0016000300060000.
  if (std::sscanf(version.c_str() + (space == std::string::npos ? 0 : space + 1), "%u.%u.%u", &a, &b, &c) >= 2) {
    m_identifier.driverVersion = (static_cast<uint64_t>(a & 0xFFFF) << 48) | (static_cast<uint64_t>(b & 0xFFFF) << 32) |
                                 (static_cast<uint64_t>(c & 0xFFFF) << 16);
  }
  ListModes();
}

CGlDirect3D9::~CGlDirect3D9() {
  // The context is released from the thread before it is deleted. A device holds a reference on
  // this object, so none can still be drawing when this runs.
  SDL_GL_MakeCurrent(m_window, nullptr);
  SDL_GL_DeleteContext(m_context);
}

uint32_t CGlDirect3D9::Release() {
  // The count is copied first because the member is gone once the object is deleted.
  const uint32_t refs = --m_refs;
  if (refs == 0) delete this;
  return refs;
}

bool CGlDirect3D9::HasExtension(const char* name) const {
  return std::binary_search(m_extensions.begin(), m_extensions.end(), std::string(name));
}

void CGlDirect3D9::Log(const char* module, const std::string& text) const {
  if (m_options.log) m_options.log(module, text.c_str());
}

// SDL's list, the common sizes up to the desktop, and the window's size
// (offscreen drivers list no modes); refresh 0 counts as 60.
void CGlDirect3D9::ListModes() {
  SDL_DisplayMode desktop{};
  // If SDL cannot tell the desktop mode, m_desktop keeps its old values; a width of 0 is handled
  // below by listing the common sizes without a limit.
  if (SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
    m_desktop = {static_cast<uint32_t>(desktop.w), static_cast<uint32_t>(desktop.h),
                 desktop.refresh_rate > 0 ? static_cast<uint32_t>(desktop.refresh_rate) : 60, D3DFMT_X8R8G8B8};
  }
  std::vector<SDspD3DDisplayMode> modes;
  // Drops empty sizes and exact repeats, so the sources below may overlap freely. The check comes
  // after 0 Hz has become 60, so both spellings of one mode count as the same.
  auto add = [&](uint32_t w, uint32_t h, uint32_t hz) {
    if (w == 0 || h == 0) return;
    if (hz == 0) hz = 60;
    for (const auto& m : modes) {
      if (m.width == w && m.height == h && m.refreshRate == hz) return;
    }
    modes.push_back({w, h, hz, D3DFMT_X8R8G8B8});
  };
  const int count = SDL_GetNumDisplayModes(0);
  for (int i = 0; i < count; ++i) {
    SDL_DisplayMode m{};
    if (SDL_GetDisplayMode(0, i, &m) == 0) add(static_cast<uint32_t>(m.w), static_cast<uint32_t>(m.h),
                                                 static_cast<uint32_t>(std::max(m.refresh_rate, 0)));
  }
  for (const SDspScreenSize& s : kDspCommonScreenSizes) {
    // Both sides must fit: on a 1920x1080 desktop 1600x1200 is left out for its height, though it
    // is narrower.
    if (m_desktop.width == 0 || (s.width <= m_desktop.width && s.height <= m_desktop.height)) add(s.width, s.height, 60);
  }
  add(m_desktop.width, m_desktop.height, m_desktop.refreshRate);
  int w = 0, h = 0;
  SDL_GetWindowSize(m_window, &w, &h);
  add(static_cast<uint32_t>(std::max(w, 0)), static_cast<uint32_t>(std::max(h, 0)), 60);
  // Callers see this order through the mode index: by width, then height, then refresh rate,
  // rising.
  std::stable_sort(modes.begin(), modes.end(), [](const SDspD3DDisplayMode& x, const SDspD3DDisplayMode& y) {
    return x.width != y.width ? x.width < y.width : x.height != y.height ? x.height < y.height
                                                                         : x.refreshRate < y.refreshRate;
  });
  m_modes = std::move(modes);
}

DspResult CGlDirect3D9::GetAdapterIdentifier(uint32_t adapter, uint32_t, SDspAdapterIdentifier9* identifier) {
  if (adapter != 0 || !identifier) return D3DERR_INVALIDCALL;
  *identifier = m_identifier;
  return D3D_OK;
}

// Both display formats share one list. Any other format or adapter has no modes, and this 0 also
// makes EnumAdapterModes refuse every index.
uint32_t CGlDirect3D9::GetAdapterModeCount(uint32_t adapter, EDspD3DFormat format) {
  if (adapter != 0 || (format != D3DFMT_X8R8G8B8 && format != D3DFMT_R5G6B5)) return 0;
  return static_cast<uint32_t>(m_modes.size());
}

DspResult CGlDirect3D9::EnumAdapterModes(uint32_t adapter, EDspD3DFormat format, uint32_t mode,
                                         SDspD3DDisplayMode* out) {
  if (!out || mode >= GetAdapterModeCount(adapter, format)) return D3DERR_INVALIDCALL;
  *out = m_modes[mode];
  // The list is stored as 32-bit; the copy is given the format that was asked for.
  out->format = format;
  return D3D_OK;
}

DspResult CGlDirect3D9::GetAdapterDisplayMode(uint32_t adapter, SDspD3DDisplayMode* out) {
  if (adapter != 0 || !out) return D3DERR_INVALIDCALL;
  *out = m_desktop;
  return D3D_OK;
}

// Each usage bit adds a condition on the entry in the format table; with none set, a known format
// passes unless it is a depth format for a volume texture. Writing sRGB needs both an sRGB form
// and a format that can be rendered to. The device type and adapter format play no part.
DspResult CGlDirect3D9::CheckDeviceFormat(uint32_t adapter, EDspD3DDevType, EDspD3DFormat, uint32_t usage,
                                          EDspD3DResourceType resourceType, EDspD3DFormat checkFormat) {
  if (adapter != 0) return D3DERR_INVALIDCALL;
  const SGlFormat* f = GlFindFormat(checkFormat);
  if (!f) return D3DERR_NOTAVAILABLE;
  if ((usage & D3DUSAGE_DEPTHSTENCIL) && !f->depth) return D3DERR_NOTAVAILABLE;
  if ((usage & D3DUSAGE_RENDERTARGET) && !f->renderable) return D3DERR_NOTAVAILABLE;
  if ((usage & D3DUSAGE_QUERY_SRGBREAD) && !f->srgbInternal) return D3DERR_NOTAVAILABLE;
  if ((usage & D3DUSAGE_QUERY_SRGBWRITE) && (!f->srgbInternal || !f->renderable)) return D3DERR_NOTAVAILABLE;
  if (f->depth && resourceType == D3DRTYPE_VOLUMETEXTURE) return D3DERR_NOTAVAILABLE;
  return D3D_OK;
}

// Tests kinds only: the first format must be a known one that is not depth, the second must be
// depth.
DspResult CGlDirect3D9::CheckDepthStencilMatch(uint32_t adapter, EDspD3DDevType, EDspD3DFormat,
                                               EDspD3DFormat renderTargetFormat, EDspD3DFormat depthFormat) {
  if (adapter != 0) return D3DERR_INVALIDCALL;
  const SGlFormat* rt = GlFindFormat(renderTargetFormat);
  const SGlFormat* d = GlFindFormat(depthFormat);
  return rt && d && d->depth && !rt->depth ? D3D_OK : D3DERR_NOTAVAILABLE;
}

DspResult CGlDirect3D9::GetDeviceCaps(uint32_t adapter, EDspD3DDevType, SDspCaps9* caps) {
  if (adapter != 0 || !caps) return D3DERR_INVALIDCALL;
  *caps = SDspCaps9{};
  // Both are Direct3D version tokens: the high word tells vertex from pixel shaders and the low
  // word 0x0200 reads as 2.0. Fields not set here keep the defaults of SDspCaps9.
  caps->vertexShaderVersion = 0xFFFE0200;
  caps->pixelShaderVersion = 0xFFFF0200;
  caps->maxTextureWidth = caps->maxTextureHeight = static_cast<uint32_t>(m_maxTextureSize);
  return D3D_OK;
}

DspResult CGlDirect3D9::CreateDevice(uint32_t adapter, EDspD3DDevType, void*, uint32_t,
                                     SDspPresentParameters9* parameters, IDspDevice9** device) {
  if (adapter != 0 || !parameters || !device) return D3DERR_INVALIDCALL;
  *device = nullptr;
  if (!m_missing.empty()) {
    Log("Create Device", "OpenGL lacks " + m_missing + ".");
    return D3DERR_NOTAVAILABLE;
  }
  // One context serves one device.
  if (m_device) return D3DERR_NOTAVAILABLE;
  auto* created = new CGlDevice(this, *parameters);
  std::string error;
  if (!created->Start(&error)) {
    Log("Create Device", "OpenGL device: " + error);
    // Dropping the single reference runs the device's destructor, which gives back the reference
    // on this object taken by its constructor. m_device is set only after a good start, so a
    // failed attempt leaves room for another.
    created->Release();
    return D3DERR_NOTAVAILABLE;
  }
  // Held without a reference. The device counts on this object, and counting back would keep both
  // alive for good.
  m_device = created;
  *device = created;
  return D3D_OK;
}

// ---------------------------------------------------------------------------
// The device: creation, presentation

CGlDevice::CGlDevice(CGlDirect3D9* owner, const SDspPresentParameters9& parameters)
    : m_owner(owner), m_parameters(parameters) {
  // Keeps the context's owner alive as long as the device; the destructor gives it back as its
  // last act.
  m_owner->AddRef();
  for (int i = 0; i < 256; ++i) {
    // The straight ramp: multiplying by 257 spreads 0 to 255 over the full 16 bits, so 128 gives
    // 32896 and 255 gives 65535.
    const auto v = static_cast<uint16_t>(i * 257);
    m_gamma.red[i] = m_gamma.green[i] = m_gamma.blue[i] = v;
  }
  // Timing is opt-in because it waits for the GPU at each mark. The number is the count of frames
  // per report; 0 or text that is no number leaves it off.
  if (const char* every = std::getenv("MB2_GL_SEGMENT_TIMES"); every && std::atoi(every) > 0) {
    m_segmentTimes = std::make_unique<SGlSegmentTimes>();
    m_segmentTimes->every = static_cast<uint32_t>(std::atoi(every));
    m_segmentTimes->perDraw = std::getenv("MB2_GL_DRAW_TIMES") != nullptr;
  }
}

// Creates the GL objects that last as long as the device, then the back buffer, then the default
// states. On false the text says what failed, and the caller must still release the device so that
// the destructor frees what was made.
bool CGlDevice::Start(std::string* error) {
  MakeCurrent();
  // Gives clip space Direct3D's depth range of 0 to 1 and puts the top of the picture in row 0 of
  // the targets. Clears, scissor rectangles and read-backs count on this and do not turn rows
  // over.
  glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
  // The swap does not wait for the display; Present does its own pacing.
  SDL_GL_SetSwapInterval(0);
  // A core context cannot draw without a vertex array object, so one is bound here for the
  // device's whole life.
  glGenVertexArrays(1, &m_vao);
  glBindVertexArray(m_vao);
  // Separate framebuffers for drawing, reading and copying: a copy can attach its surfaces without
  // undoing the attachments of the draw targets.
  glGenFramebuffers(1, &m_drawFbo);
  glGenFramebuffers(1, &m_readFbo);
  glGenFramebuffers(1, &m_copyFbo);
  glGenBuffers(1, &m_upVertexBuffer);
  glGenBuffers(1, &m_upIndexBuffer);
  for (uint32_t i = 0; i < 2; ++i) {
    glGenBuffers(1, &m_banks[i].ubo);
    glBindBuffer(GL_UNIFORM_BUFFER, m_banks[i].ubo);
    glBufferData(GL_UNIFORM_BUFFER, sizeof(m_banks[i].floats), nullptr, GL_DYNAMIC_DRAW);
    // Attaches bank 0 to the vertex binding and bank 1 to the pixel binding. Only the storage is
    // made here, sized for the whole float bank.
    glBindBufferBase(GL_UNIFORM_BUFFER, i == 0 ? kVertexBankBinding : kPixelBankBinding, m_banks[i].ubo);
  }
  glGenBuffers(1, &m_deviceUbo);
  glBindBuffer(GL_UNIFORM_BUFFER, m_deviceUbo);
  glBufferData(GL_UNIFORM_BUFFER, 48, nullptr, GL_DYNAMIC_DRAW);
  glBindBufferBase(GL_UNIFORM_BUFFER, kDeviceBlockBinding, m_deviceUbo);
  glGenTextures(1, &m_gammaTexture);
  glGenSamplers(1, &m_presentSampler);
  glSamplerParameteri(m_presentSampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glSamplerParameteri(m_presentSampler, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glSamplerParameteri(m_presentSampler, GL_TEXTURE_SRGB_DECODE_EXT, GL_SKIP_DECODE_EXT);
  // A window without alpha needs no opaque alpha after a copy; one that
  // cannot tell is taken to have it.
  GLint alphaBits = 0;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK_LEFT, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE, &alphaBits);
  // Reading the error also clears it, so a driver that refuses the question does not trip the
  // check at the end of this method.
  m_windowHasAlpha = glGetError() != GL_NO_ERROR || alphaBits != 0;

  const GLuint vs = CompileInternal(GL_VERTEX_SHADER, kPresentVertex);
  const GLuint ps = CompileInternal(GL_FRAGMENT_SHADER, kPresentPixel);
  m_presentProgram = glCreateProgram();
  glAttachShader(m_presentProgram, vs);
  glAttachShader(m_presentProgram, ps);
  glLinkProgram(m_presentProgram);
  // An attached shader is only marked by this and goes away with the program.
  glDeleteShader(vs);
  glDeleteShader(ps);
  GLint linked = 0;
  glGetProgramiv(m_presentProgram, GL_LINK_STATUS, &linked);
  if (!linked) {
    *error = "the presentation program does not link";
    return false;
  }
  // Must come before ResetStates, which takes target 0, the viewport and the scissor rectangle
  // from the back buffer.
  if (!MakeBackBuffer()) {
    *error = "no back buffer of the format and size asked";
    return false;
  }
  ResetStates();
  // GL holds an error until it is read, so this one question covers the calls since the alpha test
  // above.
  if (glGetError() != GL_NO_ERROR) {
    *error = "the context refused the device's set-up";
    return false;
  }
  return true;
}

CGlDevice::~CGlDevice() {
  // The deletions below act on whichever context is current, so it has to be this device's.
  MakeCurrent();
  // The surface refers to the image without owning it, so it goes first.
  delete m_backBuffer;
  m_backBufferImage.reset();
  for (auto& [key, p] : m_programs) {
    if (p.name) glDeleteProgram(p.name);
  }
  for (auto& [key, s] : m_samplers) glDeleteSamplers(1, &s);
  glDeleteSamplers(1, &m_presentSampler);
  if (m_segmentTimes && m_segmentTimes->query) glDeleteQueries(1, &m_segmentTimes->query);
  glDeleteProgram(m_presentProgram);
  glDeleteTextures(1, &m_gammaTexture);
  for (auto& b : m_banks) glDeleteBuffers(1, &b.ubo);
  glDeleteBuffers(1, &m_deviceUbo);
  glDeleteBuffers(1, &m_upVertexBuffer);
  glDeleteBuffers(1, &m_upIndexBuffer);
  const GLuint fbos[] = {m_drawFbo, m_readFbo, m_copyFbo};
  glDeleteFramebuffers(3, fbos);
  glDeleteVertexArrays(1, &m_vao);
  m_owner->OnDeviceGone();
  // Comes last because it may destroy the owner and with it the context that the calls above
  // needed.
  m_owner->Release();
}

uint32_t CGlDevice::Release() {
  const uint32_t refs = --m_refs;
  if (refs == 0) delete this;
  return refs;
}

void CGlDevice::MakeCurrent() {
  // Switches only when another context is current, so methods can call this freely at their start.
  if (SDL_GL_GetCurrentContext() != m_owner->Context()) SDL_GL_MakeCurrent(m_owner->Window(), m_owner->Context());
}

// Builds the back buffer from m_parameters, filling in what was left open; Start and Reset share
// it. The old surface is deleted whatever references were taken on it, so pointers from
// GetBackBuffer do not outlive a Reset.
bool CGlDevice::MakeBackBuffer() {
  // Takes the old surface out of the targets first, or the bindings would point at freed memory.
  if (m_backBuffer) ForgetSurface(m_backBuffer);
  delete m_backBuffer;
  m_backBuffer = nullptr;
  m_backBufferImage.reset();
  uint32_t w = m_parameters.backBufferWidth, h = m_parameters.backBufferHeight;
  if (w == 0 || h == 0) {
    int ww = 0, wh = 0;
    SDL_GL_GetDrawableSize(m_owner->Window(), &ww, &wh);
    // A size with a zero side means the window's drawable size, at least 1x1. It is written into
    // m_parameters, which Reset hands back to its caller.
    w = m_parameters.backBufferWidth = static_cast<uint32_t>(std::max(ww, 1));
    h = m_parameters.backBufferHeight = static_cast<uint32_t>(std::max(wh, 1));
  }
  EDspD3DFormat format = m_parameters.backBufferFormat;
  if (format == D3DFMT_UNKNOWN) format = m_parameters.backBufferFormat = D3DFMT_X8R8G8B8;
  const SGlFormat* f = GlFindFormat(format);
  if (!f || !f->renderable) return false;
  auto image = std::make_unique<CGlImage>(this, GL_TEXTURE_2D, format, D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET, w, h,
                                          1, 1);
  if (!image->Valid()) return false;
  // The back buffer belongs to the device: its references count on it.
  m_backBufferImage = std::move(image);
  // Handing the device in as the counted object means that AddRef on this surface raises the
  // device's count: whoever holds the back buffer keeps the device alive.
  m_backBuffer = new CGlSurface(static_cast<IDspUnknown9*>(this), m_backBufferImage.get(), 0, 0, NextId());
  return true;
}

// Puts target, render, sampler, viewport and scissor state back to the starting values and marks
// them dirty, so GL receives them before the next draw. The numbers are Direct3D 9 state values,
// as SetRenderState takes them. The back buffer must exist. No depth surface is bound afterwards.
void CGlDevice::ResetStates() {
  for (auto*& t : m_targets) t = nullptr;
  m_depth = nullptr;
  m_targets[0] = m_backBuffer;
  m_targetsDirty = true;
  m_renderStates.fill(0);
  // The depth test starts on only when the caller asked for an automatic depth buffer.
  m_renderStates[kRsZEnable] = m_parameters.enableAutoDepthStencil ? 1 : 0;
  m_renderStates[kRsFillMode] = 3;
  m_renderStates[kRsZWriteEnable] = 1;
  m_renderStates[kRsSrcBlend] = 2;
  m_renderStates[kRsDestBlend] = 1;
  m_renderStates[kRsCullMode] = 3;
  m_renderStates[kRsZFunc] = 4;
  m_renderStates[kRsAlphaFunc] = 8;
  m_renderStates[kRsStencilFail] = m_renderStates[kRsStencilZFail] = m_renderStates[kRsStencilPass] = 1;
  m_renderStates[kRsStencilFunc] = 8;
  m_renderStates[kRsStencilMask] = m_renderStates[kRsStencilWriteMask] = 0xFFFFFFFFu;
  m_renderStates[kRsColorWriteEnable] = 0xF;
  m_renderStates[kRsBlendOp] = 1;
  m_renderStates[kRsBlendFactor] = 0xFFFFFFFFu;
  m_renderStates[kRsSrcBlendAlpha] = 2;
  m_renderStates[kRsDestBlendAlpha] = 1;
  m_renderStates[kRsBlendOpAlpha] = 1;
  m_renderStatesDirty = true;
  for (auto& stage : m_samplerStates) {
    stage.fill(0);
    stage[kSsAddressU] = stage[kSsAddressV] = stage[kSsAddressW] = 1;
    stage[kSsMagFilter] = stage[kSsMinFilter] = 1;
    stage[kSsMaxAnisotropy] = 1;
  }
  m_texturesDirty = true;
  m_viewport = SDspViewport9{0, 0, m_backBuffer->Width(), m_backBuffer->Height(), 0.0f, 1.0f};
  m_scissor = SDspRect9{0, 0, static_cast<int32_t>(m_backBuffer->Width()), static_cast<int32_t>(m_backBuffer->Height())};
  m_deviceBlockDirty = true;
}

// Replaces the back buffer and the default states by the new parameters, and reports the size and
// format really used. Textures and buffers are not touched.
DspResult CGlDevice::Reset(SDspPresentParameters9* parameters) {
  if (!parameters) return D3DERR_INVALIDCALL;
  MakeCurrent();
  m_parameters = *parameters;
  if (!MakeBackBuffer()) return D3DERR_INVALIDCALL;
  *parameters = m_parameters;
  ResetStates();
  return D3D_OK;
}

DspResult CGlDevice::GetDeviceCaps(SDspCaps9* caps) {
  return m_owner->GetDeviceCaps(0, D3DDEVTYPE_HAL, caps);
}

void CGlDevice::SetGammaRamp(uint32_t, uint32_t, const SDspGammaRamp9* ramp) {
  if (!ramp) return;
  // Only stored here; the next Present uploads it, so several changes in one frame cost a single
  // upload.
  m_gamma = *ramp;
  m_gammaDirty = true;
}

void CGlDevice::GetGammaRamp(uint32_t, SDspGammaRamp9* ramp) {
  if (ramp) *ramp = m_gamma;
}

// The cursor is drawn by the window layer (a host cursor, never part of the
// back buffer or a capture); the device hands on what it is told.
bool CGlDevice::ShowCursor(bool show) {
  const bool was = m_cursor.visible;
  m_cursor.visible = show;
  // The window layer hears of real changes only, so repeated calls with the same value cost
  // nothing.
  if (was != show) m_owner->HandCursor(m_cursor);
  return was;
}

void CGlDevice::SetCursorPosition(int32_t x, int32_t y, uint32_t) {
  if (x == m_cursor.x && y == m_cursor.y) return;
  m_cursor.x = x;
  m_cursor.y = y;
  m_owner->HandCursor(m_cursor);
}

DspResult CGlDevice::SetCursorProperties(uint32_t hotSpotX, uint32_t hotSpotY, IDspSurface9* image) {
  // The cast gives null for a null image or another device's surface, and both are refused with
  // the rest. The hot spot must lie inside the image.
  auto* s = dynamic_cast<CGlSurface*>(image);
  if (!s || s->Image()->m_format != D3DFMT_A8R8G8B8 || hotSpotX >= s->Width() || hotSpotY >= s->Height()) {
    return D3DERR_INVALIDCALL;
  }
  SDspLockedRect9 locked;
  if (DspFailed(s->LockRect(&locked, nullptr, D3DLOCK_READONLY))) return D3DERR_INVALIDCALL;
  m_cursor.width = s->Width();
  m_cursor.height = s->Height();
  m_cursor.argb.resize(static_cast<size_t>(m_cursor.width) * m_cursor.height);
  for (uint32_t y = 0; y < m_cursor.height; ++y) {
    // Copied row by row because the locked rows may lie further apart than width times 4 bytes,
    // while argb holds them without gaps.
    std::memcpy(&m_cursor.argb[static_cast<size_t>(y) * m_cursor.width],
                static_cast<const uint8_t*>(locked.bits) + static_cast<size_t>(y) * static_cast<size_t>(locked.pitch),
                static_cast<size_t>(m_cursor.width) * 4);
  }
  s->UnlockRect();
  m_cursor.hotSpotX = hotSpotX;
  m_cursor.hotSpotY = hotSpotY;
  m_owner->HandCursor(m_cursor);
  return D3D_OK;
}

// Brings the back buffer to the window by a plain copy or through the gamma ramp, optionally keeps
// the picture, swaps and then waits for the frame's turn. It binds and switches GL state freely,
// so it ends by marking targets, render states and textures dirty.
DspResult CGlDevice::Present() {
  MakeCurrent();
  MarkSegment(nullptr, "present");
  if (m_gammaDirty) {
    std::vector<uint16_t> texels(256 * 3);
    for (int i = 0; i < 256; ++i) {
      texels[i * 3] = m_gamma.red[i];
      texels[i * 3 + 1] = m_gamma.green[i];
      texels[i * 3 + 2] = m_gamma.blue[i];
    }
    glBindTexture(GL_TEXTURE_2D, m_gammaTexture);
    // Texture uploads elsewhere may leave other values; the texels here are packed with no gaps
    // between them.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB16, 256, 1, 0, GL_RGB, GL_UNSIGNED_SHORT, texels.data());
    // Only level 0 exists. Without this the texture counts as incomplete under GL's default range
    // of levels.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    // A ramp whose every entry rounds back to its own 8-bit value (the
    // default, and the options' gamma 1.0) leaves the window's bytes as they
    // are: the picture is then copied, not drawn through the ramp, a
    // full-screen pass less for a software rasterizer.
    m_gammaKeepsBytes = true;
    for (uint32_t i = 0; i < 256; ++i) {
      for (const uint16_t* channel : {m_gamma.red, m_gamma.green, m_gamma.blue}) {
        // Rounds the 16-bit entry to 8 bits: entry 128 of the straight ramp gives (32896 * 255 +
        // 32767) / 65535 = 128 and passes. The largest product is about 16.7 million, so 32 bits
        // are enough.
        if ((uint32_t{channel[i]} * 255 + 32767) / 65535 != i) m_gammaKeepsBytes = false;
      }
    }
    m_gammaDirty = false;
  }
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(m_owner->Window(), &w, &h);
  // A window without area still gets a 1x1 viewport, and the shader's division by the window size
  // stays defined.
  w = std::max(w, 1);
  h = std::max(h, 1);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // Draws leave their own state behind; any of these would change, clip or drop part of the
  // picture.
  glDisable(GL_FRAMEBUFFER_SRGB);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDisable(GL_CLIP_DISTANCE0);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glViewport(0, 0, w, h);
  // The plain copy needs equal sizes. Otherwise the shader's pass runs, which also stretches the
  // picture to the window, taking the nearest texel.
  if (m_gammaKeepsBytes && static_cast<uint32_t>(w) == m_backBuffer->Width() &&
      static_cast<uint32_t>(h) == m_backBuffer->Height()) {
    // Rows turned over by the copy itself; the window's alpha, if it has
    // one, is opaque as the ramp's pass writes it.
    BindCopyFramebuffer(GL_READ_FRAMEBUFFER, m_backBuffer);
    // The destination's y runs from h down to 0, which turns the picture over: in a height of 768,
    // row 0 lands in row 767.
    glBlitFramebuffer(0, 0, w, h, 0, h, w, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Puts the read side back on the window too, so that the glReadPixels below takes the
    // presented picture and not the back buffer.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (m_windowHasAlpha) {
      glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
      glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
      glClear(GL_COLOR_BUFFER_BIT);
      glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }
  } else {
    glUseProgram(m_presentProgram);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_backBuffer->Image()->m_name);
    // Sampler objects override the textures' own settings; this one skips the sRGB decode, so the
    // stored bytes reach the ramp unchanged.
    glBindSampler(0, m_presentSampler);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, m_gammaTexture);
    glBindSampler(1, m_presentSampler);
    glUniform1i(glGetUniformLocation(m_presentProgram, "backBuffer"), 0);
    glUniform1i(glGetUniformLocation(m_presentProgram, "ramp"), 1);
    glUniform2f(glGetUniformLocation(m_presentProgram, "windowSize"), static_cast<float>(w), static_cast<float>(h));
    // No vertex data is read: numbers 0, 1 and 2 become the corners (-1,-1), (3,-1) and (-1,3),
    // one triangle that covers the window without a diagonal seam.
    glDrawArrays(GL_TRIANGLES, 0, 3);
  }
  // Must happen before the swap, after which the window's back buffer has no defined contents.
  if (m_keepPresented) {
    m_presentedWidth = static_cast<uint32_t>(w);
    m_presentedHeight = static_cast<uint32_t>(h);
    const size_t row = static_cast<size_t>(w) * 4;
    std::vector<uint8_t> bottomUp(row * static_cast<size_t>(h));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    m_presented.resize(bottomUp.size());
    for (int y = 0; y < h; ++y) {
      // GL reads the bottom row first, so row y is taken from h - 1 - y to store the top row
      // first.
      std::memcpy(m_presented.data() + static_cast<size_t>(y) * row,
                  bottomUp.data() + static_cast<size_t>(h - 1 - y) * row, row);
    }
  }
  MarkSegment(nullptr, "swap");
  SDL_GL_SwapWindow(m_owner->Window());
  if (const uint32_t hz = m_owner->PaceHz(); hz != 0) {
    const int64_t frameNs = 1'000'000'000 / int64_t{hz};
    const int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
    // Sleeps until the planned time if it is still ahead. At 60 Hz a frame is 16,666,666 ns:
    // planned for 100 ms and reached at 90 ms, it sleeps 10 ms and plans 116.7 ms.
    if (m_nextPresentNs > now) std::this_thread::sleep_for(std::chrono::nanoseconds(m_nextPresentNs - now));
    // A late frame plans from now instead of the missed time, so a long stall is not followed by a
    // burst of frames that do not wait.
    m_nextPresentNs = std::max(m_nextPresentNs, now) + frameNs;
  }
  // Everything a draw relies on is bound again before the next one.
  glActiveTexture(GL_TEXTURE0);
  m_targetsDirty = m_renderStatesDirty = m_texturesDirty = true;
  if (m_segmentTimes) EndSegmentFrame();
  return D3D_OK;
}

// ---------------------------------------------------------------------------
// Targets, viewport, clears and copies

DspResult CGlDevice::GetBackBuffer(uint32_t swapChain, uint32_t index, uint32_t, IDspSurface9** surface) {
  if (!surface || swapChain != 0 || index != 0) return D3DERR_INVALIDCALL;
  // This counts on the device, so a back buffer that is not released keeps the device alive.
  m_backBuffer->AddRef();
  *surface = m_backBuffer;
  return D3D_OK;
}

DspResult CGlDevice::GetRenderTarget(uint32_t index, IDspSurface9** surface) {
  if (!surface || index >= 4) return D3DERR_INVALIDCALL;
  *surface = m_targets[index];
  if (!*surface) return D3DERR_NOTFOUND;
  (*surface)->AddRef();
  return D3D_OK;
}

DspResult CGlDevice::SetRenderTarget(uint32_t index, IDspSurface9* surface) {
  // Slot 0 always needs a surface, as the viewport below is taken from it; a null surface empties
  // slots 1 to 3.
  if (index >= 4 || (index == 0 && !surface)) return D3DERR_INVALIDCALL;
  auto* s = dynamic_cast<CGlSurface*>(surface);
  // Refuses surfaces of another device, images that live in system memory, and depth formats.
  if (surface && (!s || !s->Image()->OnGpu() || s->Image()->m_gl->depth)) return D3DERR_INVALIDCALL;
  // Marked before the binding changes, so the draws so far count for the old target.
  if (index == 0 && s != m_targets[0]) MarkSegment(s, "target");
  // Stored without a reference. ForgetSurface empties the slot when the surface goes away, and GL
  // hears of the change at the next BindTargets.
  m_targets[index] = s;
  m_targetsDirty = true;
  if (index == 0) {
    // As Direct3D 9: a new first target resets the viewport and the scissor rectangle.
    m_viewport = SDspViewport9{0, 0, s->Width(), s->Height(), 0.0f, 1.0f};
    m_scissor = SDspRect9{0, 0, static_cast<int32_t>(s->Width()), static_cast<int32_t>(s->Height())};
    m_deviceBlockDirty = true;
    m_renderStatesDirty = true;
  }
  return D3D_OK;
}

DspResult CGlDevice::GetDepthStencilSurface(IDspSurface9** surface) {
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = m_depth;
  if (!m_depth) return D3DERR_NOTFOUND;
  m_depth->AddRef();
  return D3D_OK;
}

// A null surface is allowed and means no depth buffer; anything else must have a depth format.
DspResult CGlDevice::SetDepthStencilSurface(IDspSurface9* surface) {
  auto* s = dynamic_cast<CGlSurface*>(surface);
  if (surface && (!s || !s->Image()->m_gl->depth)) return D3DERR_INVALIDCALL;
  m_depth = s;
  m_targetsDirty = true;
  return D3D_OK;
}

void CGlDevice::BindTargets() {
  // Bound on each call because copies and Present leave another framebuffer bound; the attachments
  // are rebuilt only after a change.
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_drawFbo);
  if (!m_targetsDirty) return;
  m_targetsDirty = false;
  GLenum buffers[4] = {GL_NONE, GL_NONE, GL_NONE, GL_NONE};
  for (uint32_t i = 0; i < 4; ++i) {
    CGlSurface* s = m_targets[i];
    const GLenum attachment = GL_COLOR_ATTACHMENT0 + i;
    if (!s) {
      // An empty slot is detached explicitly, or the surface bound there earlier would stay
      // attached.
      glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, attachment, GL_TEXTURE_2D, 0, 0);
      continue;
    }
    CGlImage* image = s->Image();
    // GL numbers the six cube faces in a row starting at positive X, so the face is added to the
    // first.
    const GLenum target = image->m_target == GL_TEXTURE_CUBE_MAP ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + s->Face()
                                                                  : GL_TEXTURE_2D;
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, attachment, target, image->m_name, static_cast<GLint>(s->Level()));
    buffers[i] = attachment;
  }
  // Slots left at GL_NONE drop what a shader writes to them.
  glDrawBuffers(4, buffers);
  GLuint depth = 0;
  bool stencil = false;
  if (m_depth) {
    depth = m_depth->Image()->m_name;
    stencil = m_depth->Image()->m_gl->stencil;
  }
  // Clears depth and stencil together before attaching. Otherwise going from a format with stencil
  // to one without would leave the old stencil attached beside the new depth. A name of 0 simply
  // leaves nothing attached.
  glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
  glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                         GL_TEXTURE_2D, depth, 0);
}

// Attaches one surface to the framebuffer kept for reading or to the one for copying. They are two
// objects, so StretchRect can have source and destination bound together. Callers that bind the
// copying side replace the draw framebuffer and must mark the targets dirty or bind again.
void CGlDevice::BindCopyFramebuffer(GLenum target, CGlSurface* surface) {
  glBindFramebuffer(target, target == GL_READ_FRAMEBUFFER ? m_readFbo : m_copyFbo);
  CGlImage* image = surface->Image();
  const GLenum attachment = image->m_gl->depth ? (image->m_gl->stencil ? GL_DEPTH_STENCIL_ATTACHMENT
                                                                        : GL_DEPTH_ATTACHMENT)
                                               : GL_COLOR_ATTACHMENT0;
  // Only one attachment at a time: clear the others first.
  glFramebufferTexture2D(target, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
  glFramebufferTexture2D(target, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
  const GLenum tex = image->m_target == GL_TEXTURE_CUBE_MAP ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + surface->Face()
                                                             : GL_TEXTURE_2D;
  glFramebufferTexture2D(target, attachment, tex, image->m_name, static_cast<GLint>(surface->Level()));
  if (target == GL_READ_FRAMEBUFFER) {
    // A depth image has no colour attachment, so the colour read and draw buffers are turned off
    // for it.
    glReadBuffer(image->m_gl->depth ? GL_NONE : GL_COLOR_ATTACHMENT0);
  } else {
    const GLenum draw = image->m_gl->depth ? GL_NONE : GL_COLOR_ATTACHMENT0;
    glDrawBuffers(1, &draw);
  }
}

// Nothing is sent to GL here; the flags make the next draw do it. Both are needed, as the viewport
// feeds the uniform block as well as the GL state.
DspResult CGlDevice::SetViewport(const SDspViewport9* viewport) {
  if (!viewport) return D3DERR_INVALIDCALL;
  m_viewport = *viewport;
  m_deviceBlockDirty = true;
  m_renderStatesDirty = true;
  return D3D_OK;
}

DspResult CGlDevice::GetViewport(SDspViewport9* viewport) {
  if (!viewport) return D3DERR_INVALIDCALL;
  *viewport = m_viewport;
  return D3D_OK;
}

DspResult CGlDevice::SetScissorRect(const SDspRect9* rect) {
  if (!rect) return D3DERR_INVALIDCALL;
  m_scissor = *rect;
  m_renderStatesDirty = true;
  return D3D_OK;
}

DspResult CGlDevice::SetClipPlane(uint32_t index, const float* plane) {
  if (!plane || index >= 6) return D3DERR_INVALIDCALL;
  // Only plane 0 reaches the programs (the reserved block has one).
  if (index == 0) {
    std::copy(plane, plane + 4, m_clipPlane);
    m_deviceBlockDirty = true;
  }
  return D3D_OK;
}

DspResult CGlDevice::Clear(uint32_t rectCount, const SDspRect9* rects, uint32_t flags, uint32_t color, float z,
                           uint32_t stencil) {
  if (rectCount && !rects) return D3DERR_INVALIDCALL;
  // Asking for depth or stencil without a depth surface fails as a whole and clears nothing, not
  // even the colour.
  if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !m_depth) return D3DERR_INVALIDCALL;
  MakeCurrent();
  BindTargets();
  // The packed colour is written as it stands, with no sRGB conversion and
  // whatever the write masks say.
  glDisable(GL_FRAMEBUFFER_SRGB);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glStencilMask(0xFFFFFFFFu);
  // Unpacks alpha, red, green and blue from the top byte down: 0xFF336699 becomes red 0.2, green
  // 0.4, blue 0.6 and alpha 1.
  glClearColor(static_cast<float>((color >> 16) & 0xFF) / 255.0f, static_cast<float>((color >> 8) & 0xFF) / 255.0f,
               static_cast<float>(color & 0xFF) / 255.0f, static_cast<float>(color >> 24) / 255.0f);
  glClearDepth(z);
  glClearStencil(static_cast<GLint>(stencil & 0xFF));
  GLbitfield mask = 0;
  if (flags & D3DCLEAR_TARGET) mask |= GL_COLOR_BUFFER_BIT;
  if (flags & D3DCLEAR_ZBUFFER) mask |= GL_DEPTH_BUFFER_BIT;
  // A depth format without stencil simply loses this bit while the rest is still cleared. m_depth
  // cannot be null here, thanks to the check at the top.
  if ((flags & D3DCLEAR_STENCIL) && m_depth->Image()->m_gl->stencil) mask |= GL_STENCIL_BUFFER_BIT;
  // The viewport bounds every clear; so do the scissor rectangle when its test
  // is on, and the rectangles when given.
  int32_t left = static_cast<int32_t>(m_viewport.x), top = static_cast<int32_t>(m_viewport.y);
  int32_t right = left + static_cast<int32_t>(m_viewport.width), bottom = top + static_cast<int32_t>(m_viewport.height);
  if (m_renderStates[kRsScissorTestEnable]) {
    left = std::max(left, m_scissor.left);
    top = std::max(top, m_scissor.top);
    right = std::min(right, m_scissor.right);
    bottom = std::min(bottom, m_scissor.bottom);
  }
  // glClear ignores the viewport and obeys only the scissor box, so the bounds are applied through
  // that.
  glEnable(GL_SCISSOR_TEST);
  auto clearRect = [&](int32_t l, int32_t t, int32_t r, int32_t b) {
    // Cuts the rectangle to the bounds and skips it when nothing is left, since glScissor refuses
    // negative sizes. With an 800x600 viewport, a rectangle from x 700 to 900 and y 0 to 100
    // clears 100x100 pixels at 700, 0.
    l = std::max(l, left);
    t = std::max(t, top);
    r = std::min(r, right);
    b = std::min(b, bottom);
    if (l >= r || t >= b) return;
    glScissor(l, t, r - l, b - t);
    glClear(mask);
  };
  if (rectCount == 0) {
    clearRect(left, top, right, bottom);
  } else {
    for (uint32_t i = 0; i < rectCount; ++i) clearRect(rects[i].left, rects[i].top, rects[i].right, rects[i].bottom);
  }
  // Masks, scissor box and sRGB switch were changed behind the recorded states, so the next draw
  // has to send them again.
  m_renderStatesDirty = true;
  return D3D_OK;
}

DspResult CGlDevice::StretchRect(IDspSurface9* source, const SDspRect9* sourceRect, IDspSurface9* dest,
                                 const SDspRect9* destRect, EDspD3DTextureFilter filter) {
  auto* s = dynamic_cast<CGlSurface*>(source);
  auto* d = dynamic_cast<CGlSurface*>(dest);
  // Both sides must be textures on the GPU; system memory goes through UpdateSurface or
  // GetRenderTargetData.
  if (!s || !d || !s->Image()->OnGpu() || !d->Image()->OnGpu()) return D3DERR_INVALIDCALL;
  if (s->Image()->m_gl->depth != d->Image()->m_gl->depth) return D3DERR_INVALIDCALL;
  const SDspRect9 sr = sourceRect ? *sourceRect
                                  : SDspRect9{0, 0, static_cast<int32_t>(s->Width()), static_cast<int32_t>(s->Height())};
  const SDspRect9 dr = destRect ? *destRect
                                : SDspRect9{0, 0, static_cast<int32_t>(d->Width()), static_cast<int32_t>(d->Height())};
  MakeCurrent();
  MarkSegment(d, "copy");
  BindCopyFramebuffer(GL_READ_FRAMEBUFFER, s);
  BindCopyFramebuffer(GL_DRAW_FRAMEBUFFER, d);
  glDisable(GL_FRAMEBUFFER_SRGB);
  // The scissor test would cut the copy, and the sRGB switch would convert the colours on the way.
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  const bool depth = s->Image()->m_gl->depth;
  glBlitFramebuffer(sr.left, sr.top, sr.right, sr.bottom, dr.left, dr.top, dr.right, dr.bottom,
                    depth ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT,
                    filter == D3DTEXF_LINEAR && !depth ? GL_LINEAR : GL_NEAREST);
  m_targetsDirty = m_renderStatesDirty = true;
  // Opens the target's segment again, so that later draws are not counted as part of the copy.
  if (m_targets[0]) MarkSegment(m_targets[0], "target");
  return D3D_OK;
}

DspResult CGlDevice::GetRenderTargetData(IDspSurface9* renderTarget, IDspSurface9* dest) {
  auto* s = dynamic_cast<CGlSurface*>(renderTarget);
  auto* d = dynamic_cast<CGlSurface*>(dest);
  if (!s || !d || !s->Image()->OnGpu() || d->Image()->OnGpu()) return D3DERR_INVALIDCALL;
  // The pixels are written straight into the destination's memory with no conversion or scaling,
  // so format and size must be equal.
  if (s->Image()->m_format != d->Image()->m_format || s->Width() != d->Width() || s->Height() != d->Height()) {
    return D3DERR_INVALIDCALL;
  }
  const SGlFormat* f = s->Image()->m_gl;
  if (f->format == 0 || f->depth) return D3DERR_INVALIDCALL;
  MakeCurrent();
  BindCopyFramebuffer(GL_READ_FRAMEBUFFER, s);
  glDisable(GL_FRAMEBUFFER_SRGB);
  // Rows are stored without gaps, as the destination's memory holds them.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  // Row 0 of the target is the top of the picture (upper-left clip origin):
  // the rows come out in memory order, no flip.
  glReadPixels(0, 0, static_cast<GLsizei>(s->Width()), static_cast<GLsizei>(s->Height()), f->format, f->type,
               d->Image()->Shadow(d->Face(), d->Level()).data());
  return D3D_OK;
}

DspResult CGlDevice::UpdateSurface(IDspSurface9* source, const SDspRect9* sourceRect, IDspSurface9* dest,
                                   const int32_t* destPoint) {
  auto* s = dynamic_cast<CGlSurface*>(source);
  auto* d = dynamic_cast<CGlSurface*>(dest);
  if (!s || !d || s->Image()->OnGpu() || !d->Image()->OnGpu()) return D3DERR_INVALIDCALL;
  if (s->Image()->m_format != d->Image()->m_format) return D3DERR_INVALIDCALL;
  const SDspRect9 sr = sourceRect ? *sourceRect
                                  : SDspRect9{0, 0, static_cast<int32_t>(s->Width()), static_cast<int32_t>(s->Height())};
  const int32_t dx = destPoint ? destPoint[0] : 0, dy = destPoint ? destPoint[1] : 0;
  const int32_t w = sr.right - sr.left, h = sr.bottom - sr.top;
  // The whole rectangle must lie inside both surfaces; nothing is clipped. A 64 wide piece placed
  // at x 100 of a 128 wide surface ends at 164 and is refused.
  if (sr.left < 0 || sr.top < 0 || w <= 0 || h <= 0 || sr.right > static_cast<int32_t>(s->Width()) ||
      sr.bottom > static_cast<int32_t>(s->Height()) || dx < 0 || dy < 0 ||
      dx + w > static_cast<int32_t>(d->Width()) || dy + h > static_cast<int32_t>(d->Height())) {
    return D3DERR_INVALIDCALL;
  }
  // Through the destination's lock, which uploads the rows it covers.
  SDspLockedRect9 from, to;
  const SDspRect9 target{dx, dy, dx + w, dy + h};
  if (DspFailed(s->LockRect(&from, &sr, D3DLOCK_READONLY))) return D3DERR_INVALIDCALL;
  if (DspFailed(d->LockRect(&to, &target, 0))) {
    // The source is already locked here and would stay so, refusing its next lock.
    s->UnlockRect();
    return D3DERR_INVALIDCALL;
  }
  const EDspD3DFormat format = s->Image()->m_format;
  // Counts rows of the format, not pixel rows: a compressed format stores whole blocks, so several
  // pixel rows share one. Uncompressed, 64 pixels of 32 bits are 256 bytes a row.
  const uint32_t rows = DspFormatRowCount(format, static_cast<uint32_t>(h));
  const uint32_t bytes = DspFormatIsCompressed(format) ? DspFormatPitch(format, static_cast<uint32_t>(w))
                                                      : static_cast<uint32_t>(w) * DspFormatBitsPerPixel(format) / 8;
  for (uint32_t y = 0; y < rows; ++y) {
    std::memcpy(static_cast<uint8_t*>(to.bits) + static_cast<size_t>(y) * static_cast<size_t>(to.pitch),
                static_cast<const uint8_t*>(from.bits) + static_cast<size_t>(y) * static_cast<size_t>(from.pitch), bytes);
  }
  d->UnlockRect();
  s->UnlockRect();
  return D3D_OK;
}

DspResult CGlDevice::UpdateTexture(IDspBaseTexture9* source, IDspBaseTexture9* dest) {
  auto* s = dynamic_cast<CGlTexture*>(source);
  auto* d = dynamic_cast<CGlTexture*>(dest);
  if (!s || !d || s->Image()->OnGpu() || !d->Image()->OnGpu()) return D3DERR_INVALIDCALL;
  CGlImage* si = s->Image();
  CGlImage* di = d->Image();
  if (si->m_format != di->m_format || si->m_target != di->m_target || si->m_levels < di->m_levels) {
    return D3DERR_INVALIDCALL;
  }
  // The source's top levels that match the destination's sizes.
  uint32_t skip = 0;
  while (skip < si->m_levels && si->Width(skip) > di->m_width) ++skip;
  // The source may be larger if its smaller levels fit: 1024 wide with 11 levels fills 256 wide
  // with 9, as two levels are skipped and 2 + 9 is not above 11. With only 4 levels on each side
  // the same sizes are refused, since 2 + 4 exceeds 4.
  if (skip + di->m_levels > si->m_levels || si->Width(skip) != di->m_width || si->Height(skip) != di->m_height) {
    return D3DERR_INVALIDCALL;
  }
  for (uint32_t face = 0; face < di->Faces(); ++face) {
    for (uint32_t level = 0; level < di->m_levels; ++level) {
      const std::vector<uint8_t>& bytes = si->Shadow(face, level + skip);
      // Where the destination keeps its own memory copy, it is updated too, or a later lock would
      // show old contents.
      if (di->HasShadow()) di->Shadow(face, level) = bytes;
      di->Upload(face, level, bytes.data(), 0, di->RowCount(level));
    }
  }
  return D3D_OK;
}

DspResult CGlDevice::ColorFill(IDspSurface9* surface, const SDspRect9* rect, uint32_t color) {
  auto* s = dynamic_cast<CGlSurface*>(surface);
  if (!s || !s->Image()->OnGpu() || s->Image()->m_gl->depth || !s->Image()->m_gl->renderable) {
    return D3DERR_INVALIDCALL;
  }
  MakeCurrent();
  BindCopyFramebuffer(GL_DRAW_FRAMEBUFFER, s);
  glDisable(GL_FRAMEBUFFER_SRGB);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  const SDspRect9 r = rect ? *rect : SDspRect9{0, 0, static_cast<int32_t>(s->Width()), static_cast<int32_t>(s->Height())};
  glEnable(GL_SCISSOR_TEST);
  // An inverted rectangle becomes an empty one, as glScissor refuses negative sizes; the scissor
  // box is what limits the clear below.
  glScissor(r.left, r.top, std::max(r.right - r.left, 0), std::max(r.bottom - r.top, 0));
  const float c[4] = {static_cast<float>((color >> 16) & 0xFF) / 255.0f,
                      static_cast<float>((color >> 8) & 0xFF) / 255.0f, static_cast<float>(color & 0xFF) / 255.0f,
                      static_cast<float>(color >> 24) / 255.0f};
  glClearBufferfv(GL_COLOR, 0, c);
  // The copy framebuffer is still bound as the draw target, with its own scissor box and mask, so
  // the next draw sets these up again.
  m_targetsDirty = m_renderStatesDirty = true;
  return D3D_OK;
}

// ---------------------------------------------------------------------------
// Resource creation

DspResult CGlDevice::CreateTextureOf(GLenum target, EDspD3DResourceType type, uint32_t width, uint32_t height,
                                     uint32_t depth, uint32_t levels, uint32_t usage, EDspD3DFormat format,
                                     EDspD3DPool pool, IDspBaseTexture9** texture) {
  if (!texture) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  const SGlFormat* f = GlFindFormat(format);
  if (!f || width == 0 || height == 0 || depth == 0) return D3DERR_INVALIDCALL;
  // Images the GPU draws into must be in the default pool and have a format that suits the usage.
  if ((usage & D3DUSAGE_RENDERTARGET) && (!f->renderable || pool != D3DPOOL_DEFAULT)) return D3DERR_INVALIDCALL;
  if ((usage & D3DUSAGE_DEPTHSTENCIL) && (!f->depth || pool != D3DPOOL_DEFAULT)) return D3DERR_INVALIDCALL;
  // A full chain goes down to 1x1: 256x64 has 9 levels. Depth counts only for volume textures.
  const uint32_t full = DspFullMipCount(width, height, target == GL_TEXTURE_3D ? depth : 1);
  if (levels == 0 || levels > full) levels = full;
  // With automatic mipmaps the requested count is ignored and the image is made with one level.
  if (usage & D3DUSAGE_AUTOGENMIPMAP) levels = 1;
  auto image = std::make_unique<CGlImage>(this, target, format, pool, usage, width, height, depth, levels);
  if (!image->Valid()) return D3DERR_OUTOFVIDEOMEMORY;
  // The texture takes over the image and frees it with itself; until this point a failure frees it
  // through the unique pointer.
  auto* t = new CGlTexture(this, std::move(image), type, NextId());
  *texture = t->Base();
  return D3D_OK;
}

DspResult CGlDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                   EDspD3DFormat format, EDspD3DPool pool, IDspTexture9** texture) {
  IDspBaseTexture9* base = nullptr;
  const DspResult r =
      CreateTextureOf(GL_TEXTURE_2D, D3DRTYPE_TEXTURE, width, height, 1, levels, usage, format, pool, &base);
  // One concrete class stands behind the flat, cube and volume interfaces, so the pointer goes
  // through it to reach the right one. On failure the caller gets null.
  if (texture) *texture = base ? static_cast<IDspTexture9*>(dynamic_cast<CGlTexture*>(base)) : nullptr;
  return r;
}

DspResult CGlDevice::CreateCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, EDspD3DFormat format,
                                       EDspD3DPool pool, IDspCubeTexture9** texture) {
  IDspBaseTexture9* base = nullptr;
  const DspResult r =
      CreateTextureOf(GL_TEXTURE_CUBE_MAP, D3DRTYPE_CUBETEXTURE, edge, edge, 1, levels, usage, format, pool, &base);
  if (texture) *texture = base ? static_cast<IDspCubeTexture9*>(dynamic_cast<CGlTexture*>(base)) : nullptr;
  return r;
}

DspResult CGlDevice::CreateVolumeTexture(uint32_t width, uint32_t height, uint32_t depth, uint32_t levels,
                                         uint32_t usage, EDspD3DFormat format, EDspD3DPool pool,
                                         IDspVolumeTexture9** texture) {
  // Refused before anything is made, in line with CheckDeviceFormat refusing depth formats for
  // volumes.
  if (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) return D3DERR_INVALIDCALL;
  IDspBaseTexture9* base = nullptr;
  const DspResult r = CreateTextureOf(GL_TEXTURE_3D, D3DRTYPE_VOLUMETEXTURE, width, height, depth, levels, usage,
                                      format, pool, &base);
  if (texture) *texture = base ? static_cast<IDspVolumeTexture9*>(dynamic_cast<CGlTexture*>(base)) : nullptr;
  return r;
}

DspResult CGlDevice::CreateVertexBuffer(uint32_t size, uint32_t usage, uint32_t, EDspD3DPool pool,
                                        IDspVertexBuffer9** buffer) {
  // Sizes up to and including 2 GiB pass. The vertex format argument is ignored; the layout comes
  // from the vertex declaration.
  if (!buffer || size == 0 || size > (1u << 31)) return D3DERR_INVALIDCALL;
  MakeCurrent();
  *buffer = new CGlBuffer(this, GL_ARRAY_BUFFER, size, usage, D3DFMT_UNKNOWN, pool, NextId());
  return D3D_OK;
}

DspResult CGlDevice::CreateIndexBuffer(uint32_t size, uint32_t usage, EDspD3DFormat format, EDspD3DPool pool,
                                       IDspIndexBuffer9** buffer) {
  // The index width is fixed at creation, so only the 16-bit and 32-bit index formats are
  // accepted.
  if (!buffer || size == 0 || size > (1u << 31) || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32)) {
    return D3DERR_INVALIDCALL;
  }
  MakeCurrent();
  *buffer = new CGlBuffer(this, GL_ELEMENT_ARRAY_BUFFER, size, usage, format, pool, NextId());
  return D3D_OK;
}

// Shared by render targets, depth surfaces and plain surfaces, whose callers check the format for
// their use first. Unlike the back buffer's surface, the one made here owns its image.
DspResult CGlDevice::CreateImageSurface(uint32_t width, uint32_t height, EDspD3DFormat format, EDspD3DPool pool,
                                        uint32_t usage, IDspSurface9** surface) {
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  if (!GlFindFormat(format) || width == 0 || height == 0) return D3DERR_INVALIDCALL;
  auto image = std::make_unique<CGlImage>(this, GL_TEXTURE_2D, format, pool, usage, width, height, 1, 1);
  if (!image->Valid()) return D3DERR_OUTOFVIDEOMEMORY;
  *surface = new CGlSurface(this, std::move(image), NextId());
  return D3D_OK;
}

// The multisample, quality and lockable arguments are ignored, so the surface has one sample per
// pixel whatever is asked.
DspResult CGlDevice::CreateRenderTarget(uint32_t width, uint32_t height, EDspD3DFormat format, uint32_t, uint32_t,
                                        bool, IDspSurface9** surface) {
  const SGlFormat* f = GlFindFormat(format);
  if (!f || !f->renderable) return D3DERR_INVALIDCALL;
  return CreateImageSurface(width, height, format, D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET, surface);
}

DspResult CGlDevice::CreateDepthStencilSurface(uint32_t width, uint32_t height, EDspD3DFormat format, uint32_t,
                                               uint32_t, bool, IDspSurface9** surface) {
  const SGlFormat* f = GlFindFormat(format);
  if (!f || !f->depth) return D3DERR_INVALIDCALL;
  return CreateImageSurface(width, height, format, D3DPOOL_DEFAULT, D3DUSAGE_DEPTHSTENCIL, surface);
}

DspResult CGlDevice::CreateOffscreenPlainSurface(uint32_t width, uint32_t height, EDspD3DFormat format,
                                                 EDspD3DPool pool, IDspSurface9** surface) {
  // Direct3D 9 does not allow plain surfaces in the managed pool either.
  if (pool == D3DPOOL_MANAGED) return D3DERR_INVALIDCALL;
  return CreateImageSurface(width, height, format, pool, 0, surface);
}

DspResult CGlDevice::CreateVertexDeclaration(const SDspVertexElement9* elements,
                                             IDspVertexDeclaration9** declaration) {
  if (!elements || !declaration) return D3DERR_INVALIDCALL;
  std::vector<SDspVertexElement9> list;
  // At most 64 elements and the end marker; a list without one is refused.
  for (size_t i = 0; i <= 64; ++i) {
    // Added before the test, so the stored list includes the end element, as GetElements promises.
    list.push_back(elements[i]);
    if (IsDeclEnd(elements[i])) {
      *declaration = new CGlDeclaration(this, std::move(list), NextId());
      return D3D_OK;
    }
    // Checked after the end test because the end element itself has a stream number outside the 16
    // allowed.
    if (!GlKnownDeclType(elements[i].type) || elements[i].stream >= 16) return D3DERR_INVALIDCALL;
  }
  return D3DERR_INVALIDCALL;
}

DspResult CGlDevice::CreateVertexShader(const SDspProgramDesc& program, IDspVertexShader9** shader) {
  // The description names its own stage, and it must match the interface handed out, or a pixel
  // program could be bound as a vertex shader.
  if (!shader || program.stage != EDspShaderStage::Vertex) return D3DERR_INVALIDCALL;
  *shader = new CGlShader(this, program, NextId());
  return D3D_OK;
}

DspResult CGlDevice::CreatePixelShader(const SDspProgramDesc& program, IDspPixelShader9** shader) {
  if (!shader || program.stage != EDspShaderStage::Pixel) return D3DERR_INVALIDCALL;
  *shader = new CGlShader(this, program, NextId());
  return D3D_OK;
}

// Objects going away leave the bindings and caches that name them.
void CGlDevice::ForgetTexture(const CGlTexture* texture) {
  // Bindings hold plain pointers without references, so a texture that goes away must be taken out
  // of each stage it is bound to.
  for (auto*& t : m_textures) {
    if (t == texture) t = nullptr;
  }
}

// Empties every slot that names the surface, slot 0 included, and marks the targets dirty so GL
// detaches it at the next BindTargets.
void CGlDevice::ForgetSurface(const CGlSurface* surface) {
  for (auto*& t : m_targets) {
    if (t == surface) {
      t = nullptr;
      m_targetsDirty = true;
    }
  }
  if (m_depth == surface) {
    m_depth = nullptr;
    m_targetsDirty = true;
  }
}

void CGlDevice::ForgetBuffer(const CGlBuffer* buffer) {
  for (auto& s : m_streams) {
    // One buffer can feed several streams, so all of them are searched.
    if (s.buffer == buffer) s.buffer = nullptr;
  }
  if (m_indices == buffer) m_indices = nullptr;
}

void CGlDevice::ForgetDeclaration(const CGlDeclaration* declaration) {
  if (m_declaration == declaration) m_declaration = nullptr;
  // Linked programs remember attribute locations by declaration id; the entry would be dead weight
  // once the declaration is gone.
  for (auto& [key, p] : m_programs) p.locations.erase(declaration->Id());
}

// Unbinds the shader and deletes the linked programs it is part of. Programs are keyed by the
// vertex and pixel shader ids, so one shader can be in several: when 7 goes, both (7, 9) and (7,
// 12) go.
void CGlDevice::ForgetShader(const CGlShader* shader) {
  if (m_vertexShader == shader) m_vertexShader = nullptr;
  if (m_pixelShader == shader) m_pixelShader = nullptr;
  for (auto it = m_programs.begin(); it != m_programs.end();) {
    if (it->first.first == shader->Id() || it->first.second == shader->Id()) {
      MakeCurrent();
      if (it->second.name) glDeleteProgram(it->second.name);
      // Erasing invalidates the iterator, so the loop goes on from the one returned instead of
      // stepping forward.
      it = m_programs.erase(it);
    } else {
      ++it;
    }
  }
}
