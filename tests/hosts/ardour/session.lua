-- One Ardour session per format, built and played the way a user would:
--   ardour7-lua session.lua LIB_DIR build  FORMAT SESSION_DIR NOISE.wav NOISE_S CLICK.wav CLICK_S SINE.wav SINE_S
--                                          SWEEP SAVED_SETTINGS AUTOMATION_AT BPM...
--   (SWEEP: Delay's lane as FROM:TO:SECONDS, from FROM s at the session's start to TO s at SECONDS)
--   ardour7-lua session.lua LIB_DIR export FORMAT SESSION_DIR EXPORT_DIR WHAT [SETTINGS]
-- "build" makes the session and saves it, with a snapshot "tempo-BPM" at each tempo; each "export"
-- opens it (or a snapshot) in a process of its own, sets up one check, exports and quits without
-- saving. The session's edits (tempo, automation) are made while nothing is exported. One export per process: 7.3's exporter now and then
-- leaves the heap corrupted (glibc aborts in the export or later, e.g. freeing its
-- PortExportChannel when the session closes; as often with Ardour's own ACE Delay in place of
-- this plug-in), and a fresh process keeps one export's damage from the next check.
-- Each track holds its own instance of the plug-in, so one check's settings and echoes never
-- leak into another's; an export hears only the track of its check (the others are unplugged).
--   Noise      the renderer comparison; Ardour's bypass
--   Tempo      a click; tempo sync at two session tempos ("Click" is taken by Ardour's metronome)
--   Automated  an automation lane on Mix
--   Saved      all nine parameters set, for reopen.lua to read back from a new process
--   Swept      a sine under an automation lane that sweeps Delay, exported once for each way of
--              taking changes (the plug-in's settings are set by each export)

local lib = dofile(arg[1] .. "/lib.lua")
local command, format, dir = arg[2], arg[3], arg[4]
local name = dir:match("([^/]+)/*$")
local TRACKS = { "Noise", "Tempo", "Automated", "Saved", "Swept" }

-- Replaces the lane of the plug-in's parameter ID with POINTS, { seconds, value in the parameter's
-- own units } each, and plays it. Returns the lane's list of points.
local function automate(proc, id, points)
    local ac = lib.control(proc, lib.parameter(id).label)
    local rate = Session:nominal_sample_rate()
    local list = ac:alist():list()
    list:clear_list()
    for _, point in ipairs(points) do
        list:add(Temporal.timepos_t(math.floor(point[1] * rate)), lib.to_control(ac, id, point[2]), false, false)
    end
    ac:set_automation_state(ARDOUR.AutoState.Play)
    return list
end

-- Mix held at 0 until the first point, then up to 1 within 10 ms. Balance stays at its default
-- 1, so the left output is silent while Mix is 0 (its dry part is the left input times
-- 1 - balance) and carries the right side's echoes once Mix opens.
local function automate_mix(proc, at)
    automate(proc, "mix", { { at, 0 }, { at + 0.01, 1 } })
end

-- Delay along a straight line between the sweep's two points. Ardour 7.3 picks that for this
-- control too, but it picks from the control's description (a logarithmic one would curve), so the
-- lane sets it itself.
local function automate_delay(proc, sweep)
    local from, to, seconds = sweep:match("^([%d.]+):([%d.]+):([%d.]+)$")
    assert(seconds, "a sweep is FROM:TO:SECONDS, not " .. sweep)
    local list = automate(proc, "delay", { { 0, tonumber(from) }, { tonumber(seconds), tonumber(to) } })
    list:set_interpolation(Evoral.InterpolationStyle.Linear)
end

-- The lane of a control as the checks read it: "POINTS play|not-play INTERPOLATION".
local INTERPOLATIONS = {
    [Evoral.InterpolationStyle.Discrete] = "discrete",
    [Evoral.InterpolationStyle.Linear] = "linear",
    [Evoral.InterpolationStyle.Curved] = "curved",
}
local function lane_result(ac)
    local list = ac:alist():list()
    lib.result("AUTOMATION", list:size(), ac:automation_state() == ARDOUR.AutoState.Play and "play" or "not-play",
               INTERPOLATIONS[list:interpolation()] or tostring(list:interpolation()))
end

local function build(noise, noise_seconds, click, click_seconds, sine, sine_seconds, sweep, saved_settings,
                     automation_at, tempos)
    -- The session's folder and its name must agree: Ardour keeps the audio under interchange/NAME.
    assert(create_session(dir, name, 48000), "could not create the session " .. dir)
    local playlists = {}
    for i, track_name in ipairs(TRACKS) do
        local track = lib.new_stereo_track(track_name)
        local proc = lib.insert_by_name(track, format)
        playlists[track_name] = track:playlist():to_stateful():id():to_s()
        if i == 1 then
            local info = proc:to_insert():plugin(0):get_info()
            lib.result("PLUGIN", ARDOUR.PluginType.name(info.type, false), info.name)
            for _, ac in ipairs(lib.controls(proc)) do
                local d = ac:desc()
                lib.result("PARAMETER", d.label, d.lower, d.upper)
            end
        end
    end
    Session:save_state("", false, false, false, false, false)
    Session:close()

    lib.add_regions_to_closed_session(dir, name, {
        { playlist_id = playlists.Noise, file = noise, name = "noise", seconds = noise_seconds },
        { playlist_id = playlists.Tempo, file = click, name = "click", seconds = click_seconds },
        { playlist_id = playlists.Automated, file = noise, name = "noise-automated", seconds = noise_seconds },
        { playlist_id = playlists.Swept, file = sine, name = "sine", seconds = sine_seconds },
    })
    assert(load_session(dir, name), "could not open the session again with its regions")
    for _, track_name in ipairs(TRACKS) do
        lib.make_track_transparent(Session:route_by_name(track_name):to_track())
    end
    lib.result("BLOCK", Session:get_block_size())
    lib.result("RATE", Session:nominal_sample_rate())

    -- All nine parameters for the reopening, as the controls hold them (their own units) and
    -- as they should be.
    local saved = lib.plugin_of(Session:route_by_name("Saved"))
    lib.apply(saved, saved_settings)
    lib.settle()
    for _, p in ipairs(lib.PARAMETERS) do
        local ac = lib.control(saved, p.label)
        lib.result("SAVED", p.id, ac:get_value(), lib.to_control(ac, p.id, saved_settings[p.id]))
    end
    automate_mix(lib.plugin_of(Session:route_by_name("Automated")), automation_at)
    automate_delay(lib.plugin_of(Session:route_by_name("Swept")), sweep)

    -- The session at each tempo, saved as a snapshot to open for the export; the session itself
    -- keeps Ardour's default 120 BPM.
    for _, bpm in ipairs(tempos) do
        lib.set_tempo(bpm)
        lib.result("TEMPO", bpm, Temporal.TempoMap.read():quarters_per_minute_at(Temporal.timepos_t(0)))
        Session:save_state("tempo-" .. bpm, false, false, false, false, false)
    end
    lib.set_tempo(120)
    Session:save_state("", false, false, false, false, false)
end

local function export(export_dir, what, settings)
    local snapshot = settings.bpm and ("tempo-" .. settings.bpm) or name
    assert(load_session(dir, snapshot), "could not open the session " .. dir .. " at " .. snapshot)
    local seconds = tonumber(settings.seconds)
    if what == "match" then
        lib.apply(lib.plugin_of(Session:route_by_name("Noise")), settings)
        lib.solo_by_disconnecting("Noise")
    elseif what == "bypass" then
        -- Ardour's bypass: the plug-in entry's LED, PluginInsert::enable (false). For a VST3
        -- Ardour drives the plug-in's designated bypass parameter with it; for an LV2 it clears
        -- the enable port.
        local proc = lib.plugin_of(Session:route_by_name("Noise"))
        proc:to_insert():enable(false)
        lib.settle()
        lib.result("BYPASS_ENABLED", proc:to_insert():enabled() and 1 or 0)
        if format == "VST3" then
            lib.result("BYPASS_PARAMETER", lib.control(proc, "Bypass"):get_value())
        end
        lib.solo_by_disconnecting("Noise")
    elseif what == "sync" then
        -- A quarter note at the session's tempo; one echo only (feedback 0), both input sides.
        lib.apply(lib.plugin_of(Session:route_by_name("Tempo")), settings)
        lib.result("TEMPO", settings.bpm, Temporal.TempoMap.read():quarters_per_minute_at(Temporal.timepos_t(0)))
        lib.solo_by_disconnecting("Tempo")
    elseif what == "automation" then
        lane_result(lib.control(lib.plugin_of(Session:route_by_name("Automated")), "Mix"))
        lib.solo_by_disconnecting("Automated")
    elseif what:match("^sweep%-") then
        local proc = lib.plugin_of(Session:route_by_name("Swept"))
        lib.apply(proc, settings)
        lane_result(lib.control(proc, "Delay"))
        lib.solo_by_disconnecting("Swept")
    else
        error("no export " .. what)
    end
    lib.settle()
    lib.export(export_dir, what .. (settings.bpm and ("-" .. settings.bpm) or ""), seconds)
end

if command == "build" then
    local tempos = {}
    for i = 14, #arg do tempos[#tempos + 1] = tonumber(arg[i]) end
    build(arg[5], tonumber(arg[6]), arg[7], tonumber(arg[8]), arg[9], tonumber(arg[10]), arg[11],
          lib.parse_settings(arg[12]), tonumber(arg[13]), tempos)
elseif command == "export" then
    export(arg[5], arg[6], lib.parse_settings(arg[7] or ""))
else
    error("no command " .. tostring(command))
end
lib.result("DONE")
