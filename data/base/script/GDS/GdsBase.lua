-- Base script library of Mythbinder 2.
--
-- The runtime calls DoScript once for every script of a map: the map's own
-- script, the dialog and entity scripts of tagged entities, and the patch
-- script of loaded savegames. Its one argument describes the script:
--   sScriptFile      the file to run
--   sScriptTag       "_<map>" for the map's script, the entity's tag (upper
--                    case), "<TAG>_Dialog" for a dialog script
--   bPlatformScript  true for the map's script and the patch
--   iEntityType      0 (CScriptMain.Plattform) or the entity's category
--   iX, iY, fAngle   where the entity stands and where it faces
--   bHasDialog       whether the entity's dialog script ran
--   iID              a map object's type
-- While a script runs, the global ScriptInfo holds that table.
--
-- After the map's scripts the runtime calls PostScriptLoad(); scripts hand
-- it work with RegisterPostScriptLoad(function).

local tPostScriptLoad = {}

function DoScript(tInfo)
  local tOuter = ScriptInfo
  ScriptInfo = tInfo
  dofile(tInfo.sScriptFile)
  ScriptInfo = tOuter
end

function RegisterPostScriptLoad(fFunction)
  table.insert(tPostScriptLoad, fFunction)
end

function PostScriptLoad()
  local tPending = tPostScriptLoad
  tPostScriptLoad = {}
  for _, fFunction in ipairs(tPending) do
    fFunction()
  end
end

-- The usual head of a script: a machine named after the script's tag.
function CreateScriptStateMachine(iLog)
  return ScriptMain:CreateStateMachine(ScriptInfo.sScriptTag, iLog or 0)
end
