// The diffuse-specular materials: DS_VS the lit vertex program (AO_VERTEX:
// the vertex colour darkens the ambient light), DS_PS the pixel programs
// (AO: the specular map's alpha darkens the ambient light; MASKED: a mask
// colour tints where the specular map's alpha is low; SHADOW, IRREGULAR =
// taps). Vertex registers as every vertex program: c0-c2 object to world,
// c3-c6 world to clip, c7 camera, c8.x inverse scale; the class parameters
// at the registers of the variant's map (REG_* defines), samplers too.
// Feature keys: SKINNED, DIRECTIONAL, POINT_LIGHTS (1, 2, 4, 8).
//
// Model 2.0 varyings: T0 texture coordinate, T1 shadow coordinates, T2
// normal, T3 sun diffuse, T4 sun half vector, T5 point diffuse, T6 point
// half vector, C0 ambient, C1 reflected ambient. Model 1.x: C0 diffuse and
// C1 specular light without the ambient terms, T2 ambient, T3 half the
// reflected ambient (the occlusion multiplies them in the pixel program).

#ifdef MB_VERTEX
in vec4 in_POSITION0;
in vec4 in_NORMAL0;
in vec4 in_TEXCOORD0;
in vec4 in_COLOR0;
in vec4 in_BLENDWEIGHT0;
in vec4 in_BLENDINDICES0;

void Skin(inout vec4 p, inout vec3 normal) {
#ifdef SKINNED
  // Colour-packed indices, z y x w, times 765.005859 give three times the bone.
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

vec3 AmbientAt(float y) { return c[REG_AMB].rgb + c[REG_AMB + 1].rgb * y; }

#ifdef DS_VS
void vs_main() {
  vec4 p = vec4(in_POSITION0.xyz, 1.0);
#ifdef AO_VERTEX
  // 16-bit integer normals.
  vec3 normal = in_NORMAL0.xyz * (1.0 / 32767.0);
#else
  vec3 normal = in_NORMAL0.xyz;
#endif
  Skin(p, normal);
  vec4 world = vec4(dot(p, c[0]), dot(p, c[1]), dot(p, c[2]), 1.0);
  gl_Position = vec4(dot(world, c[3]), dot(world, c[4]), dot(world, c[5]), dot(world, c[6]));
  vec3 n = normalize(vec3(dot(normal, c[0].xyz), dot(normal, c[1].xyz), dot(normal, c[2].xyz)) * c[8].x);
  vec3 v = normalize(c[7].xyz - world.xyz);
  vec3 ambient = AmbientAt(n.y);
  vec3 mirrored = AmbientAt(clamp(3.0 * reflect(-v, n).y, -1.0, 1.0));
#ifdef AO_VERTEX
#if MB_MODEL >= 20
  vec3 occlusion = in_COLOR0.rgb * in_COLOR0.rgb;
#else
  vec3 occlusion = in_COLOR0.rgb;
#endif
  ambient *= occlusion;
  mirrored *= occlusion;
#endif
  vec3 l = c[REG_DIR].xyz;
  vec3 sun = max(dot(n, l), 0.0) * c[REG_DIR + 1].rgb;
  vec3 points = vec3(0.0);
  vec3 toward = vec3(0.0);
#ifdef POINT_LIGHTS
  for (int k = 0; k < POINT_LIGHTS; ++k) {
    vec4 lp = c[REG_POINT + 2 * k];
    vec3 d = lp.xyz - world.xyz;
    float r2 = dot(d, d);
    float a = max(1.0 - r2 * lp.w, 0.0) / (1.0 + 31.0 * r2 * lp.w);
    vec3 dir = d * inversesqrt(max(r2, 1e-12)) * a;
    points += max(dot(n, dir), 0.0) * c[REG_POINT + 2 * k + 1].rgb;
    toward += dir;
  }
#endif
  vec3 sunHalf = v + l;
  vec3 pointHalf = dot(toward, toward) > 0.0 ? v + normalize(toward) : v;
  T0 = in_TEXCOORD0;
#if MB_MODEL >= 20
  T1 = vec4(dot(world, c[REG_SHADOW0]), dot(world, c[REG_SHADOW1]), dot(world, c[REG_SHADOW2]),
            dot(world, c[REG_SHADOW3]));
  T2 = vec4(n, 0.0);
  T3 = vec4(sun, 0.0);
  T4 = vec4(sunHalf, 0.0);
  T5 = vec4(points, 0.0);
  T6 = vec4(pointHalf, 0.0);
  C0 = vec4(ambient, 1.0);
  C1 = vec4(mirrored, 1.0);
#else
  float hs = pow(clamp(dot(n, normalize(sunHalf)), 0.0, 1.0), 16.0) * 2.91;
  float hp = pow(clamp(dot(n, normalize(pointHalf)), 0.0, 1.0), 16.0) * 2.91;
  C0 = vec4(sun + points, 1.0);
  C1 = vec4(0.5 * (sun * hs + points * hp), 1.0);
  T2 = vec4(ambient, 0.0);
  T3 = vec4(0.5 * mirrored, 0.0);
  T1 = in_TEXCOORD0;
#endif
}
#endif
#endif

#if defined(MB_PIXEL) && defined(DS_PS)
uniform sampler2D s0;
uniform sampler2D s1;
#ifdef SHADOW
uniform sampler2D s2;
#endif
#if REG_DIFFUSE_MAP == 0
#define DIFFUSE_MAP s0
#else
#define DIFFUSE_MAP s1
#endif
#if REG_SPECULAR_MAP == 0
#define SPECULAR_MAP s0
#elif REG_SPECULAR_MAP == 1
#define SPECULAR_MAP s1
#else
#define SPECULAR_MAP s2
#endif
#ifdef SHADOW
#if REG_SHADOW_MAP == 0
#define SHADOW_MAP s0
#else
#define SHADOW_MAP s1
#endif
const vec2 kTaps[12] = vec2[12](
    vec2(-0.0000375, 0.00007875), vec2(0.00013275, 0.00048525), vec2(0.000513, 0.00020475),
    vec2(0.00060825, 0.00031575), vec2(-0.00031875, -0.00068625), vec2(-0.000519, -0.000651),
    vec2(0.0004065, 0.00111825), vec2(0.000855, -0.000909), vec2(-0.000906, -0.0008985),
    vec2(-0.00139125, -0.000003), vec2(-0.00056475, 0.00128925), vec2(0.00057975, -0.0015315));
// Lit (1) where the fragment's shadow-map depth lies below the stored one;
// the irregular programs average their first IRREGULAR taps.
float ShadowFactor() {
  vec2 uv = T1.xy / T1.w;
#ifdef IRREGULAR
  float lit = 0.0;
  for (int i = 0; i < IRREGULAR; ++i) lit += T1.z < texture(SHADOW_MAP, uv + kTaps[i]).r ? 1.0 : 0.0;
  return lit / float(IRREGULAR);
#else
  return T1.z < texture(SHADOW_MAP, uv).r ? 1.0 : 0.0;
#endif
}
#endif

float Highlight(vec3 n, vec3 h) {
  return dot(h, h) > 0.0 ? 8.5 * pow(clamp(dot(n, normalize(h)), 0.0, 1.0), 16.0) : 0.0;
}

vec4 ps_main() {
  vec4 d = texture(DIFFUSE_MAP, T0.xy);
  vec4 p = texture(SPECULAR_MAP, T0.xy);
#if MB_MODEL >= 20
  float ao = 1.0;
#ifdef AO
  ao = p.a * p.a;
#endif
  float s = 1.0;
#ifdef SHADOW
  s = ShadowFactor();
#endif
  vec3 n = normalize(T2.xyz);
  vec3 sun = T3.rgb * s;
  vec3 diffuseLight = sun + C0.rgb * ao + T5.rgb;
  vec3 specularLight = sun * Highlight(n, T4.xyz) + C1.rgb * ao + T5.rgb * Highlight(n, T6.xyz);
#ifdef MASKED
  float m = 1.0 - p.a;
  vec3 k = m * c[REG_MASK].rgb + p.a;
  float glow = m * c[REG_MASK].a;
  glow *= glow;
  vec3 rgb = (d.rgb * k * k * (diffuseLight + glow) + p.rgb * k * k * (specularLight + glow)) * c[REG_TINT].rgb +
             c[REG_ADD].rgb;
#else
  vec3 rgb = (d.rgb * diffuseLight + p.rgb * specularLight) * c[REG_TINT].rgb + c[REG_ADD].rgb;
#endif
  return vec4(rgb, dot(vec4(rgb, 1.0), c[REG_ALPHA0] * d.a + c[REG_ALPHA1]));
#else
  float ao = 1.0;
#ifdef AO
  ao = p.a;
#endif
  vec3 diffuseLight = C0.rgb + T2.rgb * ao;
  vec3 specularLight = C1.rgb + T3.rgb * ao;
#ifdef MASKED
  float m = 1.0 - p.a;
  vec3 k = m * c[REG_MASK].rgb + p.a;
  float glow = m * c[REG_MASK].a;
  vec3 rgb = (d.rgb * k * (diffuseLight + glow) + 2.0 * p.rgb * k * (specularLight + glow)) * c[REG_TINT].rgb +
             c[REG_ADD].rgb;
#else
  vec3 rgb = (d.rgb * diffuseLight + 2.0 * p.rgb * specularLight) * c[REG_TINT].rgb + c[REG_ADD].rgb;
#endif
  return vec4(rgb, d.a);
#endif
}
#endif
