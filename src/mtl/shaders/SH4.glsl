// Spherical-harmonics lighting (bands 0 and 1) of a colour map, blended
// toward the fog colour along the view direction. Positions are 16-bit
// values relative to the sub-mesh box; T0 the texture coordinate, T2 the
// view vector (world position - camera), C0 the vertex colour.

#ifdef MB_VERTEX
in vec4 in_POSITION0;
in vec4 in_TEXCOORD0;
in vec4 in_COLOR0;

void vs_main() {
  vec4 p = in_POSITION0 * c[REG_POS_SCALE] + c[REG_POS_OFFSET];
  vec4 world = vec4(dot(p, c[0]), dot(p, c[1]), dot(p, c[2]), 1.0);
  gl_Position = vec4(dot(world, c[3]), dot(world, c[4]), dot(world, c[5]), dot(world, c[6]));
  T0 = vec4(in_TEXCOORD0.xy * 3.05185094e-05, 0.0, 1.0);
  T2 = vec4(world.xyz - c[7].xyz, 0.0);
  C0 = in_COLOR0;
}
#endif

#ifdef MB_PIXEL
uniform sampler2D s0;    // colour map
uniform sampler2D s1;    // parameter map
uniform samplerCube s2;  // fog colour by view direction

vec4 ps_main() {
  vec4 color = texture(s0, T0.xy);
  vec4 e = texture(s2, T2.xyz);
#if MB_MODEL >= 20
  vec4 p = texture(s1, T0.xy) * 8.0 - 4.0;
  e.rgb *= e.rgb;
  float sky = clamp(dot(p, c[REG_SKY_COEF]), 0.0, 1.0);
  float sun = clamp(dot(p, c[REG_SUN_COEF]), 0.0, 1.0);
  vec3 light = sky * c[REG_SKY_COLOR].rgb + sun * c[REG_SUN_COLOR].rgb;
  vec3 rgb = e.rgb + c[REG_LIT_WEIGHT].rgb * (color.rgb * light - e.rgb);
  float alpha = dot(rgb, c[REG_ALPHA].rgb) * clamp(16.0 * (C0.a - color.a), 0.0, 1.0) * 0.5;
  return vec4(rgb, alpha);
#else
  vec4 p = 4.0 * (2.0 * texture(s1, T0.xy) - 1.0);
  float sky = clamp(dot(p, c[REG_SKY_COEF]), 0.0, 1.0);
  float sun = clamp(dot(p, c[REG_SUN_COEF]), 0.0, 1.0);
  vec3 light = clamp(sky * c[REG_SKY_COLOR].rgb, 0.0, 1.0) + clamp(sun * c[REG_SUN_COLOR].rgb, 0.0, 1.0);
  vec3 rgb = mix(e.rgb, color.rgb * light, c[REG_LIT_WEIGHT].rgb);
  return vec4(rgb, C0.a - color.a);
#endif
}
#endif
