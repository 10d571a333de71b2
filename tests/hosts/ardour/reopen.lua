-- Opens the session that session.lua saved, in a new process, and reads back the nine values of
-- the "Saved" track's plug-in:
--   ardour7-lua reopen.lua LIB_DIR FORMAT SESSION_DIR
-- A VST3 control reads the plug-in's own parameter value. An LV2 property control does not: Ardour
-- 7 neither saves property values in the session nor updates its controls from the plug-in, so
-- the reopened instance is asked for its state instead (Ardour saves it on a new snapshot, and the
-- plug-in writes its values into it).

local lib = dofile(arg[1] .. "/lib.lua")
local format, dir = arg[2], arg[3]
local name = dir:match("([^/]+)/*$")

assert(load_session(dir, name), "could not open the saved session " .. dir)
local saved = lib.plugin_of(Session:route_by_name("Saved"))
lib.settle()

if format == "VST3" then
    for _, p in ipairs(lib.PARAMETERS) do
        lib.result("REOPENED", p.id, lib.control(saved, p.label):get_value())
    end
else
    local snapshot = "reopened"
    Session:save_state(snapshot, false, false, false, false, false)
    local id = saved:to_stateful():id():to_s()
    local xml = lib.read_file(dir .. "/" .. snapshot .. ".ardour")
    local processor = xml:match('<Processor id="' .. id .. '".-</Processor>')
    local state_dir = processor and processor:match('state%-dir="([^"]+)"')
    if not state_dir then error("no LV2 state for plug-in " .. id .. " in the reopened snapshot") end
    local ttl = lib.read_file(dir .. "/plugins/" .. id .. "/" .. state_dir .. "/state.ttl")
    local blob = ttl:match('StateString>%s*"([^"]*)"')
    local state = blob and lib.decode_framework_base64(blob)
    if not state then error("the LV2 state of plug-in " .. id .. " holds no readable state string") end
    for _, p in ipairs(lib.PARAMETERS) do
        local value = state:match('<PARAM id="' .. p.id .. '" value="([^"]*)"')
        lib.result("REOPENED", p.id, value or "missing")
    end
end
lib.result("DONE")
