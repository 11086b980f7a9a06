<?xml version="1.0"?>
<PostEffect>
  <Texture Name="g_Original" Stage="0"/>
  <Texture Name="g_DSblurred" Stage="1"/>
  <Texture Name="g_depthtex" Stage="2"/>
  <Texture Name="g_depthtex1" Stage="3"/>
  <Bool Name="flag" Register="2" Value="0"/>
  <Bool Name="CS_flag" Register="3" Value="0"/>
  <Float Name="Avatar_FocalDist" Register="4" Value="0"/>
  <Float Name="NPC_FocalDist" Register="5" Value="0"/>
  <Float Name="CutScene_fd" Register="6" Value="0"/>
  <Float Name="DialogueDepthRange" Register="7" Value="650"/>
  <Float Name="CutSceneDepthRange" Register="8" Value="1000"/>
  <Float Name="FocusSpread" Register="9" Value="150"/>
  <Technique Name="DOFtech">
    <Pass Name="P0">
      <Blend Mode="770"/>
      <Depth Compare="0x401" Write="0"/>
      <Cull Mode="0x701"/>
      <AlphaTest Compare="0x401" Reference="0"/>
      <ColorWrite Mask="0x90F"/>
      <SrgbWrite Value="0x801"/>
      <Sampler Stage="0" Filter="0x603 0x603 0x601" Address="0x502 0x502 0x502"/>
      <Sampler Stage="1" Filter="0x603 0x603 0x601" Address="0x502 0x502 0x502"/>
      <Sampler Stage="2" Filter="0x603 0x603 0x601" Address="0x502 0x502 0x502"/>
      <Sampler Stage="3" Filter="0x603 0x603 0x601" Address="0x502 0x502 0x502"/>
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
uniform sampler2D s1;
uniform sampler2D s2;
uniform sampler2D s3;
vec4 ps_main() {
  bool cutScene = c[3].x != 0.0;
  float depth = cutScene ? texture(s3, T0.xy).r * c[8].x : texture(s2, T0.xy).r * c[7].x;
  float focal = cutScene ? c[6].x : (c[2].x != 0.0 ? c[4].x : c[5].x);
  float blur = clamp(abs(depth - focal) / c[9].x, 0.0, 1.0);
  return mix(texture(s0, T0.xy), texture(s1, T0.xy), blur);
}
]]></PixelProgram>
    </Pass>
  </Technique>
</PostEffect>
