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
    local values = lib.lv2_state_values(dir, saved, "reopened")
    for _, p in ipairs(lib.PARAMETERS) do
        lib.result("REOPENED", p.id, values[p.id])
    end
end
lib.result("DONE")
