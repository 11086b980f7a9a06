// Particles: every particle of a system computed from the system's time and
// settings, the particle's random values of the shared mesh (P and N random
// unit vectors, T in [-0.5, 0.5) x [-1, 1) x [0, 1), K a random colour per
// corner) and a 48-point trail of the system's past positions. EMITTER_VS
// (LEGACY: the old format) and SATELLITE_VS; model 1.1 leaves out the
// corner rotation and the soft outputs and passes the colour in C0.
// Model 2.0 varyings: T0 texture coordinate, T1 colour, T2 projective
// screen coordinate, T3 (particle depth, fade scale).
// The pixel classes: FAMILY_A, _B, _P or _M; COLOR_TEX for colour
// textures, SOFT for the fade against the scene depth.

#ifdef MB_VERTEX
in vec4 in_POSITION0;
in vec4 in_NORMAL0;
in vec4 in_COLOR0;
in vec4 in_TEXCOORD0;
in vec4 in_TEXCOORD1;
in vec4 in_TANGENT0;

vec3 PtlTrail(float x) {
  float f = 47.0 * clamp(x, 0.0, 1.0);
  int k = int(min(floor(f), 46.0));
  vec3 a = c[REG_TRAIL + k].xyz;
  vec3 b = c[REG_TRAIL + k + 1].xyz;
  return a + (f - float(k)) * (b - a);
}

vec2 PtlTexture(float z) {
  int frame = int(clamp(floor(3.0 * z), 0.0, 2.0));
  vec4 f = c[REG_FRAMES + frame];
  return in_TEXCOORD0.xy * f.zw + f.xy;
}

vec4 PtlView(vec3 p) {
  vec4 q = vec4(p, 1.0);
  return vec4(dot(q, c[REG_WORLD_VIEW]), dot(q, c[REG_WORLD_VIEW + 1]), dot(q, c[REG_WORLD_VIEW + 2]), 1.0);
}

void PtlOutput(vec4 view, vec2 uv, vec4 colour, float fadeScale) {
  vec4 p = vec4(dot(view, c[REG_PROJECTION]), dot(view, c[REG_PROJECTION + 1]), dot(view, c[REG_PROJECTION + 2]),
                dot(view, c[REG_PROJECTION + 3]));
  gl_Position = p;
#if MB_MODEL >= 20
  T0 = vec4(uv, 0.0, 1.0);
  T1 = colour;
#ifdef REG_SCREEN
  T2 = p.x * c[REG_SCREEN] + p.y * c[REG_SCREEN + 1] + p.z * c[REG_SCREEN + 2] + p.w * c[REG_SCREEN + 3];
  T3 = vec4(view.z * c[REG_SOFT].x + c[REG_SOFT].y, fadeScale, 0.0, 1.0);
#endif
#else
  T0 = vec4(uv, 0.0, 1.0);
  C0 = clamp(colour, 0.0, 1.0);
#endif
}
#endif

#if defined(MB_VERTEX) && defined(EMITTER_VS)
vec3 PtlLight(vec3 world, vec3 n) {
  vec3 light = c[REG_AMB].rgb + n.y * c[REG_AMB + 1].rgb;
#ifdef REG_DIR
  light += c[REG_DIR + 1].rgb * max(0.0, 0.5 + 0.5 * dot(n, c[REG_DIR].xyz));
#endif
#ifdef POINT_LIGHTS
  for (int k = 0; k < POINT_LIGHTS; ++k) {
    vec4 lp = c[REG_POINT + 2 * k];
    vec3 d = lp.xyz - world;
    float d2 = dot(d, d);
    vec3 l = d * inversesqrt(max(d2, 1e-12));
    light += c[REG_POINT + 2 * k + 1].rgb * max(0.0, 0.5 + 0.5 * dot(n, l)) * max(0.0, 1.0 - lp.w * d2) /
             (1.0 + 31.0 * lp.w * d2);
  }
#endif
  return light;
}

void vs_main() {
  vec3 P = in_POSITION0.xyz, N = in_NORMAL0.xyz, T = in_TANGENT0.xyz;
  vec4 K = in_COLOR0;
  float phase = T.x * c[REG_PHASE_ROTATION].x + c[REG_PLAYBACK].x;
  float age = phase - floor(phase);
  float life = age * c[REG_COLOR_RANDOM].w + c[REG_COLOR_RANDOM].z;
  float h = c[REG_WEIGHT].x, m = c[REG_WEIGHT].y;
  float s = h * pow(age, 8.0) + (1.0 - h) * (age > 0.0 ? pow(age, 0.125) : 0.0);
  float a = m * s + (1.0 - m) * age;
  vec3 position = P * c[REG_GEOMETRY].xyz +
                  N * c[REG_FORCE_SPREAD].xyz * life * (1.0 - c[REG_FORCE_SPREAD].w * T.z) +
                  life * c[REG_FORCE].xyz + life * life * c[REG_GRAVITY].xyz;
  position += PtlTrail(life);
  vec4 view = PtlView(position);
  float size = c[REG_SIZE].x + a * c[REG_SIZE].y;
#ifdef LEGACY
  float sizeFactor = T.y * c[REG_SIZE_RANDOM].x + c[REG_SIZE_RANDOM].y;
#else
  float sizeFactor = T.z * c[REG_SIZE_RANDOM].x + c[REG_SIZE_RANDOM].y;
#endif
  vec2 corner = in_TEXCOORD1.xy;
#if MB_MODEL >= 20
  float angle = c[REG_PHASE_ROTATION].z * N.x + c[REG_PHASE_ROTATION].w;
  angle = angle - 6.28318531 * floor((angle + 3.14159265) / 6.28318531);
  float ca = cos(angle), sa = sin(angle);
  corner = vec2(corner.x * ca - corner.y * sa, corner.x * sa + corner.y * ca);
#endif
  view.xy += corner * (size * sizeFactor);
  vec3 world = vec3(dot(vec4(position, 1.0), c[0]), dot(vec4(position, 1.0), c[1]), dot(vec4(position, 1.0), c[2]));
  vec3 light = PtlLight(world, N);
  vec4 colour = c[REG_START_COLOR] + a * c[REG_COLOR_CHANGE];
  vec3 randomness = (1.0 - K.rgb * c[REG_COLOR_RANDOM].x) * (1.0 - K.r * c[REG_COLOR_RANDOM].y);
  float radiance = exp2(c[REG_RADIANCE].x + a * c[REG_RADIANCE].y);
#ifdef LEGACY
  vec3 rgb = colour.rgb * randomness * radiance;
  rgb *= mix(vec3(1.0), light, c[REG_PHASE_ROTATION].y);
  vec4 outColour = clamp(vec4(rgb, colour.a), 0.0, 1.0);
  float fade = c[REG_SOFT].w / sizeFactor;
#else
  vec3 lit = colour.rgb * mix(vec3(1.0), light, c[REG_PHASE_ROTATION].y);
  vec3 emissive = c[REG_EMISSIVE_START].rgb + a * c[REG_EMISSIVE_CHANGE].rgb;
  vec3 rgb = (lit + emissive * radiance) * randomness;
  float opacity = 1.0;
  if (c[REG_RADIANCE].z > 0.0) {
    float extent = size * sizeFactor;
    opacity = (1.0 - exp2(-c[REG_RADIANCE].z / max(extent * extent, 1e-12))) * min(16.0 * (1.0 - age), 1.0);
  }
  vec4 outColour = vec4(rgb, colour.a * opacity);
  float fade = c[REG_SOFT].w / (size * sizeFactor);
#endif
  PtlOutput(view, PtlTexture(T.z), outColour, fade);
}
#endif

#if defined(MB_VERTEX) && defined(SATELLITE_VS)
void vs_main() {
  vec3 P = in_POSITION0.xyz, T = in_TANGENT0.xyz;
  vec4 K = in_COLOR0;
  float phase = T.x * c[REG_COLOR_RANDOM].y + c[REG_PLAYBACK].x;
  float age = phase - floor(phase);
  float sync = c[REG_SIZE].w;
  float s = T.x * sync + T.z * (1.0 - sync);
  float h = c[REG_WEIGHT].x, m = c[REG_WEIGHT].y;
  float as = abs(s);
  float q = m * (h * s * s * s * s + (1.0 - h) * (as > 0.0 ? pow(as, 0.125) : 0.0)) + (1.0 - m) * s;
  vec4 colour = c[REG_START_COLOR] + q * (c[REG_END_COLOR] - c[REG_START_COLOR]);
  float size = c[REG_SIZE].x + q * (c[REG_SIZE].y - c[REG_SIZE].x);
  vec3 o = sin((age + c[REG_ORBIT].xyz) * c[REG_ORBIT + 1].xyz);
  vec3 pulse = 1.0 + c[REG_SINE_SIZE].xyz * (o.y - 1.0) * 0.5;
  vec3 offset = o * pulse * c[REG_RADIUS].xyz;
  vec3 position = P * c[REG_GEOMETRY].xyz + offset + PtlTrail(age);
  vec4 view = PtlView(position);
  float sizeFactor = T.z * c[REG_SIZE_RANDOM].x + c[REG_SIZE_RANDOM].y;
  vec2 corner = in_TEXCOORD1.xy;
#if MB_MODEL >= 20
  vec2 r0 = c[REG_ROTATION].xy;
  corner = vec2(corner.x * r0.x + corner.y * r0.y, -corner.x * r0.y + corner.y * r0.x);
#endif
  view.xy += corner * size * sizeFactor;
  vec3 rgb = colour.rgb * (1.0 - c[REG_COLOR_RANDOM].x * (1.0 - K.rgb)) *
             (1.0 - c[REG_LUMINANCE_RANDOM].x * (1.0 - K.r));
  PtlOutput(view, PtlTexture(T.z), vec4(rgb, colour.a), c[REG_SOFT].w / sizeFactor);
}
#endif

#ifdef MB_PIXEL
uniform sampler2D s0;  // particle texture
#ifdef SOFT
uniform sampler2D s1;  // scene depth
#endif

vec4 ps_main() {
#if MB_MODEL >= 20
  vec4 colour = T1;
#else
  vec4 colour = C0;
#endif
  vec4 tex = texture(s0, T0.xy);
  float fade = 1.0;
#if defined(SOFT) && MB_MODEL >= 20
  float d = texture(s1, T2.xy / T2.w).r;
  fade = clamp(abs(d - T3.x) * T3.y, 0.0, 1.0);
#endif
#ifdef COLOR_TEX
  vec4 s = tex * colour;
  s.a *= fade;
#else
  vec4 s = vec4(colour.rgb, tex.a * colour.a * fade);
#endif
  vec4 M = c[REG_MULTIPLIER];
  vec4 A = c[REG_ADDEND];
#if defined(FAMILY_A)
  return vec4(s.rgb * s.a, s.a) * M + A;
#elif defined(FAMILY_B)
  vec4 r = s * M + A;
  return vec4(r.rgb * r.a, r.a);
#elif defined(FAMILY_P)
  return s.a * (s * M + A);
#else
  vec4 r = s * M + A;
#ifdef COLOR_TEX
  return vec4(1.0 - r.a * (1.0 - r.rgb), r.a);
#else
  return s.a * r + (1.0 - s.a);
#endif
#endif
}
#endif
