// The terrain's programs, one section per class (TRN_* the class). Vertex
// registers read from the display core: c3-c6 world to clip (rows dotted with
// the point), c7 the eye; the class parameters at the registers of the
// variant's map (REG_* defines), samplers at the stages of the map (S_*).
// A scale/offset named as one entry is (scale x, scale y, offset x, offset y).
//
// Near vertices: position = cell (x, y), texture set 0 = (slot value,
// height). Patch vertices: set 0 = grid (c, r), set 4 = height; a patch
// vertex's cell is (c, r) + patch origin / cell size (the world origin of
// cell (0, 0) is 0). Light map vertices: position (x, z), normal = colour,
// set 0 = (u, v).

#ifdef MB_VERTEX
in vec4 in_POSITION0;
in vec4 in_NORMAL0;
in vec4 in_TEXCOORD0;
in vec4 in_TEXCOORD4;

vec4 Clip(vec4 p) { return vec4(dot(p, c[3]), dot(p, c[4]), dot(p, c[5]), dot(p, c[6])); }

vec2 ScaleOffset(vec2 a, vec4 so) { return a * so.xy + so.zw; }
vec2 ScaleOffset2(vec2 a, vec4 s, vec4 o) { return a * s.xy + o.xy; }

// The transition texture's coordinates from a slot value: the fraction, and
// the whole part over three.
vec2 Transition(float s) {
  float f = fract(s);
  return vec2(f, (s - f) * 0.333333);
}

// Transmittance per channel: 2^(-f k) with f the fog polynomial of the
// distance (never below 0) and k the extinction times log2 e.
vec3 Transmittance(vec4 p, vec4 polynomial, vec4 k) {
  float d = length(p.xyz - c[7].xyz);
  float f = max(polynomial.x + d * (polynomial.y + d * polynomial.z), 0.0);
  return exp2(-f * k.rgb);
}

#if defined(TRN_NEAR)
// (cell size x, cell size z) and (origin x, origin z).
vec4 World(vec2 size, vec2 origin, out vec2 cell) {
  cell = in_POSITION0.xy;
  return vec4(cell.x * size.x + origin.x, in_TEXCOORD0.y, cell.y * size.y + origin.y, 1.0);
}
#elif defined(TRN_PATCH)
vec4 World(vec2 size, vec2 origin, out vec2 cell) {
  cell = in_TEXCOORD0.xy + origin / size;
  return vec4(in_TEXCOORD0.x * size.x + origin.x, in_TEXCOORD4.x, in_TEXCOORD0.y * size.y + origin.y, 1.0);
}
#endif

#if defined(TRN_VS_TERRAIN) || defined(TRN_VS_FLAT)
// Sets 0-2: the three layers' coordinates; set 3: the transition's.
void LayerSets(vec2 cell) {
  T0 = vec4(ScaleOffset2(cell, c[REG_L1_SCALE], c[REG_L1_OFFSET]), 0.0, 1.0);
  T1 = vec4(ScaleOffset2(cell, c[REG_L2_SCALE], c[REG_L2_OFFSET]), 0.0, 1.0);
  T2 = vec4(ScaleOffset2(cell, c[REG_L3_SCALE], c[REG_L3_OFFSET]), 0.0, 1.0);
  T3 = vec4(Transition(in_TEXCOORD0.x), 0.0, 1.0);
}
#endif

#ifdef TRN_VS_TERRAIN
void vs_main() {
  vec2 cell;
  vec4 p = World(c[REG_POS_SCALE].xy, c[REG_POS_OFFSET].xy, cell);
  gl_Position = Clip(p);
  LayerSets(cell);
}
#endif

#ifdef TRN_VS_FLAT
// No camera: the cell maps straight onto the target.
void vs_main() {
  vec2 cell = in_POSITION0.xy;
  gl_Position = vec4(ScaleOffset2(cell, c[REG_POS_SCALE], c[REG_POS_OFFSET]), 0.0, 1.0);
  LayerSets(cell);
}
#endif

#ifdef TRN_VS_LOD
void vs_main() {
  vec2 cell;
  vec4 p = World(c[REG_CELL_SIZE].xy, c[REG_ORIGIN].xy, cell);
  gl_Position = Clip(p);
  T0 = vec4(ScaleOffset2(in_TEXCOORD0.xy, c[REG_LOD_SCALE], c[REG_LOD_OFFSET]), 0.0, 1.0);
}
#endif

#ifdef TRN_VS_LIGHT
void vs_main() {
  vec2 cell;
  vec4 p = World(c[REG_CELL_SIZE].xy, c[REG_ORIGIN].xy, cell);
  gl_Position = Clip(p);
  T0 = vec4(ScaleOffset2(cell, c[REG_NORMAL_SCALE], c[REG_NORMAL_OFFSET]), 0.0, 1.0);
  T1 = vec4(ScaleOffset2(cell, c[REG_LIGHT_SCALE], c[REG_LIGHT_OFFSET]), 0.0, 1.0);
  T2 = vec4(dot(p, c[REG_PREV_ROW1]), dot(p, c[REG_PREV_ROW2]), 0.0, 1.0);
  T3 = vec4(dot(p, c[REG_CUR_ROW1]), dot(p, c[REG_CUR_ROW2]), 0.0, 1.0);
  C0 = vec4(Transmittance(p, c[REG_FOG_POLY], c[REG_FOG_EXT]), 1.0);
}
#endif

#ifdef TRN_VS_FOG
void vs_main() {
  vec2 cell;
  vec4 p = World(c[REG_CELL_SIZE].xy, c[REG_ORIGIN].xy, cell);
  gl_Position = Clip(p);
  T0 = vec4(p.xyz - c[7].xyz, 1.0);
  T1 = vec4(ScaleOffset2(cell, c[REG_LIGHT_SCALE], c[REG_LIGHT_OFFSET]), 0.0, 1.0);
  C0 = vec4(1.0 - Transmittance(p, c[REG_FOG_POLY], c[REG_FOG_EXT]), 1.0);
}
#endif

#ifdef TRN_VS_MERGED
// The layer, light and fog passes in one: the ground's coordinates (near: the
// layers' and the transition's; patches: the LOD texture's), the maps', both
// sun-shadow sets, the view vector; colour = transmittance.
void vs_main() {
  vec2 cell;
  vec4 p = World(c[REG_CELL_SIZE].xy, c[REG_ORIGIN].xy, cell);
  gl_Position = Clip(p);
#ifdef TRN_NEAR
  T0 = vec4(ScaleOffset(cell, c[REG_GROUND_SO]), 0.0, 1.0);
  T1 = vec4(Transition(in_TEXCOORD0.x), 0.0, 1.0);
#else
  T0 = vec4(ScaleOffset(in_TEXCOORD0.xy, c[REG_GROUND_SO]), 0.0, 1.0);
#endif
  T2 = vec4(ScaleOffset(cell, c[REG_NORMAL_SO]), 0.0, 1.0);
  T3 = vec4(ScaleOffset(cell, c[REG_LIGHT_SO]), 0.0, 1.0);
  T4 = vec4(dot(p, c[REG_PREV_ROW1]), dot(p, c[REG_PREV_ROW2]), dot(p, c[REG_CUR_ROW1]), dot(p, c[REG_CUR_ROW2]));
  T5 = vec4(p.xyz - c[7].xyz, 1.0);
  C0 = vec4(Transmittance(p, c[REG_FOG_POLY], c[REG_FOG_EXT]), 1.0);
}
#endif

#ifdef TRN_VS_RTSM
void vs_main() {
  vec2 cell;
  vec4 p = World(c[REG_CELL_SIZE].xy, c[REG_ORIGIN].xy, cell);
  gl_Position = Clip(p);
  T0 = vec4(0.0, 0.0, dot(p, c[REG_DEPTH_ROW]), 1.0);
}
#endif

#ifdef TRN_VS_LIGHTMAP
// The point (X, Y) at depth 0 of the light map: the scale and offset give
// clip coordinates themselves (the view's camera is no part of it; its
// perspective would put every point at w = 0).
void vs_main() {
  vec2 q = ScaleOffset2(in_POSITION0.xy, c[REG_POS_SCALE], c[REG_POS_OFFSET]);
  gl_Position = vec4(q, 0.0, 1.0);
  T2 = vec4(in_NORMAL0.rgb * 0.5, 1.0);
  T0 = vec4(in_TEXCOORD0.xy, 0.0, 1.0);
}
#endif

#ifdef TRN_VS_SP
// Single pass: the map coordinates, both sun-shadow sets, the view vector
// and the projective shadow-map coordinates; colour = transmittance.
void vs_main() {
  vec2 cell;
  vec4 p = World(c[REG_CELL].xy, c[REG_CELL].zw, cell);
  gl_Position = Clip(p);
  vec4 previous = vec4(dot(p, c[REG_PREV_ROW1]), dot(p, c[REG_PREV_ROW2]), 0.0, 1.0);
  vec4 current = vec4(dot(p, c[REG_CUR_ROW1]), dot(p, c[REG_CUR_ROW2]), 0.0, 1.0);
  vec4 shadow = vec4(dot(p, c[REG_SHADOW_ROW1]), dot(p, c[REG_SHADOW_ROW2]), dot(p, c[REG_SHADOW_ROW3]),
                     dot(p, c[REG_SHADOW_ROW4]));
  vec4 normalMap = vec4(ScaleOffset(cell, c[REG_NORMAL_SO]), 0.0, 1.0);
  vec4 lightMap = vec4(ScaleOffset(cell, c[REG_LIGHT_SO]), 0.0, 1.0);
  vec4 view = vec4(p.xyz - c[7].xyz, 1.0);
#ifdef TRN_NEAR
  T0 = vec4(ScaleOffset(cell, c[REG_LAYER_SO]), 0.0, 1.0);
  T1 = vec4(Transition(in_TEXCOORD0.x), 0.0, 1.0);
  T2 = normalMap;
  T3 = lightMap;
  T4 = previous;
  T5 = current;
  T6 = view;
  T7 = shadow;
#else
  T0 = vec4(ScaleOffset(in_TEXCOORD0.xy, c[REG_LOD_SO]), 0.0, 1.0);
  T1 = normalMap;
  T2 = lightMap;
  T3 = previous;
  T4 = current;
  T5 = view;
  T6 = shadow;
#endif
  C0 = vec4(Transmittance(p, c[REG_FOG_POLY], c[REG_FOG_EXT]), 1.0);
}
#endif
#endif

#ifdef MB_PIXEL
// Samplers by stage; the sky's radiance cube is a cube sampler at S_SKY.
#ifdef S_SKY
#define SKY_STAGE S_SKY
#else
#define SKY_STAGE 99
#endif
#if SKY_STAGE == 0
uniform samplerCube s0;
#else
uniform sampler2D s0;
#endif
#if SKY_STAGE == 1
uniform samplerCube s1;
#else
uniform sampler2D s1;
#endif
#if SKY_STAGE == 2
uniform samplerCube s2;
#else
uniform sampler2D s2;
#endif
#if SKY_STAGE == 3
uniform samplerCube s3;
#else
uniform sampler2D s3;
#endif
#if SKY_STAGE == 4
uniform samplerCube s4;
#else
uniform sampler2D s4;
#endif
#if SKY_STAGE == 5
uniform samplerCube s5;
#else
uniform sampler2D s5;
#endif
#if SKY_STAGE == 6
uniform samplerCube s6;
#else
uniform sampler2D s6;
#endif
#if SKY_STAGE == 7
uniform samplerCube s7;
#else
uniform sampler2D s7;
#endif
#if SKY_STAGE == 8
uniform samplerCube s8;
#else
uniform sampler2D s8;
#endif
#if SKY_STAGE == 9
uniform samplerCube s9;
#else
uniform sampler2D s9;
#endif
#define STAGE_(n) s##n
#define STAGE(n) STAGE_(n)
#ifdef S_SKY
#define SKY STAGE(S_SKY)
#endif

// A class with one sun-shadow stage reads both maps from its two channels.
#ifdef S_SUN
#define S_SUN_CURRENT S_SUN
#define S_SUN_PREVIOUS S_SUN
#endif

#ifdef S_LAYER1
// Layers 1, 2 and 3 (ascending texture index) weighted by the transition
// texel's red, blue and green.
vec4 LayerBlend(vec4 w, vec2 uv1, vec2 uv2, vec2 uv3) {
  return texture(STAGE(S_LAYER1), uv1) * w.r + texture(STAGE(S_LAYER2), uv2) * w.b +
         texture(STAGE(S_LAYER3), uv3) * w.g;
}
#endif

#ifdef S_SUN_CURRENT
// The sun-shadow factor between the previous and the current map.
float SunShadow(float blend, vec2 previous, vec2 current) {
  return blend * texture(STAGE(S_SUN_CURRENT), current).b +
         (1.0 - blend) * texture(STAGE(S_SUN_PREVIOUS), previous).a;
}
#endif

#ifdef TRN_PS_TERRAIN
vec4 ps_main() { return vec4(LayerBlend(texture(STAGE(S_TRANSITION), T3.xy), T0.xy, T1.xy, T2.xy).rgb, 1.0); }
#endif

#ifdef TRN_PS_FLAT
vec4 ps_main() {
  vec4 a = LayerBlend(texture(STAGE(S_TRANSITION), T3.xy), T0.xy, T1.xy, T2.xy);
#if MB_MODEL >= 20
  // Stored as the square root: the far single-pass program squares it back.
  a.rgb = sqrt(a.rgb);
#endif
  return a;
}
#endif

#ifdef TRN_PS_LOD
vec4 ps_main() { return vec4(texture(STAGE(S_LOD), T0.xy).rgb, 1.0); }
#endif

#ifdef TRN_PS_WIRE
vec4 ps_main() { return c[REG_COLOR]; }
#endif

#if defined(TRN_PS_LIGHT) || defined(TRN_PS_MERGED)
// The light pass's colour from the normal-map and light-map texels, the sun
// shadow and the transmittance t; twice it multiplies the terrain colour.
vec3 GroundLight(vec4 n, vec4 m, float s, vec3 t) {
  vec3 normal = 2.0 * n.rgb - 1.0;
  vec3 a = clamp(dot(normal, c[REG_LIGHT_DIR].xyz), 0.0, 1.0) * s * c[REG_DIRECT].rgb;
  vec3 b = c[REG_AMBIENT].rgb * n.a;
#if MB_MODEL >= 14
  vec3 r = clamp(b * (1.0 - a) + a, 0.0, 1.0);
  r = clamp(m.rgb * (1.0 - r) + r, 0.0, 1.0);
  return clamp(r * t, 0.0, 1.0) * m.a;
#else
  return (a + b + m.rgb) * t * m.a;
#endif
}
#endif

#ifdef TRN_PS_LIGHT
// The blend doubles the product with the terrain colour.
vec4 ps_main() {
  vec4 n = texture(STAGE(S_NORMAL), T0.xy);
  vec4 m = texture(STAGE(S_LIGHTMAP), T1.xy);
  float s = SunShadow(c[REG_BLEND].x, T2.xy, T3.xy);
  return vec4(GroundLight(n, m, s, C0.rgb), 1.0);
}
#endif

#ifdef TRN_PS_MERGED
// A colour as an eight-bit target holds it, 0 to 255.
vec3 Stored(vec3 x) { return floor(clamp(x, 0.0, 1.0) * 255.0 + 0.5); }

// What the three passes leave in an eight-bit target: the terrain colour
// stored, times the stored light twice over (each product rounded, the sum
// saturated, as the blend does), then the stored fog colour added.
vec4 ps_main() {
#ifdef TRN_NEAR
  vec3 ground = LayerBlend(texture(STAGE(S_TRANSITION), T1.xy), T0.xy, T0.xy, T0.xy).rgb;
#else
  vec3 ground = texture(STAGE(S_LOD), T0.xy).rgb;
#endif
  vec4 n = texture(STAGE(S_NORMAL), T2.xy);
  vec4 m = texture(STAGE(S_LIGHTMAP), T3.xy);
  float s = SunShadow(c[REG_BLEND].x, T4.xy, T4.zw);
  vec3 light = GroundLight(n, m, s, C0.rgb);
  vec3 fog = texture(SKY, T5.xyz).rgb * (1.0 - C0.rgb) * m.a;
  vec3 lit = min(2.0 * floor(Stored(ground) * Stored(light) / 255.0 + 0.5), 255.0);
  return vec4(min(lit + Stored(fog), 255.0) / 255.0, 1.0);
}
#endif

#ifdef TRN_PS_FOG
vec4 ps_main() {
  vec3 sky = texture(SKY, T0.xyz).rgb;
  return vec4(sky * C0.rgb * texture(STAGE(S_LIGHTMAP), T1.xy).a, 1.0);
}
#endif

#ifdef TRN_PS_LIGHTMAP
vec4 ps_main() { return vec4(texture(STAGE(S_SPOT), T0.xy).rgb * T2.rgb * 2.0, 1.0); }
#endif

#ifdef TRN_PS_SHOW_TRANSITION
vec4 ps_main() { return texture(STAGE(S_TRANSITION), T1.xy); }
#endif

#ifdef TRN_PS_SP
#ifdef TRN_NEAR
#define V_NORMAL T2
#define V_LIGHT T3
#define V_PREVIOUS T4
#define V_CURRENT T5
#define V_VIEW T6
#define V_SHADOW T7
#else
#define V_NORMAL T1
#define V_LIGHT T2
#define V_PREVIOUS T3
#define V_CURRENT T4
#define V_VIEW T5
#define V_SHADOW T6
#endif

#ifdef SHADOW
const vec2 kTaps[12] = vec2[12](
    vec2(-0.0000375, 0.00007875), vec2(0.00013275, 0.00048525), vec2(0.000513, 0.00020475),
    vec2(0.00060825, 0.00031575), vec2(-0.00031875, -0.00068625), vec2(-0.000519, -0.000651),
    vec2(0.0004065, 0.00111825), vec2(0.000855, -0.000909), vec2(-0.000906, -0.0008985),
    vec2(-0.00139125, -0.000003), vec2(-0.00056475, 0.00128925), vec2(0.00057975, -0.0015315));
// Lit (1) where the fragment's shadow depth lies below the stored one; the
// irregular programs average IRREGULAR taps.
float ShadowFactor() {
  vec2 uv = V_SHADOW.xy / V_SHADOW.w;
#ifdef IRREGULAR
  float lit = 0.0;
  for (int i = 0; i < IRREGULAR; ++i) lit += V_SHADOW.z < texture(STAGE(S_SHADOW), uv + kTaps[i]).r ? 1.0 : 0.0;
  return lit / float(IRREGULAR);
#else
  return V_SHADOW.z < texture(STAGE(S_SHADOW), uv).r ? 1.0 : 0.0;
#endif
}
#endif

vec4 ps_main() {
#ifdef TRN_NEAR
  vec4 a = LayerBlend(texture(STAGE(S_TRANSITION), T1.xy), T0.xy, T0.xy, T0.xy);
  float mask = a.a * a.a;
#else
  vec4 a = texture(STAGE(S_LOD), T0.xy);
  a *= a;
  float mask = a.a;
#endif
  vec4 n = texture(STAGE(S_NORMAL), V_NORMAL.xy);
  float s = SunShadow(c[REG_BLEND].x, V_PREVIOUS.xy, V_CURRENT.xy);
  vec3 normal = normalize(2.0 * n.rgb - 1.0) * s;
  float diffuse = clamp(dot(normal, c[REG_LIGHT_DIR].xyz), 0.0, 1.0);
  float specular = pow(clamp(dot(normal, c[REG_SPECULAR_DIR].xyz), 0.0, 1.0), 16.0) * diffuse;
  float l = 1.0;
#ifdef SHADOW
  l = ShadowFactor();
#endif
  vec4 m = texture(STAGE(S_LIGHTMAP), V_LIGHT.xy);
  m *= m;
  vec3 light = m.rgb * 9.0 + c[REG_AMBIENT].rgb * n.a + c[REG_DIRECT].rgb * l * diffuse;
  vec3 colour = a.rgb * light + specular * c[REG_SPECULAR].rgb * l * mask;
  vec3 t = C0.rgb;
  vec3 fogged = t * colour + (1.0 - t) * texture(SKY, V_VIEW.xyz).rgb;
  vec3 rgb = fogged * m.a;
  return vec4(rgb, dot(vec4(rgb, 1.0), c[REG_ALPHA_A] + c[REG_ALPHA_B]));
}
#endif
#endif
