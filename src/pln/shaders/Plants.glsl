// Trees: branches (PLN_BRANCH), fronds (PLN_FROND) and leaf cards (PLN_LEAF),
// bent by the wind's matrices; PLN_VS the colour pass, PLN_RTSM the shadow
// map, PLN_PS the colour (SHADOW one tap, IRREGULAR the averaged taps), and
// PLN_BB_VS/PLN_BB_PS the camera-facing billboard quads.
//
// Vertex registers: c0-c2 world rows, c3-c6 world to clip, c8.x normal scale;
// REG_AMB (ground, sky) and REG_DIR (direction, colour) from the lights;
// REG_SHADOW0-3 the shadow rows; REG_WIND four wind matrices and REG_ANGLES
// four leaf-angle matrices (four rows each); REG_BILLBOARD the leaf
// billboard table; REG_FROND the frond light pair (a, b); REG_LEAF the leaf
// normal's offset (xyz) and scale (w), normalised after; in the shadow map
// REG_DEPTH the depth row, REG_LIGHT the light direction and REG_BIAS the
// slope bias pair. Pixel: REG_FADE the node's fade, the texture and the
// shadow map at their samplers.
// Varyings: T0 texture coordinates (T0.z the depth in the shadow map), T1
// shadow coordinates, C0 ambient, C1 sun.

#ifdef MB_VERTEX
in vec4 in_POSITION0;
in vec4 in_NORMAL0;
in vec4 in_TEXCOORD0;
in vec4 in_TEXCOORD1;
in vec4 in_TEXCOORD2;
in vec4 in_BINORMAL0;
in vec4 in_COLOR0;

#if defined(PLN_VS) || defined(PLN_RTSM)
// p' = p + w (M_k p - p).
vec4 PlnWind(vec3 p, vec2 wind) {
  int k = REG_WIND + 4 * int(wind.x);
  vec4 q = vec4(p, 1.0);
  vec3 m = vec3(dot(q, c[k]), dot(q, c[k + 1]), dot(q, c[k + 2]));
  return vec4(p + wind.y * (m - p), 1.0);
}

vec2 PlnWindInput() {
#ifdef PLN_LEAF
  return in_TEXCOORD1.xy;
#else
  return in_TEXCOORD2.xy;
#endif
}

// World position; leaves add their corner turned by their leaf-angle matrix.
vec4 PlnWorld() {
  vec4 p = PlnWind(in_POSITION0.xyz, PlnWindInput());
  vec4 world = vec4(dot(p, c[0]), dot(p, c[1]), dot(p, c[2]), 1.0);
#ifdef PLN_LEAF
  vec3 corner = c[REG_BILLBOARD + int(in_BINORMAL0.x)].xyz * in_BINORMAL0.y;
  int a = REG_ANGLES + 4 * int(in_BINORMAL0.z);
  world.xyz += vec3(dot(corner, c[a].xyz), dot(corner, c[a + 1].xyz), dot(corner, c[a + 2].xyz));
#endif
  return world;
}
#endif

#ifdef PLN_VS
void vs_main() {
  vec4 world = PlnWorld();
  gl_Position = vec4(dot(world, c[3]), dot(world, c[4]), dot(world, c[5]), dot(world, c[6]));
  vec3 normal = in_NORMAL0.xyz;
  vec3 n = normalize(vec3(dot(normal, c[0].xyz), dot(normal, c[1].xyz), dot(normal, c[2].xyz)) * c[8].x);
#ifdef PLN_LEAF
  // A normal straight down folds to nothing: no direction, so no NaN either.
  n = n * c[REG_LEAF].w + c[REG_LEAF].xyz;
  n /= max(length(n), 1e-4);
#endif
  float d = dot(c[REG_DIR].xyz, n);
#if defined(PLN_BRANCH)
  float lit = max(0.0, d);
#elif defined(PLN_FROND)
  float lit = max(0.0, c[REG_FROND].x * d + c[REG_FROND].y);
#else
  float lit = max(0.0, 0.75 * d + 0.25);
#endif
  T0 = vec4(in_TEXCOORD0.xy, 0.0, 1.0);
  T1 = vec4(dot(world, c[REG_SHADOW0]), dot(world, c[REG_SHADOW1]), dot(world, c[REG_SHADOW2]),
            dot(world, c[REG_SHADOW3]));
  C0 = vec4(c[REG_AMB].rgb + c[REG_AMB + 1].rgb * n.y, 1.0);
  C1 = vec4(lit * c[REG_DIR + 1].rgb, 1.0);
}
#endif

#ifdef PLN_RTSM
void vs_main() {
  vec4 world = PlnWorld();
  gl_Position = vec4(dot(world, c[3]), dot(world, c[4]), dot(world, c[5]), dot(world, c[6]));
  float depth = dot(world, c[REG_DEPTH]);
#ifndef PLN_LEAF
  // Slope-scaled bias: steeper to the light, more.
  float k = dot(normalize(in_NORMAL0.xyz), c[REG_LIGHT].xyz);
  depth += c[REG_BIAS].x + c[REG_BIAS].y * sqrt(max(1.0 - k * k, 0.0)) / (abs(k) + 0.0625);
#endif
  // As the display core's shadow-map pixel program reads it.
  T0 = vec4(in_TEXCOORD0.xy, depth, 1.0);
}
#endif

#ifdef PLN_BB_VS
void vs_main() {
  vec4 world = vec4(in_POSITION0.xyz, 1.0);
  gl_Position = vec4(dot(world, c[3]), dot(world, c[4]), dot(world, c[5]), dot(world, c[6]));
  T0 = vec4(in_TEXCOORD0.xy, 0.0, 1.0);
  C0 = in_COLOR0;
}
#endif
#endif

#ifdef MB_PIXEL
uniform sampler2D s0;
#if defined(SHADOW)
uniform sampler2D s1;
#endif

#if defined(PLN_PS)
#ifdef SHADOW
const vec2 kPlnTaps[12] = vec2[12](
    vec2(-0.0000375, 0.00007875), vec2(0.00013275, 0.00048525), vec2(0.000513, 0.00020475),
    vec2(0.00060825, 0.00031575), vec2(-0.00031875, -0.00068625), vec2(-0.000519, -0.000651),
    vec2(0.0004065, 0.00111825), vec2(0.000855, -0.000909), vec2(-0.000906, -0.0008985),
    vec2(-0.00139125, -0.000003), vec2(-0.00056475, 0.00128925), vec2(0.00057975, -0.0015315));
float PlnLit() {
  vec2 uv = T1.xy / T1.w;
#ifdef IRREGULAR
  float lit = 0.0;
  for (int i = 0; i < IRREGULAR; ++i) lit += T1.z < texture(s1, uv + kPlnTaps[i]).r ? 1.0 : 0.0;
  return lit / float(IRREGULAR);
#else
  return T1.z < texture(s1, uv).r ? 1.0 : 0.0;
#endif
}
#else
float PlnLit() { return 1.0; }
#endif

vec4 ps_main() {
  vec4 t = texture(s0, T0.xy);
#if MB_MODEL >= 20 && !defined(PLN_BRANCH)
  if (t.a < c[REG_FADE].x) discard;
#endif
#if MB_MODEL >= 20
  vec3 rgb = t.rgb * (C0.rgb + C1.rgb * PlnLit());
  return vec4(rgb, dot(vec4(rgb, 1.0), c[REG_ALPHA0] * t.a + c[REG_ALPHA1]));
#else
  return vec4(t.rgb * (C0.rgb + C1.rgb), t.a);
#endif
}
#endif

#if defined(PLN_BB_PS)
vec4 ps_main() { return texture(s0, T0.xy) * C0; }
#endif
#endif
