// Grass blades: GRASS_VS places the camera-facing cards (SHADOW adds the
// shadow coordinates), GRASS_PS lights them with the terrain's maps (SHADOW
// one shadow-map tap, HISHADOW the average of twelve; model 1.x black).
//
// Vertex registers: c3-c6 world to clip, c7 camera; REG_SIZE (width,
// height), REG_SWAY (phase rate, amplitude), REG_FADE (-1 / (b - a),
// a / (b - a), lighting factor), REG_RIGHT and REG_UP the camera axes,
// REG_NMAP and REG_LMAP (scale x, scale z, offset x, offset z) of the
// terrain's normal and light maps, REG_SUN four rows (u, v of the previous
// and of the current sun-shadow transform), REG_SHADOW0-3 the shadow rows,
// REG_LIGHTDIR the direction towards the sun, REG_SUNCOLOR its colour.
// Pixel: REG_BLEND.x the sun-shadow blend, REG_LIGHTDIR, REG_SUNCOLOR,
// REG_AMBIENT; s0 the blade, s1 normal map, s2 light map, s3 and s4 the
// sun-shadow texture, s5 the shadow map.
// Varyings: T0 blade uv (z fade), T1 normal-map uv, T2 light-map uv, T3
// sun-shadow uv (previous xy, current zw), T4 shadow coordinates, T5 view
// term; C0 Diffuse, C1 Specular.

#ifdef MB_VERTEX
in vec4 in_POSITION0;
in vec4 in_BLENDWEIGHT0;  // corner / 255, size / 255, random / 255, 1
in vec4 in_NORMAL0;       // u x 32767, v x 32767
in vec4 in_COLOR0;
in vec4 in_COLOR1;

#ifdef GRASS_VS
const float kGrassPi = 3.14159265;

void vs_main() {
  int corner = int(in_BLENDWEIGHT0.x * 255.0 + 0.5);
  vec2 offset = corner == 0 ? vec2(-0.5, 1.0) : corner == 1 ? vec2(0.5, 1.0) : corner == 2 ? vec2(0.5, 0.0)
                                                                                            : vec2(-0.5, 0.0);
  float phase = in_BLENDWEIGHT0.z * c[REG_SWAY].x;
  phase = mod(phase + kGrassPi, 2.0 * kGrassPi) - kGrassPi;
  float s = sin(phase);
  float co = cos(phase);
  vec3 foot = in_POSITION0.xyz;
  vec3 p = foot + offset.x * c[REG_SIZE].x * c[REG_RIGHT].xyz +
           offset.y * 2.0 * c[REG_SIZE].y * in_BLENDWEIGHT0.y * c[REG_UP].xyz;
  if (corner < 2) p.xz += c[REG_SWAY].y * vec2(s, co);
  vec4 world = vec4(p, 1.0);
  gl_Position = vec4(dot(world, c[3]), dot(world, c[4]), dot(world, c[5]), dot(world, c[6]));

  vec3 toCamera = c[7].xyz - foot;
  float fade = clamp(length(toCamera) * c[REG_FADE].x + c[REG_FADE].y, 0.0, 1.0);
  T0 = vec4(in_NORMAL0.xy / 32767.0, fade, 1.0);
  T1 = vec4(foot.xz * c[REG_NMAP].xy + c[REG_NMAP].zw, 0.0, 1.0);
  T2 = vec4(foot.xz * c[REG_LMAP].xy + c[REG_LMAP].zw, 0.0, 1.0);
  T3 = vec4(dot(world, c[REG_SUN]), dot(world, c[REG_SUN + 1]), dot(world, c[REG_SUN + 2]),
            dot(world, c[REG_SUN + 3]));
#ifdef SHADOW
  T4 = vec4(dot(world, c[REG_SHADOW0]), dot(world, c[REG_SHADOW1]), dot(world, c[REG_SHADOW2]),
            dot(world, c[REG_SHADOW3]));
#endif
  vec3 v = normalize(toCamera) + vec3(2.0 * c[REG_FADE].z * s * co);
  vec3 vp = normalize(vec3(v.x, 0.3 * v.y, v.z));
  float k = 0.7 - 0.3 * dot(vp, c[REG_LIGHTDIR].xyz);
  T5 = vec4(k * k * c[REG_SUNCOLOR].rgb, 1.0);
  C0 = in_COLOR0;
  C1 = in_COLOR1;
}
#endif
#endif

#ifdef MB_PIXEL
#if defined(GRASS_PS) && MB_MODEL >= 20
uniform sampler2D s0;
uniform sampler2D s1;
uniform sampler2D s2;
uniform sampler2D s3;
uniform sampler2D s4;
#if defined(SHADOW) || defined(HISHADOW)
uniform sampler2D s5;
const vec2 kGrassTaps[12] = vec2[12](
    vec2(-0.0000375, 0.00007875), vec2(0.00013275, 0.00048525), vec2(0.000513, 0.00020475),
    vec2(0.00060825, 0.00031575), vec2(-0.00031875, -0.00068625), vec2(-0.000519, -0.000651),
    vec2(0.0004065, 0.00111825), vec2(0.000855, -0.000909), vec2(-0.000906, -0.0008985),
    vec2(-0.00139125, -0.000003), vec2(-0.00056475, 0.00128925), vec2(0.00057975, -0.0015315));
float GrassShadow() {
  vec2 uv = T4.xy / T4.w;
#ifdef HISHADOW
  float lit = 0.0;
  for (int i = 0; i < 12; ++i) lit += T4.z < texture(s5, uv + kGrassTaps[i]).r ? 1.0 : 0.0;
  return lit / 12.0;
#else
  return T4.z < texture(s5, uv).r ? 1.0 : 0.0;
#endif
}
#else
float GrassShadow() { return 1.0; }
#endif

vec4 ps_main() {
  vec4 b = texture(s0, T0.xy);
  if (T0.z * b.a < 0.5) discard;
  vec4 nm = texture(s1, T1.xy);
  vec3 n = 2.0 * nm.rgb - 1.0;
  float o = nm.a;
  float w = c[REG_BLEND].x;
  float k = w * texture(s4, T3.zw).z + (1.0 - w) * texture(s3, T3.xy).a;
  float sun = clamp(dot(n, c[REG_LIGHTDIR].xyz), 0.0, 1.0) * k * GrassShadow();
  vec3 l = 3.0 * texture(s2, T2.xy).rgb;
  vec3 point = l * l;
  vec3 ground = point + c[REG_AMBIENT].rgb * o + c[REG_SUNCOLOR].rgb * sun;
  vec3 blade = (point + c[REG_AMBIENT].rgb * o + T5.rgb * sun) * C1.rgb;
  vec3 rgb = b.rgb * mix(blade, C0.rgb * ground, C0.a);
  return vec4(rgb, dot(vec4(rgb, 1.0), c[REG_ALPHA0] * b.a + c[REG_ALPHA1]));
}
#elif defined(GRASS_PS)
// Below model 2.0 grass is not drawn; the programs only exist.
vec4 ps_main() { return vec4(0.0, 0.0, 0.0, 1.0); }
#endif
#endif
