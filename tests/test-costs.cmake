# Included by ctest after the discovered tests of this folder: the tests that
# run longest, with a COST that makes a run start them first (the programs'
# own COSTs reach 1000; these are 1000 plus ten times their seconds on an
# eight-core run). A run with cost data of its own (a build folder's
# Testing/Temporary/CTestCostData.txt) orders by that instead; a fresh clone
# has none, and a long test started last would be the run's tail.
# A name no program lists any more is ignored.
foreach(entry
    LogDeterminismSkirmish.TheReplayAndTheSerializationTestAgreeWithTheGame=2349
    GdSpellBattleTest.ShieldTakeOverPetAndSummonSpellsRunAlikeTwice=1981
    DspHandlerPrograms.EveryVariantCompilesAndLinksWithAPartner=1804
    MtlPrograms.EveryVariantCompilesAndLinksWithAPartner=1670
    DspDiffSpecPrograms.EveryVariantCompilesAndLinksWithAPartner=1649
    PtlPrograms.EveryVariantCompilesAndLinksWithAPartner=1476
    VisLightingGolden.NoonDuskAndHalfUnexploredMatchTheirGoldens=1450
    ScriptDeterminismTest.TwoScriptedGamesSideBySideRunAsTheyDoAlone=1437
    ScriptFamiliesDeterminismTest.EveryFamilyRunsAlikeTwice=1336
    TrnDisplayGolden.ScenesMatchTheirGoldens=1327
    GameProcess.DrawsHeadlessWithTheChosenDeviceAndLogsTheAdapter=1324
    ScriptFamiliesDeterminismTest.ASavegameGoesOnAsTheGameItWasSavedFrom=1309
    ScriptDeterminismTest.AScriptedGameRunsAlikeTwice=1309
    GdGameTest.GamesLoadedAtAnyStepGoOnAThousandStepsLikeTheSavedOnesReseeded=1304
    ScriptFamiliesDeterminismTest.ASavegameOfEveryFamilyGoesOnAsTheGameItWasSavedFrom=1301
    DspMaterialProbes.TexturedModesUnderTheBlendCodes=1282
    LogDeterminismSkirmish.TwoLoadsOfASavegameGoOnAlike=1278
    VisFiguresGl.TwentyFiguresWalkingAndFightingMatchTheGoldenImage=1259
    TrnDisplayGl.TheFogOfWarDarkensHiddenTerrain=1233
    PlnPrograms.EveryVariantCompilesAndLinksWithAPartner=1219
    TrnDisplay.ColourPassesPickTheirProgramsAndPasses=1215
    DevDataSkirmish.TheGameFolderHoldsEveryBaseFileTheDisplayAndInterfaceCodeNames=1213
    TrnShaders.EveryVariantCompilesAndLinksWithItsPassPartners=1201
    ScriptDeterminismTest.ASavegameGoesOnLikeTheGameReseededAtItsStep=1200
    )
  string(REPLACE "=" ";" pair "${entry}")
  list(GET pair 0 name)
  list(GET pair 1 cost)
  set_tests_properties("${name}" PROPERTIES COST ${cost})
endforeach()
