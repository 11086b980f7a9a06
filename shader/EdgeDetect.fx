<?xml version="1.0"?>
<PostEffect>
  <Texture Name="g_normaltex" Stage="0"/>
  <Technique Name="EdgeTech">
    <Pass Name="P0">
      <Blend Mode="770"/>
      <Depth Compare="0x401" Write="0"/>
      <Cull Mode="0x701"/>
      <AlphaTest Compare="0x401" Reference="0"/>
      <ColorWrite Mask="0x90F"/>
      <SrgbWrite Value="0x801"/>
      <Sampler Stage="0" Filter="0x603 0x603 0x601" Address="0x502 0x502 0x502"/>
      <VertexProgram><![CDATA[in vec4 in_POSITIONT0;
in vec4 in_COLOR0;
in vec4 in_TEXCOORD0;
void vs_main() {
  gl_Position = vec4(in_POSITIONT0.x * 2.0 * mbScreen.x - 1.0, 1.0 - in_POSITIONT0.y * 2.0 * mbScreen.y, 0.0, 1.0);
  C0 = in_COLOR0;
  T0 = in_TEXCOORD0;
}
]]></VertexProgram>
      <PixelProgram><![CDATA[uniform sampler2D s0;
vec4 ps_main() {
  vec2 t = 1.0 / vec2(textureSize(s0, 0));
  vec3 n[9];
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) n[y * 3 + x] = texture(s0, T0.xy + vec2(float(x - 1), float(y - 1)) * t).rgb;
  vec3 gx = (n[2] + 2.0 * n[5] + n[8]) - (n[0] + 2.0 * n[3] + n[6]);
  vec3 gy = (n[6] + 2.0 * n[7] + n[8]) - (n[0] + 2.0 * n[1] + n[2]);
  float edge = clamp(length(gx) + length(gy), 0.0, 1.0);
  return vec4(edge, edge, edge, 1.0);
}
]]></PixelProgram>
    </Pass>
  </Technique>
</PostEffect>
