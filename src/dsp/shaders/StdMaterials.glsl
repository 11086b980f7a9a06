// The programs of the standard materials, one section per material: STD
// (lit and textured; pixel classes COBWEB, SHADOW, IRREGULAR = taps),
// SINGLE_COLOR (lit colour with highlights), MONO_COLOR, VERTEX_COLOR, FONT,
// TEXTURED (the textured material's display modes, TX_* the class).
// Vertex registers shared by every vertex program: c0-c2 object to world,
// c3-c6 world to clip, c7 camera, c8.x inverse scale; the class parameters at
// the registers of the variant's map, given as REG_* defines. Feature keys:
// SKINNED, DIRECTIONAL, POINT_LIGHTS (1, 2, 4, 8); MB_MODEL 11, 14 or 20.
#ifdef MB_VERTEX
in vec4 in_POSITION0;
in vec3 in_NORMAL0;
in vec4 in_TEXCOORD0;
in vec4 in_TEXCOORD1;
in vec4 in_COLOR0;
in vec4 in_COLOR1;
in vec4 in_BLENDWEIGHT0;
in vec4 in_BLENDINDICES0;

// Position and normal blended from four bones: colour-packed indices, z y x
// w, times 765.005859 give three times the bone.
void Skin(inout vec4 p, inout vec3 normal) {
#ifdef SKINNED
  ivec4 bone = ivec4(in_BLENDINDICES0.zyxw * 765.005859);
  vec3 sp = vec3(0.0);
  vec3 sn = vec3(0.0);
  for (int i = 0; i < 4; ++i) {
    int r = REG_PALETTE + bone[i];
    float w = in_BLENDWEIGHT0[i];
    sp += w * vec3(dot(p, c[r]), dot(p, c[r + 1]), dot(p, c[r + 2]));
    sn += w * vec3(dot(normal, c[r].xyz), dot(normal, c[r + 1].xyz), dot(normal, c[r + 2].xyz));
  }
  p = vec4(sp, 1.0);
  normal = sn;
#endif
}

// The world position; sets the clip position.
vec4 Transform(vec4 p) {
  vec4 world = vec4(dot(p, c[0]), dot(p, c[1]), dot(p, c[2]), 1.0);
  gl_Position = vec4(dot(world, c[3]), dot(world, c[4]), dot(world, c[5]), dot(world, c[6]));
  return world;
}

// The skinned vertex in the world (the clip position set) and its skinned
// object-space normal.
vec4 Place(out vec3 normal) {
  vec4 p = vec4(in_POSITION0.xyz, 1.0);
  normal = in_NORMAL0;
  Skin(p, normal);
  return Transform(p);
}

#ifdef REG_AMB
vec3 Ambient(float y) { return c[REG_AMB].rgb + c[REG_AMB + 1].rgb * y; }
vec3 Directional(vec3 n) { return max(dot(n, c[REG_DIR].xyz), 0.0) * c[REG_DIR + 1].rgb; }

// The diffuse sum of the point lights; `toward` collects the attenuated
// directions to them.
vec3 PointLights(vec3 n, vec3 world, out vec3 toward) {
  vec3 sum = vec3(0.0);
  toward = vec3(0.0);
#ifdef POINT_LIGHTS
  for (int k = 0; k < POINT_LIGHTS; ++k) {
    vec4 lp = c[REG_POINT + 2 * k];
    vec3 d = lp.xyz - world;
    float r2 = dot(d, d);
#if MB_MODEL >= 20
    float a = max(1.0 - r2 * lp.w, 0.0) / (1.0 + 31.0 * r2 * lp.w);
#else
    float a = max(1.0 - r2 * lp.w, 0.0);
    a *= a;
#endif
    vec3 l = d * inversesqrt(max(r2, 1e-12));
    sum += max(dot(n, l) * a, 0.0) * c[REG_POINT + 2 * k + 1].rgb;
    toward += l * a;
  }
#endif
  return sum;
}
#endif

#ifdef REG_SHADOW0
vec4 ShadowCoordinates(vec4 world) {
  return vec4(dot(world, c[REG_SHADOW0]), dot(world, c[REG_SHADOW1]), dot(world, c[REG_SHADOW2]),
              dot(world, c[REG_SHADOW3]));
}
#endif
#endif

#if defined(MB_PIXEL) && defined(SHADOW)
const vec2 kTaps[16] = vec2[16](
    vec2(-0.0000375, 0.00007875), vec2(0.00013275, 0.00048525), vec2(0.000513, 0.00020475),
    vec2(0.00060825, 0.00031575), vec2(-0.00031875, -0.00068625), vec2(-0.000519, -0.000651),
    vec2(0.0004065, 0.00111825), vec2(0.000855, -0.000909), vec2(-0.000906, -0.0008985),
    vec2(-0.00139125, -0.000003), vec2(-0.00056475, 0.00128925), vec2(0.00057975, -0.0015315),
    vec2(-0.00176025, 0.0003375), vec2(0.00040275, 0.00177525), vec2(-0.001194, 0.00141),
    vec2(-0.001086, 0.00157125));
// Lit (1) where the fragment's shadow-map depth (T1.z) lies below the stored
// one; the irregular programs average their first IRREGULAR taps.
float ShadowFactor(sampler2D map) {
  vec2 uv = T1.xy / T1.w;
#ifdef IRREGULAR
  float lit = 0.0;
  for (int i = 0; i < IRREGULAR; ++i) lit += T1.z < texture(map, uv + kTaps[i]).r ? 1.0 : 0.0;
  return lit / float(IRREGULAR);
#else
  return T1.z < texture(map, uv).r ? 1.0 : 0.0;
#endif
}
#endif

#ifdef STD
#ifdef MB_VERTEX
void vs_main() {
  vec3 normal;
  vec4 world = Place(normal);
  vec3 n = vec3(dot(normal, c[0].xyz), dot(normal, c[1].xyz), dot(normal, c[2].xyz));
#if MB_MODEL >= 20
  n = normalize(n);
#else
  n *= c[8].x;
#endif
  vec3 toward;
  vec3 points = PointLights(n, world.xyz, toward);
#if MB_MODEL >= 20
  C0 = vec4(Ambient(n.y) + points, 1.0);
  C1 = vec4(Directional(n), 1.0);
  T1 = ShadowCoordinates(world);
#else
  C0 = vec4(Ambient(n.y) + Directional(n) + points, 1.0);
#endif
  T0 = in_TEXCOORD0;
}
#endif
#ifdef MB_PIXEL
uniform sampler2D s0;
#ifdef SHADOW
uniform sampler2D s1;
#endif
vec4 ps_main() {
  vec4 tex = texture(s0, T0.xy);
#if MB_MODEL >= 20
  float s = 1.0;
#ifdef SHADOW
  s = ShadowFactor(s1);
#endif
  vec3 light = C0.rgb + s * C1.rgb;
#else
  vec3 light = C0.rgb;
#endif
#ifdef COBWEB
  vec4 colour = vec4(tex.rgb * light, tex.a) * c[REG_TINT] + c[REG_ADD];
#if MB_MODEL >= 20
  colour.rgb *= colour.a * colour.a;
#else
  colour.rgb *= colour.a;
#endif
  return colour;
#else
  vec3 rgb = tex.rgb * light * c[REG_TINT].rgb + c[REG_ADD].rgb;
#if MB_MODEL >= 20
  return vec4(rgb, dot(vec4(rgb, 1.0), c[REG_ALPHA0] * tex.a + c[REG_ALPHA1]));
#else
  return vec4(rgb, tex.a);
#endif
#endif
}
#endif
#endif

#ifdef SINGLE_COLOR
#ifdef MB_VERTEX
void vs_main() {
  vec3 normal;
  vec4 world = Place(normal);
  vec3 n = normalize(vec3(dot(normal, c[0].xyz), dot(normal, c[1].xyz), dot(normal, c[2].xyz)));
  vec3 v = normalize(c[7].xyz - world.xyz);
  vec3 reflected = reflect(-v, n);
  vec3 ambient = Ambient(n.y);
  vec3 mirrored = Ambient(clamp(3.0 * reflected.y, -1.0, 1.0));
  vec3 ambientTerm = c[REG_DIFFUSE].rgb * ambient + c[REG_SPECULAR].rgb * mirrored + c[REG_EMISSIVE].rgb;
  vec3 directional = Directional(n);
  vec3 toward;
  vec3 points = PointLights(n, world.xyz, toward);
  vec3 hd = v + c[REG_DIR].xyz;
  vec3 hp = v + (dot(toward, toward) > 0.0 ? normalize(toward) : vec3(0.0));
#if MB_MODEL >= 20
  T2 = vec4(n, 0.0);
  C0 = vec4(ambientTerm, 1.0);
  C1 = vec4(directional, 1.0);
  T3 = vec4(hd, 0.0);
  T4 = vec4(points, 0.0);
  T5 = vec4(hp, 0.0);
  T1 = ShadowCoordinates(world);
#else
  float highlightD = pow(clamp(dot(n, normalize(hd)), 0.0, 1.0), 16.0) * 2.91;
  float highlightP = dot(hp, hp) > 0.0 ? pow(clamp(dot(n, normalize(hp)), 0.0, 1.0), 16.0) * 2.91 : 0.0;
  vec3 colour = c[REG_DIFFUSE].rgb * (ambient + directional + points) +
                c[REG_SPECULAR].rgb * (mirrored + directional * highlightD + points * highlightP) + c[REG_EMISSIVE].rgb;
  C0 = vec4(colour * c[REG_TINT].rgb + c[REG_ADD].rgb, 1.0);
#endif
}
#endif
#ifdef MB_PIXEL
#if MB_MODEL >= 20
#ifdef SHADOW
uniform sampler2D s0;
#endif
vec4 ps_main() {
  float s = 1.0;
#ifdef SHADOW
  s = ShadowFactor(s0);
#endif
  vec3 n = normalize(T2.xyz);
  float hd = pow(clamp(dot(n, normalize(T3.xyz)), 0.0, 1.0), 16.0) * 8.5;
  float hp = dot(T5.xyz, T5.xyz) > 0.0 ? pow(clamp(dot(n, normalize(T5.xyz)), 0.0, 1.0), 16.0) * 8.5 : 0.0;
  vec3 directional = C1.rgb * s;
  vec3 rgb = (c[REG_DIFFUSE].rgb * (directional + T4.rgb) + C0.rgb +
              c[REG_SPECULAR].rgb * (directional * hd + T4.rgb * hp)) * c[REG_TINT].rgb + c[REG_ADD].rgb;
  return vec4(rgb, dot(vec4(rgb, 1.0), c[REG_ALPHA0] + c[REG_ALPHA1]));
}
#else
vec4 ps_main() { return vec4(C0.rgb, 1.0); }
#endif
#endif
#endif

#ifdef MONO_COLOR
#ifdef MB_VERTEX
void vs_main() {
  vec3 normal;
  Place(normal);
  C0 = c[REG_COLOR];
}
#endif
#ifdef MB_PIXEL
vec4 ps_main() { return C0; }
#endif
#endif

#ifdef VERTEX_COLOR
#ifdef MB_VERTEX
void vs_main() {
  Transform(vec4(in_POSITION0.xyz, 1.0));
  C0 = in_COLOR0;
  Fog = 1.0;
}
#endif
#ifdef MB_PIXEL
vec4 ps_main() { return C0; }
#endif
#endif

// Two-layer glyph text. The position arrives in clip space and moves by half
// a pixel (REG_OFFSET x w); the blend weight's xyz select the channel holding
// the coverage, its w adds the texture's alpha. Samplers s0 and s1: the
// glyph layers; colours C0 and C1 the layer colours.
#ifdef FONT
#ifdef MB_VERTEX
void vs_main() {
  gl_Position = in_POSITION0;
  gl_Position.xy += gl_Position.w * c[REG_OFFSET].xy;
  T0 = in_TEXCOORD0;
  T1 = in_TEXCOORD1;
  T2 = in_BLENDWEIGHT0;
  C0 = in_COLOR0;
  C1 = in_COLOR1;
}
#endif
#ifdef MB_PIXEL
uniform sampler2D s0;
uniform sampler2D s1;
vec4 ps_main() {
  vec4 g0 = texture(s0, T0.xy);
  vec4 g1 = texture(s1, T1.xy);
  float a0 = clamp((dot(g0.rgb, T2.xyz) + g0.a * T2.w) * C0.a, 0.0, 1.0);
  float a1 = clamp((dot(g1.rgb, T2.xyz) + g1.a * T2.w) * C1.a, 0.0, 1.0);
  vec3 rgb = C0.rgb * a0 * (1.0 - a1) + C1.rgb * a1;
  // The light that passes: the blend adds the destination times it.
  return vec4(rgb, 1.0 - (a0 * (1.0 - a1) + a1));
}
#endif
#endif

// The passes every material draws: SHADOWMAP (depth into the light's map, MASK
// tests the texture's alpha), NORMALS (view-space normals through the output
// matrix), FLATSHADE (a flat colour, MASK weighs it by the texture's alpha)
// and DEBUG (DEBUG_VIEW 0-5: constant colour, texture coordinates, vertex
// colours, normals, bone indices, bone weights; pixel DEBUG_UV).
#ifdef SHADOWMAP
#ifdef MB_VERTEX
void vs_main() {
  vec3 normal;
  vec4 world = Place(normal);
  vec3 n = vec3(dot(normal, c[0].xyz), dot(normal, c[1].xyz), dot(normal, c[2].xyz)) * c[8].x;
  float cosT = dot(n, c[REG_LIGHT].xyz);
  float sinT = sqrt(max(1.0 - cosT * cosT, 0.0));
  float z = dot(world, c[REG_PLANE]) + c[REG_BIAS].x + c[REG_BIAS].y * sinT / (abs(cosT) + 0.0625);
#ifdef MASK
  T0 = vec4(in_TEXCOORD0.xy, z, 1.0);
#else
  T0 = vec4(0.0, 0.0, z, 1.0);
#endif
}
#endif
#ifdef MB_PIXEL
#ifdef MASK
uniform sampler2D s0;
#endif
vec4 ps_main() {
#ifdef MASK
  if (texture(s0, T0.xy).a < c[REG_ALPHA_REF].x) discard;
#endif
  return vec4(T0.z);
}
#endif
#endif

#ifdef NORMALS
#ifdef MB_VERTEX
void vs_main() {
  vec3 normal;
  Place(normal);
  vec4 n = vec4(normalize(normal), 1.0);
  vec4 v = vec4(dot(n, c[REG_WORLD_VIEW]), dot(n, c[REG_WORLD_VIEW + 1]), dot(n, c[REG_WORLD_VIEW + 2]), 1.0);
  T0 = vec4(dot(v, c[REG_OUTPUT]), dot(v, c[REG_OUTPUT + 1]), dot(v, c[REG_OUTPUT + 2]), dot(v, c[REG_OUTPUT + 3]));
  C0 = c[REG_COLOR];
}
#endif
#ifdef MB_PIXEL
vec4 ps_main() { return T0; }
#endif
#endif

#ifdef FLATSHADE
#ifdef MB_VERTEX
void vs_main() {
  vec3 normal;
  Place(normal);
  C0 = c[REG_COLOR];
  T0 = in_TEXCOORD0;
}
#endif
#ifdef MB_PIXEL
#ifdef MASK
uniform sampler2D s0;
vec4 ps_main() {
  float a = texture(s0, T0.xy).a;
  return vec4(C0.rgb * a, a);
}
#else
vec4 ps_main() { return C0; }
#endif
#endif
#endif

#ifdef DEBUG
#ifdef MB_VERTEX
void vs_main() {
  vec3 normal;
  Place(normal);
#if DEBUG_VIEW == 0 || DEBUG_VIEW == 1
  C0 = c[REG_COLOR];
  T0 = in_TEXCOORD0;
#elif DEBUG_VIEW == 2
  C0 = in_COLOR0;
#elif DEBUG_VIEW == 3
  vec3 n = normalize(vec3(dot(normal, c[0].xyz), dot(normal, c[1].xyz), dot(normal, c[2].xyz)));
  C0 = vec4((n + 1.0) * 0.5, 1.0);
#elif DEBUG_VIEW == 4
  C0 = in_BLENDINDICES0 * 10.2;
#else
  C0 = in_BLENDWEIGHT0;
#endif
}
#endif
#ifdef MB_PIXEL
#ifdef DEBUG_UV
vec4 ps_main() { return vec4(T0.x, 0.0, T0.y, 1.0); }
#else
vec4 ps_main() { return C0; }
#endif
#endif
#endif

// The textured material (TEXTURED): the texture times the vertex colour under
// the tint (REG_TINT) and add colour (REG_ADD) that the blend set-up leaves,
// in the variants of its display modes; the sky dome, the star field and the
// post effects' accumulation blur and warp steps.
#ifdef TEXTURED
#ifdef MB_VERTEX
#if defined(TX_VERTEX_COLOR) || defined(TX_CONSTANT_COLOR)
void vs_main() {
  vec3 normal;
  Place(normal);
  T0 = in_TEXCOORD0;
#ifdef TX_VERTEX_COLOR
  C0 = in_COLOR0;
#else
  C0 = c[REG_COLOR];
#endif
}
#elif defined(TX_SKY)
// World-to-clip only; the coordinates arrive as 16-bit values and go out
// projectively, squeezed towards the horizon below it.
void vs_main() {
  vec4 p = vec4(in_POSITION0.xyz, 1.0);
  gl_Position = vec4(dot(p, c[3]), dot(p, c[4]), dot(p, c[5]), dot(p, c[6]));
  vec2 uv = in_TEXCOORD0.xy / 32767.0;
  float s = uv.y < 0.0 ? 1.0 + uv.y : 1.0;
  T0 = vec4(uv * s, 0.0, s);
}
#elif defined(TX_STARS)
// Each star takes the sky gradient at its elevation.
void vs_main() {
  vec3 normal;
  vec4 world = Place(normal);
  float e = dot(world.xyz, world.xyz) > 0.0 ? max(0.0, normalize(world.xyz).y) : 0.0;
  int i = min(int(floor(16.0 * e)), 15);
  vec4 gradient = mix(c[REG_GRADIENT + i], c[REG_GRADIENT + i + 1], 16.0 * e - float(i));
  C0 = gradient * c[REG_STAR] * in_COLOR0;
  gl_PointSize = 4.0 * max(C0.r, 1.0);
  T0 = in_TEXCOORD0;
}
#elif defined(TX_ACCU_BLUR)
void vs_main() {
  vec3 normal;
  Place(normal);
  T0 = in_TEXCOORD0 + c[REG_TAP1];
  T1 = in_TEXCOORD0 + c[REG_TAP2];
  T2 = in_TEXCOORD0 + c[REG_TAP3];
  T3 = in_TEXCOORD0 + c[REG_TAP4];
  C0 = 0.5 * c[REG_COLOR];
}
#endif
#endif

#ifdef MB_PIXEL
#if defined(TX_ACCU_BLUR)
uniform sampler2D s0;
uniform sampler2D s1;
uniform sampler2D s2;
uniform sampler2D s3;
vec4 ps_main() {
  vec4 mean = (texture(s0, T0.xy) + texture(s1, T1.xy) + texture(s2, T2.xy) + texture(s3, T3.xy)) * 0.25;
  vec3 rgb = mean.rgb * 2.0 * C0.rgb;
#ifdef TX_PREMULTIPLY_MEAN
  rgb *= mean.a;
#endif
  return vec4(rgb, mean.a);
}
#elif defined(TX_SKY)
uniform sampler2D s0;
uniform sampler2D s1;
vec4 ps_main() {
  vec4 a = textureProj(s0, T0);
  vec4 b = textureProj(s1, T0);
#if MB_MODEL >= 20
  a *= a;
  b *= b;
  vec3 rgb = a.rgb * a.a * c[REG_COLOR1].rgb + b.rgb * b.a * c[REG_COLOR2].rgb;
  return vec4(rgb, dot(vec4(rgb, 1.0), c[REG_ALPHA0] * c[REG_COLOR1].w + c[REG_ALPHA1]));
#else
  return vec4(2.0 * (a.rgb * a.a * c[REG_COLOR1].rgb + b.rgb * b.a * c[REG_COLOR2].rgb), c[REG_COLOR1].w);
#endif
}
#elif defined(TX_WARP_GRADIENT)
// The accumulated alpha's gradient, in the layout the warp reads as its
// distortion texture.
uniform sampler2D s0;
#if MB_MODEL >= 20
float Side(vec2 p, vec2 d) {
  return 2.0 * texture(s0, p + d / 512.0, 0.0).a + 2.0 * texture(s0, p + d / 256.0, 1.0).a +
         2.0 * texture(s0, p + d / 128.0, 3.0).a + 4.0 * texture(s0, p + d / 64.0, 5.0).a;
}
#endif
vec4 ps_main() {
#if MB_MODEL >= 20
  vec2 p = T0.xy * c[REG_EXTENT].xy;
  vec2 g = vec2(Side(p, vec2(1.0, 0.0)) - Side(p, vec2(-1.0, 0.0)), Side(p, vec2(0.0, 1.0)) - Side(p, vec2(0.0, -1.0))) / 8.0;
  return vec4(0.501960754 + 0.498039216 * g, 1.0 - 4.0 * dot(g, g), 0.0);
#else
  return vec4(0.0);
#endif
}
#elif defined(TX_WARP)
uniform sampler2D s0;
uniform sampler2D s1;
vec4 ps_main() {
#if MB_MODEL >= 20
  vec4 d = texture(s0, T0.xy);
  vec2 offset = (d.rg - 0.501960754) * 0.501968503;
  return texture(s1, T0.xy * c[REG_EXTENT].xy + offset) * d.b;
#else
  return vec4(0.0);
#endif
}
#else
uniform sampler2D s0;
vec4 ps_main() {
  vec4 tex = texture(s0, T0.xy);
#if defined(TX_PLAIN)
  return tex;
#elif defined(TX_STARS)
  return tex * C0;
#elif defined(TX_ACCU_RETURN)
  vec4 t = clamp(2.0 * tex, 0.0, 1.0);
  return t * t.a;
#else
  vec4 tint = c[REG_TINT];
  vec4 add = c[REG_ADD];
#if defined(TX_MODULATE)
  return tex * C0 * tint + add;
#elif defined(TX_PREMULTIPLIED)
  vec4 s = tex * C0 * tint + add;
  return vec4(s.rgb * s.a, s.a);
#elif defined(TX_PREMULTIPLIED_PRE_FOG)
  vec4 p = tex * C0;
  p.rgb *= p.a;
  return p * tint + add;
#elif defined(TX_PREMULTIPLIED_POST_ALPHA)
  vec4 p = tex * C0;
  return (p * tint + add) * p.a;
#elif defined(TX_INV_PREMULTIPLIED)
  vec4 p = tex * C0;
  return (p * tint + add) * p.a + (1.0 - p.a);
#elif defined(TX_SHOW_ALPHA)
  return tex.a * C0 * tint + add;
#elif defined(TX_SHOW_BLUE)
  return tex.b * C0 * tint + add;
#elif defined(TX_INTERPOLATE_BLUE_ALPHA)
  float a = tex.b + (tex.a - tex.b) * c[REG_COLOR1].w;
  return a * C0 * tint + add;
#endif
#endif
}
#endif
#endif
#endif
