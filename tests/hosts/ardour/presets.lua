-- A factory preset from Ardour's preset menu, over Sync and Bypass switched on:
--   ardour7-lua presets.lua LIB_DIR FORMAT SESSION_DIR PRESET_LABEL
-- Makes a session with one stereo track and the plug-in on it, switches Sync and Bypass on (VST3:
-- Ardour's own bypass, which drives the plug-in's "Bypass"; LV2: the plug-in's "Bypass", as the
-- LV2 build leaves Ardour's bypass to the enable port), loads the preset the way the menu of the
-- plug-in's window does (Plugin::load_preset with the record Ardour lists under that label, after
-- every label Ardour lists) and
-- prints every parameter, in its real units, before and after: a VST3's as its controls read
-- them, an LV2's from the plug-in's own state (Ardour does not update LV2 controls from the
-- plug-in). LOADING comes before the load and LOADED after it, so a load that never returns is
-- told from one that failed.

local lib = dofile(arg[1] .. "/lib.lua")
local format, dir, label = arg[2], arg[3], arg[4]
local name = dir:match("([^/]+)/*$")

-- A control's value back in the parameter's real units (the inverse of lib.to_control).
local function real_value(ac, id)
    local parameter = lib.parameter(id)
    local d = ac:desc()
    return parameter.min + (ac:get_value() - d.lower) / (d.upper - d.lower) * (parameter.max - parameter.min)
end

local function report(key, proc)
    local state = format == "LV2" and lib.lv2_state_values(dir, proc, key:lower()) or nil
    for _, p in ipairs(lib.PARAMETERS) do
        lib.result(key, p.id, state and state[p.id] or real_value(lib.control(proc, p.label), p.id))
    end
    lib.result(key .. "_ENABLED", proc:to_insert():enabled() and 1 or 0)
end

assert(create_session(dir, name, 48000), "could not create the session " .. dir)
local proc = lib.insert_by_name(lib.new_stereo_track("Preset"), format)
local plugin = proc:to_insert():plugin(0)

lib.set(proc, "sync", 1)
lib.set(proc, "changes", 2)
lib.set(proc, "feel", 1)
if format == "VST3" then
    proc:to_insert():enable(false)
else
    lib.set(proc, "bypass", 1)
end
lib.settle()
report("BEFORE", proc)

for listed in plugin:get_info():get_presets(false):iter() do
    lib.result("LISTED", listed.label)
end

local preset = plugin:preset_by_label(label)
if preset == nil or not preset.valid then
    error(format .. ": Ardour lists no preset \"" .. label .. "\"")
end
lib.result("LOADING", label, preset.uri)
io.stdout:flush()
local loaded = plugin:load_preset(preset)
lib.result("LOADED", loaded and 1 or 0, plugin:last_preset().label)
lib.settle()
report("AFTER", proc)
lib.result("DONE")
