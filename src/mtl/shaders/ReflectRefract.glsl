// Glass-like surfaces: the screen image displaced by the normal and tinted,
// mixed by a Fresnel weight with a lit, highlighted surface that reflects the
// sky and ground ambient, under an optional decal layer. RR_VS the lit vertex
// program (SKINNED, DIRECTIONAL, POINT_LIGHTS), RR_PS the pixel programs
// (SHADOW: one projected tap multiplies the sun).
//
// Model 2.0 varyings: T0 texture coordinate, T1 shadow coordinates, T2
// normal, T3 sun diffuse with the Fresnel weight in w, T4 sun half vector,
// T5 point diffuse, T6 point half vector, T7 displaced screen coordinate,
// C0 ambient, C1 reflected ambient. Model 1.1: C0 diffuse light, C1 half the
// highlight and reflected ambient with the Fresnel weight in alpha, T0 and
// T1 the texture coordinate, T7 the screen coordinate.

#ifdef MB_VERTEX
in vec4 in_POSITION0;
in vec4 in_NORMAL0;
in vec4 in_TEXCOORD0;
in vec4 in_BLENDWEIGHT0;
in vec4 in_BLENDINDICES0;

#ifdef RR_VS
void RrSkin(inout vec4 p, inout vec3 normal) {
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

vec3 RrAmbient(float y) { return c[REG_AMB].rgb + c[REG_AMB + 1].rgb * y; }

void vs_main() {
  vec4 p = vec4(in_POSITION0.xyz, 1.0);
  // 16-bit integer normals.
  vec3 normal = in_NORMAL0.xyz * (1.0 / 32767.0);
  RrSkin(p, normal);
  vec4 world = vec4(dot(p, c[0]), dot(p, c[1]), dot(p, c[2]), 1.0);
  gl_Position = vec4(dot(world, c[3]), dot(world, c[4]), dot(world, c[5]), dot(world, c[6]));
  vec3 n = normalize(vec3(dot(normal, c[0].xyz), dot(normal, c[1].xyz), dot(normal, c[2].xyz)) * c[8].x);
  vec3 v = normalize(c[7].xyz - world.xyz);
  vec3 ambient = RrAmbient(n.y);
  vec3 mirrored = RrAmbient(clamp(3.0 * reflect(-v, n).y, -1.0, 1.0));
  vec3 l = c[REG_DIR].xyz;
  vec3 sun = max(dot(n, l), 0.0) * c[REG_DIR + 1].rgb;
  float nv = 1.0 - max(dot(n, v), 0.0);
  float fresnel = nv * nv * c[REG_FRESNEL].x + c[REG_FRESNEL].y;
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
  vec4 q = gl_Position;
  T7 = vec4(0.5 * q.x + q.w * (0.5 + dot(n, c[REG_REFR_X].xyz)), -0.5 * q.y + q.w * (0.5 + dot(n, c[REG_REFR_Y].xyz)),
            q.z, q.w);
  T0 = in_TEXCOORD0;
#if MB_MODEL >= 20
  T1 = vec4(dot(world, c[REG_SHADOW0]), dot(world, c[REG_SHADOW1]), dot(world, c[REG_SHADOW2]),
            dot(world, c[REG_SHADOW3]));
  T2 = vec4(n, 0.0);
  T3 = vec4(sun, fresnel);
  T4 = vec4(sunHalf, 0.0);
  T5 = vec4(points, 0.0);
  T6 = vec4(pointHalf, 0.0);
  C0 = vec4(ambient, 1.0);
  C1 = vec4(mirrored, 1.0);
#else
  float hs = pow(clamp(dot(n, normalize(sunHalf)), 0.0, 1.0), 16.0) * 2.91;
  C0 = vec4(ambient + sun + points, 1.0);
  C1 = vec4(0.5 * (sun * hs + mirrored), fresnel);
  T1 = in_TEXCOORD0;
#endif
}
#endif
#endif

#if defined(MB_PIXEL) && defined(RR_PS)
uniform sampler2D s0;
uniform sampler2D s1;
uniform sampler2D s2;
#ifdef SHADOW
uniform sampler2D s3;
#endif
#if MB_MODEL >= 20 && !defined(SHADOW)
// tint/blur s0, decal s1, screen s2
#define TINT_MAP s0
#define DECAL_MAP s1
#define SCREEN_MAP s2
#elif defined(SHADOW)
// tint/blur s1, decal s2, screen s3, shadow s0
#define TINT_MAP s1
#define DECAL_MAP s2
#define SCREEN_MAP s3
#define SHADOW_MAP s0
#elif MB_MODEL == 14
#define TINT_MAP s0
#define DECAL_MAP s2
#define SCREEN_MAP s1
#else
#define TINT_MAP s0
#define DECAL_MAP s1
#define SCREEN_MAP s2
#endif

vec4 ps_main() {
  vec4 t = texture(TINT_MAP, T0.xy);
  vec4 decal = texture(DECAL_MAP, T0.xy);
#if MB_MODEL >= 20
  float s = 1.0;
#ifdef SHADOW
  s = T1.z < texture(SHADOW_MAP, T1.xy / T1.w).r ? 1.0 : 0.0;
#endif
  float b = t.a;
  float e = 1.0 + 511.0 * b * b;
  float m = (256.0 / e + 1.0) * 0.5;
  vec3 n = normalize(T2.xyz);
  vec3 hd = normalize(T4.xyz);
  vec3 hp = normalize(T6.xyz);
  float frontD = pow(clamp(dot(n, hd), 0.0, 1.0), 256.0 / e) * m;
  float backD = pow(clamp(-dot(n, hd), 0.0, 1.0), 16.0 / e) * m;
  float frontP = pow(clamp(dot(n, hp), 0.0, 1.0), 256.0 / e) * m;
  float backP = pow(clamp(-dot(n, hp), 0.0, 1.0), 16.0 / e) * m;
  vec3 sun = T3.rgb * s;
  vec3 highlight = sun * (t.rgb * backD + frontD) + C1.rgb + T5.rgb * (t.rgb * backP + frontP);
  vec3 g = texture(SCREEN_MAP, T7.xy / T7.w, log2(e)).rgb;
  vec3 refracted = t.rgb * g * g;
  vec3 surface = mix(refracted, highlight, T3.w);
  vec3 lit = decal.rgb * (sun + T5.rgb + C0.rgb);
  vec3 rgb = mix(surface, lit, decal.a) * c[REG_TINT].rgb + c[REG_ADD].rgb;
  return vec4(rgb, dot(vec4(rgb, 1.0), c[REG_ALPHA0] + c[REG_ALPHA1]));
#else
#if MB_MODEL == 14
  vec3 screen = texture(SCREEN_MAP, T7.xy / T7.w).rgb;
#else
  // Model 1.1 reads the coordinate as it stands.
  vec3 screen = texture(SCREEN_MAP, T7.xy).rgb;
#endif
  vec3 refracted = t.rgb * screen * 0.5;
  vec3 surface = 2.0 * mix(refracted, C1.rgb, C1.a);
  vec3 rgb = mix(surface, decal.rgb * C0.rgb, decal.a) * c[REG_TINT].rgb + c[REG_ADD].rgb;
  return vec4(rgb, 1.0);
#endif
}
#endif
