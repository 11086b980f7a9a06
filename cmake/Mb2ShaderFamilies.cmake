# mb2_shader_families(<target> <folder> <include path>): embeds the GLSL
# sources of <folder>/*.glsl as shader families of the library that draws
# with them. Writes <build>/generated/<include path>/ShaderFamilies.h with one
# constant per file, kShaderFamily<Name> (an SDspShaderFamily: the file's name
# without extension and its text), and puts the generated folder on the
# target's include path. The sources are configure inputs, so the header is
# rewritten whenever one changes. The device compiles what a program record
# hands it; no table of families exists below the layer that owns them.
function(mb2_shader_families target folder include_path)
  file(GLOB sources CONFIGURE_DEPENDS ${folder}/*.glsl)
  list(SORT sources)
  set(body "")
  foreach(src IN LISTS sources)
    get_filename_component(family ${src} NAME_WE)
    file(READ ${src} text)
    string(APPEND body "inline constexpr SDspShaderFamily kShaderFamily${family}{\n"
                       "    \"${family}\", R\"mb2glsl(${text})mb2glsl\"};\n")
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${src})
  endforeach()
  file(RELATIVE_PATH from ${PROJECT_SOURCE_DIR} ${folder})
  string(CONCAT content "#pragma once\n// Generated from ${from}/*.glsl by cmake/Mb2ShaderFamilies.cmake.\n\n"
                       "#include \"dsp/DspShaderFamily.h\"\n\n${body}")
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/generated/${include_path}/ShaderFamilies.h CONTENT "${content}" @ONLY)
  target_include_directories(${target} PUBLIC ${PROJECT_BINARY_DIR}/generated)
  set_property(GLOBAL APPEND PROPERTY MB2_SHADER_FAMILY_TARGETS ${target})
endfunction()
