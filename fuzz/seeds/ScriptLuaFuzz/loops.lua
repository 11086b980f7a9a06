local t = {}
for i = 1, 100 do t[i] = CScriptActionTimeStampSet("s" .. i) end
local s = ScriptMain:CreateStateMachine("many", 1):AddState("s")
for i = 1, 100 do local tr = s:AddTransition("t" .. i, s) tr:AddAction(t[i]) tr:AddCondition(CScriptConditionUpdateInterval(i)) end
while true do end
