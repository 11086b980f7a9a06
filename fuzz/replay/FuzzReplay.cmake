# The sanitizer build's run of every fuzz target over its seeds, without
# clang or libFuzzer: the targets (fuzz/<Name>.cpp) are compiled like the test
# programs and linked into one program, mb2_fuzz_seeds, each with its entry
# points renamed after it; one CTest test a target, FuzzSeeds.<Name>, runs it
# over the empty input, fuzz/seeds/<Name> and the seeds it writes at start.
file(GLOB fuzz_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
set(fuzz_names "")
set(declarations "")
set(entries "")
foreach(src IN LISTS fuzz_sources)
  get_filename_component(name ${src} NAME_WE)
  list(APPEND fuzz_names ${name})
  set_source_files_properties(${src} PROPERTIES COMPILE_DEFINITIONS
    "LLVMFuzzerTestOneInput=mb2_fuzz_${name}_TestOneInput;LLVMFuzzerInitialize=mb2_fuzz_${name}_Initialize")
  # Weak: most targets have no LLVMFuzzerInitialize, and its address is then null.
  string(APPEND declarations "extern \"C\" int mb2_fuzz_${name}_TestOneInput(const uint8_t*, size_t);\n"
         "extern \"C\" int mb2_fuzz_${name}_Initialize(int*, char***) __attribute__((weak));\n")
  string(APPEND entries "    {\"${name}\", &mb2_fuzz_${name}_TestOneInput, &mb2_fuzz_${name}_Initialize},\n")
endforeach()
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/FuzzReplayTargets.cpp CONTENT
"// Made by fuzz/replay/FuzzReplay.cmake from the fuzz targets' file names.
#include \"FuzzReplay.h\"

@declarations@
const SFuzzReplayTarget kFuzzReplayTargets[] = {
@entries@};
const size_t kFuzzReplayTargetCount = sizeof kFuzzReplayTargets / sizeof kFuzzReplayTargets[0];
" @ONLY)
add_executable(mb2_fuzz_seeds ${CMAKE_CURRENT_SOURCE_DIR}/replay/FuzzReplayMain.cpp
               ${CMAKE_CURRENT_BINARY_DIR}/FuzzReplayTargets.cpp ${fuzz_sources})
target_include_directories(mb2_fuzz_seeds PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/replay
                           ${CMAKE_SOURCE_DIR}/tools)
# Everything any target reads with, and the writers and the test kit's parts
# (without the test framework's) that seed them.
target_link_libraries(mb2_fuzz_seeds PRIVATE mb2_all mb2_content mb2_content_posteffects mb2_resbuild
                      mb2_platform_video mb2_platform_audio mb2_pln_treert mb2_skirmish mb2_game_plugins
                      mb2_tool_common mb2_test_support_log mb2_test_support_ui)
target_compile_definitions(mb2_fuzz_seeds PRIVATE MB2_FUZZ_SCRATCH_DIR="${CMAKE_BINARY_DIR}/fuzz/scratch"
                           MB2_FUZZ_DATA_DIR="${CMAKE_SOURCE_DIR}/data")
mb2_test_compile_settings(mb2_fuzz_seeds)
# Started once a target: linked at a fixed address, as the test programs are
# (a sanitizer build's relocations would be most of a short run).
target_link_options(mb2_fuzz_seeds PRIVATE -no-pie)

# Seeds beyond fuzz/seeds/<Name>, as tools/fuzz.sh gives them: the dev game
# folder's layouts are dialog files too; the sound files are written at
# start into the folder the target is told of.
set(extra_UiDialogFileFuzz ${CMAKE_SOURCE_DIR}/data/base/ui/dialogs ${CMAKE_SOURCE_DIR}/data/addon2/ui/dialogs)
set(extra_SndSoundFileFuzz ${CMAKE_CURRENT_BINARY_DIR}/seeds/SndSoundFileFuzz)
set(environment_SndSoundFileFuzz MB2_FUZZ_SEED_DIR=${CMAKE_CURRENT_BINARY_DIR}/seeds/SndSoundFileFuzz)
foreach(name IN LISTS fuzz_names)
  set(seeds "")
  if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/seeds/${name})
    list(APPEND seeds ${CMAKE_CURRENT_SOURCE_DIR}/seeds/${name})
  endif()
  add_test(NAME FuzzSeeds.${name} COMMAND mb2_fuzz_seeds ${name} ${seeds} ${extra_${name}})
  # A report of the undefined-behaviour sanitizer fails the run (the build
  # does not recover from one either).
  set(environment UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ${environment_${name}})
  set_tests_properties(FuzzSeeds.${name} PROPERTIES LABELS fuzz TIMEOUT 300 ENVIRONMENT "${environment}")
endforeach()
