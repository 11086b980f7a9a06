// Lava: a lit diffuse-specular surface whose colours are pushed around by a
// noise volume that also drives a temperature glowing between a cold and a
// hot radiance. LAVA_VS/LAVA_PS the single model-2.0 pass (SHADOW: one
// projected tap); below 2.0 LAVA_MC_VS/LAVA_MC_PS the lit surface and
// LAVA_NS_VS/LAVA_NS_PS the glow added on top.
//
// Model 2.0 varyings: T0 (uv, normal y, normal x), T1 (sun diffuse, normal
// z), T2 sun half vector, T3 point diffuse, T4 point half vector, T5 and T6
// the two noise coordinates, T7 shadow coordinates, C0 ambient, C1 ambient
// along the reflection.

#ifdef MB_VERTEX
in vec4 in_POSITION0;
in vec4 in_NORMAL0;
in vec4 in_TEXCOORD0;
in vec4 in_BLENDWEIGHT0;
in vec4 in_BLENDINDICES0;

void LavaSkin(inout vec4 p, inout vec3 normal) {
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

#if defined(LAVA_VS) || defined(LAVA_MC_VS)
vec3 LavaAmbient(float y) { return c[REG_AMB].rgb + c[REG_AMB + 1].rgb * y; }

void vs_main() {
  vec4 p = vec4(in_POSITION0.xyz, 1.0);
  vec3 normal = in_NORMAL0.xyz;
  LavaSkin(p, normal);
  vec4 world = vec4(dot(p, c[0]), dot(p, c[1]), dot(p, c[2]), 1.0);
  gl_Position = vec4(dot(world, c[3]), dot(world, c[4]), dot(world, c[5]), dot(world, c[6]));
  vec3 n = normalize(vec3(dot(normal, c[0].xyz), dot(normal, c[1].xyz), dot(normal, c[2].xyz)) * c[8].x);
  vec3 v = normalize(c[7].xyz - world.xyz);
  vec3 ambient = LavaAmbient(n.y);
  vec3 mirrored = LavaAmbient(clamp(3.0 * reflect(-v, n).y, -1.0, 1.0));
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
  vec3 pointHalf = dot(toward, toward) > 0.0 ? v + normalize(toward) : v;
#ifdef LAVA_VS
  T0 = vec4(in_TEXCOORD0.xy, n.y, n.x);
  T1 = vec4(sun, n.z);
  T2 = vec4(l + v, 0.0);
  T3 = vec4(points, 0.0);
  T4 = vec4(pointHalf, 0.0);
  T5 = vec4(in_POSITION0.xyz * c[REG_SCALE1].xyz + c[REG_OFFSET1].xyz, 1.0);
  T6 = vec4(in_POSITION0.xyz * c[REG_SCALE2].xyz + c[REG_OFFSET2].xyz, 1.0);
  T7 = vec4(dot(world, c[REG_SHADOW0]), dot(world, c[REG_SHADOW1]), dot(world, c[REG_SHADOW2]),
            dot(world, c[REG_SHADOW3]));
  C0 = vec4(ambient, 1.0);
  C1 = vec4(mirrored, 1.0);
#else
  float hs = pow(clamp(dot(n, normalize(l + v)), 0.0, 1.0), 16.0) * 2.91;
  T0 = in_TEXCOORD0;
  T1 = in_TEXCOORD0;
  T2 = vec4(sun + ambient + points, 1.0);
  T3 = vec4(0.5 * (sun * hs + mirrored), 1.0);
#endif
}
#endif

#ifdef LAVA_NS_VS
void vs_main() {
  vec4 p = vec4(in_POSITION0.xyz, 1.0);
  vec3 normal = in_NORMAL0.xyz;
  LavaSkin(p, normal);
  vec4 world = vec4(dot(p, c[0]), dot(p, c[1]), dot(p, c[2]), 1.0);
  gl_Position = vec4(dot(world, c[3]), dot(world, c[4]), dot(world, c[5]), dot(world, c[6]));
  T0 = in_TEXCOORD0;
  T1 = vec4(in_POSITION0.xyz * c[REG_SCALE1].xyz + c[REG_OFFSET1].xyz, 1.0);
}
#endif
#endif

#if defined(MB_PIXEL) && defined(LAVA_PS)
uniform sampler2D s0;
uniform sampler2D s1;
#ifdef SHADOW
uniform sampler3D s3;
uniform sampler2D s2;
#define DIFFUSE_MAP s1
#define SPECULAR_MAP s2
#define NOISE_MAP s3
#define SHADOW_MAP s0
#else
uniform sampler3D s2;
#define DIFFUSE_MAP s0
#define SPECULAR_MAP s1
#define NOISE_MAP s2
#endif

vec4 ps_main() {
  vec3 n = normalize(vec3(T0.w, T0.z, T1.w));
  float specD = 8.5 * pow(clamp(dot(n, normalize(T2.xyz)), 0.0, 1.0), 16.0);
  float specP = 8.5 * pow(clamp(dot(n, normalize(T4.xyz)), 0.0, 1.0), 16.0);
  vec4 noise = c[REG_NOISE];
  vec4 q = texture(NOISE_MAP, T6.xyz);
  vec4 raw = texture(NOISE_MAP, T5.xyz + noise.x * q.rgb);
  vec3 signedNoise = 2.0 * vec3(raw.r, raw.g, raw.a) - 1.0;
  float first = texture(DIFFUSE_MAP, T0.xy + signedNoise.xy * noise.y).a;
  float m = clamp(2.0 * first - 1.0, 0.0, 1.0);
  float m2 = m * m;
  vec3 n2 = signedNoise * m2;
  vec2 uv = T0.xy + n2.xy * noise.z;
  vec4 d = texture(DIFFUSE_MAP, uv);
  vec4 p = texture(SPECULAR_MAP, uv);
  float k = 1.0 - p.a;
  vec3 masked = k * c[REG_MASK].rgb + p.a;
  vec3 dRgb = d.rgb * masked;
  vec3 pRgb = p.rgb * masked;
  float lit = 1.0;
#ifdef SHADOW
  lit = T7.z - texture(SHADOW_MAP, T7.xy / T7.w).r >= 0.0 ? 0.0 : 1.0;
#endif
  vec3 sun = T1.rgb * lit;
  float glowMask = k * c[REG_MASK].a;
  vec3 specular = (sun * specD + C1.rgb + T3.rgb * specP + glowMask) * pRgb;
  vec3 diffuse = sun + C0.rgb + T3.rgb + glowMask;
  float temperature = m2 * clamp(noise.w * n2.z + 0.5, 0.0, 1.0);
  vec3 glow = c[REG_COLD].rgb + c[REG_RANGE].rgb * clamp(n2.z, 0.0, 1.0);
  vec3 rgb = (dRgb * diffuse + specular + glow * temperature) * c[REG_TINT].rgb + c[REG_ADD].rgb;
  return vec4(rgb, dot(vec4(rgb, 1.0), c[REG_ALPHA0] * clamp(2.0 * d.a, 0.0, 1.0) + c[REG_ALPHA1]));
}
#endif

#if defined(MB_PIXEL) && defined(LAVA_MC_PS)
uniform sampler2D s0;
uniform sampler2D s1;
#if MB_MODEL == 14
#define DIFFUSE_MAP s1
#define SPECULAR_MAP s0
#else
#define DIFFUSE_MAP s0
#define SPECULAR_MAP s1
#endif

vec4 ps_main() {
  vec4 d = texture(DIFFUSE_MAP, T0.xy);
  vec4 p = texture(SPECULAR_MAP, T1.xy);
  float k = 1.0 - p.a;
  vec3 masked = k * c[REG_MASK].rgb + p.a;
  float e = k * c[REG_MASK].a;
  vec3 rgb = (d.rgb * masked * (T2.rgb + e) + p.rgb * masked * (2.0 * T3.rgb + e)) * c[REG_TINT].rgb +
             c[REG_ADD].rgb;
  return vec4(rgb, 2.0 * d.a);
}
#endif

#if defined(MB_PIXEL) && defined(LAVA_NS_PS)
#if MB_MODEL == 14
uniform sampler2D s1;
uniform sampler3D s0;
#define DIFFUSE_MAP s1
#define NOISE_MAP s0
#else
uniform sampler2D s0;
uniform sampler3D s1;
#define DIFFUSE_MAP s0
#define NOISE_MAP s1
#endif

// The constants come divided by 16 (and the hardness by 32): the fixed-point
// range of the old models; multiplied back here.
vec4 ps_main() {
  vec4 d = texture(DIFFUSE_MAP, T0.xy);
  vec4 raw = texture(NOISE_MAP, T1.xyz);
  float z = 2.0 * raw.a - 1.0;
  float m = clamp(2.0 * d.a - 1.0, 0.0, 1.0);
  float m2 = m * m;
  float temperature = m2 * clamp(16.0 * c[REG_NOISE].w * z * m2 + 0.5, 0.0, 1.0);
  vec3 glow = 16.0 * (c[REG_COLD].rgb + c[REG_RANGE].rgb * clamp(z * m2, 0.0, 1.0));
  return vec4(glow * temperature * c[REG_TINT].rgb, d.a);
}
#endif
