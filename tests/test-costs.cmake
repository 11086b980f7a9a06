# Included by ctest after the listed tests of this folder: the suites that
# run longest (a suite is one CTest test), with a COST that makes a run start
# them first (the programs' own COSTs reach 1000; these are 1000 plus ten
# times their seconds on an eight-core run). A run with cost data of its own
# (a build folder's Testing/Temporary/CTestCostData.txt) orders by that
# instead; a fresh clone has none, and a long suite started last would be the
# run's tail. A name no program lists any more is ignored.
foreach(entry
    LogDeterminismSkirmish=2627
    GdSpellBattleTest=1981
    ScriptDeterminismTest=1946
    ScriptFamiliesDeterminismTest=1946
    DspHandlerPrograms=1804
    MtlPrograms=1670
    DspDiffSpecPrograms=1649
    PtlPrograms=1476
    VisLightingGolden=1450
    TrnDisplayGolden=1327
    GameProcess=1324
    GdGameTest=1304
    DspMaterialProbes=1282
    VisFiguresGl=1259
    TrnDisplayGl=1233
    PlnPrograms=1219
    TrnDisplay=1215
    DevDataSkirmish=1213
    TrnShaders=1201
    )
  string(REPLACE "=" ";" pair "${entry}")
  list(GET pair 0 name)
  list(GET pair 1 cost)
  set_tests_properties("${name}" PROPERTIES COST ${cost})
endforeach()
