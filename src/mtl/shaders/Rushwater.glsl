// Rushing water: two scrolling layers of a rush map (R, G bump, B foam)
// perturb the normal; the surface reflects an environment cube and refracts
// the screen image, and the lit water map covers it where the foam is strong.
// T0, T1 the two layers, T2 the world normal, T3 the view vector, T4 the
// projective screen coordinate, C0 the vertex colour.

#ifdef MB_VERTEX
in vec4 in_POSITION0;
in vec4 in_NORMAL0;
in vec4 in_TEXCOORD0;
in vec4 in_COLOR0;

void vs_main() {
  vec4 p = vec4(in_POSITION0.xyz, 1.0);
  vec4 world = vec4(dot(p, c[0]), dot(p, c[1]), dot(p, c[2]), 1.0);
  gl_Position = vec4(dot(world, c[3]), dot(world, c[4]), dot(world, c[5]), dot(world, c[6]));
  vec3 n = in_NORMAL0.xyz * (1.0 / 32767.0) * c[8].x;
  T0 = vec4(in_TEXCOORD0.xy + c[REG_SCROLL].xy, 0.0, 1.0);
  T1 = vec4(in_TEXCOORD0.xy + c[REG_SCROLL].zw, 0.0, 1.0);
  T2 = vec4(dot(n, c[0].xyz), dot(n, c[1].xyz), dot(n, c[2].xyz), 0.0);
  T3 = vec4(world.xyz - c[7].xyz, 0.0);
  vec4 q = gl_Position;
  T4 = vec4(0.5 * q.x + 0.5 * q.w, -0.5 * q.y + 0.5 * q.w, q.z, q.w);
  C0 = in_COLOR0;
}
#endif

#ifdef MB_PIXEL
uniform sampler2D s0;    // rush map
uniform sampler2D s1;    // water map
uniform samplerCube s2;  // environment
uniform sampler2D s3;    // screen image

vec4 ps_main() {
  vec4 r0 = texture(s0, T0.xy);
  vec4 r1 = texture(s0, T1.xy);
  vec2 b = r0.rg + r1.rg - 1.0;
  vec3 n = normalize(b.x * c[REG_BUMP_X].xyz + b.y * c[REG_BUMP_Y].xyz + T2.xyz);
  vec3 v = normalize(T3.xyz);
  vec3 r = v - 2.0 * dot(v, n) * n;
  float cosine = clamp(-dot(v, n), 0.0, 1.0);
  vec3 l = c[REG_LIGHT].xyz;
  vec3 lightColor = c[REG_LIGHT + 1].rgb;
  vec3 reflection = 2.0 * texture(s2, r).rgb + 11.3 * pow(clamp(dot(r, l), 0.0, 1.0), 256.0) * lightColor;
  vec2 offset = vec2(dot(n, c[REG_REFR_X].xyz), dot(n, c[REG_REFR_Y].xyz));
  vec3 refraction = texture(s3, T4.xy / T4.w + offset).rgb;
  float f = pow(1.0 - cosine, 4.0) * c[REG_FRESNEL].x + c[REG_FRESNEL].y;
  vec3 tinted = c[REG_TINT].rgb * refraction;
  vec3 surface = tinted + f * (reflection - tinted);
  float m = (r0.b + r1.b) * 0.5 + C0.b - 0.5;
  vec3 water = (texture(s1, T0.xy).rgb + texture(s1, T1.xy).rgb) * 0.5 *
               (lightColor * clamp(dot(n, l), 0.0, 1.0) + c[REG_AMBIENT].rgb);
  vec3 rgb = surface + clamp(c[REG_THRESHOLDS].x - 3.0 * m, 0.0, 1.0) * (water - surface);
  float alpha = clamp(3.0 * m - c[REG_THRESHOLDS].y, 0.0, 1.0);
  return vec4(rgb, alpha);
}
#endif
