-- Helpers shared by the Ardour check scripts; loaded with dofile () by scripts that ardour7-lua
-- (Ardour's headless Lua session tool) runs. Facts for the shell are printed as lines
-- "RESULT KEY VALUE...", so that a crash half-way still leaves the facts gathered before it.

local lib = {}

-- The parameters in their real units. A VST3 control in Ardour is normalised (0..1); an LV2
-- control is one of the plug-in's patch properties, in these units.
lib.PARAMETERS = {
    { id = "balance",   label = "Balance",   min = 0, max = 1 },
    { id = "delay",     label = "Delay",     min = 0, max = 2 },
    { id = "feedback",  label = "Feedback",  min = 0, max = 0.9 },
    { id = "lfo",       label = "Lfo",       min = 0, max = 1 },
    { id = "frequency", label = "Frequency", min = 0, max = 5 },
    { id = "mix",       label = "Mix",       min = 0, max = 1 },
    { id = "sync",      label = "Sync",      min = 0, max = 1 },
    { id = "bypass",    label = "Bypass",    min = 0, max = 1 },
    { id = "presets",   label = "Presets",   min = 1, max = 10 },
    { id = "changes",   label = "Changes",   min = 0, max = 2 },
    { id = "feel",      label = "Feel",      min = 0, max = 2 },
}

-- Written by tests/hosts/ardour/export/trevask-float.preset: 32-bit float WAV at the session
-- rate, no dither, no normalising, so an export can be compared sample by sample.
lib.EXPORT_PRESET = "5e0c3a8e-7d1b-4c53-9a57-1f3f0c2b7a02"

function lib.result(key, ...)
    local parts = { "RESULT", key }
    for _, v in ipairs({ ... }) do parts[#parts + 1] = tostring(v) end
    print(table.concat(parts, " "))
end

function lib.plugin_type(format)
    local t = ARDOUR.PluginType[format]
    assert(t, "no Ardour plug-in type " .. tostring(format))
    return t
end

function lib.parameter(id)
    for _, p in ipairs(lib.PARAMETERS) do
        if p.id == id then return p end
    end
    error("no parameter " .. id)
end

-- Inserts the plug-in by its name, the way a user picks it from the plug-in list, as the track's
-- first (pre-fader) processor.
function lib.insert_by_name(route, format)
    local proc = ARDOUR.LuaAPI.new_plugin(Session, "Trevask Ping Pong", lib.plugin_type(format), "")
    if proc:isnil() then
        error(format .. " plug-in \"Trevask Ping Pong\" not found in Ardour's plug-in list")
    end
    if route:add_processor_by_index(proc, 0, nil, true) ~= 0 then
        error("could not add the " .. format .. " plug-in to track " .. route:name())
    end
    return proc
end

function lib.plugin_of(route)
    local proc = route:nth_plugin(0)
    if proc:isnil() then error("track " .. route:name() .. " has no plug-in") end
    return proc
end

-- The plug-in's own controls, as Ardour lists them for automation: the LV2 wrapper's "hidden"
-- ports (free-wheeling, enable) are Ardour's business, not the plug-in's parameters.
function lib.controls(proc)
    local list = {}
    local automatable = proc:to_automatable()
    for param in automatable:all_automatable_params():iter() do
        local ac = automatable:automation_control(param, false)
        if not ac:isnil() and ac:name() ~= "hidden" then
            list[#list + 1] = ac
        end
    end
    return list
end

function lib.control(proc, label)
    for _, ac in ipairs(lib.controls(proc)) do
        if ac:desc().label == label then return ac end
    end
    error("the plug-in has no control labelled " .. label)
end

-- Real value -> the control's own units (normalised for VST3, real for LV2).
function lib.to_control(ac, id, real)
    local parameter = lib.parameter(id)
    local d = ac:desc()
    return d.lower + (real - parameter.min) / (parameter.max - parameter.min) * (d.upper - d.lower)
end

function lib.set(proc, id, real)
    local ac = lib.control(proc, lib.parameter(id).label)
    ac:set_value(lib.to_control(ac, id, real), PBD.GroupControlDisposition.NoGroup)
end

-- "balance=0.5,delay=0.25" -> { balance = 0.5, delay = 0.25 }
function lib.parse_settings(text)
    local settings = {}
    for id, value in text:gmatch("(%w+)=([-%d.]+)") do settings[id] = tonumber(value) end
    return settings
end

-- Sets the parameters named in settings; other keys (a tempo, a length) are not the plug-in's.
function lib.apply(proc, settings)
    for _, p in ipairs(lib.PARAMETERS) do
        if settings[p.id] then lib.set(proc, p.id, settings[p.id]) end
    end
end

-- Lets a few engine cycles pass, so values sent to the plug-in (LV2 properties travel as
-- messages) have reached it before anything depends on them.
function lib.settle()
    ARDOUR.LuaAPI.wait_for_process_callback(4, 2000)
end

function lib.new_stereo_track(name)
    local tracks = Session:new_audio_track(2, 2, nil, 1, name, ARDOUR.PresentationInfo.max_order,
                                           ARDOUR.TrackMode.Normal, true)
    if tracks:size() ~= 1 or tracks:front():name() ~= name then
        error("could not add the stereo track " .. name)
    end
    return tracks:front()
end

local function read_file(path)
    local f = assert(io.open(path, "rb"))
    local text = f:read("a")
    f:close()
    return text
end

local function write_file(path, text)
    local f = assert(io.open(path, "wb"))
    f:write(text)
    f:close()
end

-- ardour7-lua has no import call (importing belongs to the editor), so a file is added the way an
-- imported one is stored: copied into the session's audio folder, its two channels as two
-- sources, and one whole-file region at the session start on the track's playlist. The session
-- must be closed; it is written back for load_session () to read.
--   regions: list of { playlist_id = ..., file = ..., name = ..., seconds = ... }
function lib.add_regions_to_closed_session(dir, name, regions)
    local state_file = dir .. "/" .. name .. ".ardour"
    local xml = read_file(state_file)
    local rate = tonumber(xml:match('<Session[^>]- sample%-rate="(%d+)"'))
    local per_second = tonumber(xml:match('superclocks%-per%-second="(%d+)"'))
    local counter = tonumber(xml:match('id%-counter="(%d+)"'))
    assert(rate and per_second and counter, "unexpected session file " .. state_file)

    local audio_dir = dir .. "/interchange/" .. name .. "/audiofiles"
    os.execute("mkdir -p '" .. audio_dir .. "'")

    local sources = {}
    for _, r in ipairs(regions) do
        local copy = r.name .. ".wav"
        write_file(audio_dir .. "/" .. copy, read_file(r.file))
        local left, right, region = counter + 1, counter + 2, counter + 3
        counter = counter + 3
        for channel, id in ipairs({ left, right }) do
            sources[#sources + 1] = string.format(
                '    <Source name="%s" type="audio" flags="" id="%d" captured-for="" channel="%d" origin="" gain="1"/>',
                copy, id, channel - 1)
        end
        local length = math.floor(r.seconds * rate + 0.5) * (per_second // rate)
        local element = string.format(
            '<Region name="%s" muted="0" opaque="1" locked="0" whole-file="0" import="1" external="0" '
            .. 'start="a0" length="a%d@a0" sync-position="a0" layering-index="0" envelope-active="0" '
            .. 'fade-in-active="0" fade-out-active="0" scale-amplitude="1" id="%d" type="audio" '
            .. 'source-0="%d" source-1="%d" master-source-0="%d" master-source-1="%d" channels="2"/>',
            r.name, length, region, left, right, left, right)
        local replaced
        xml, replaced = xml:gsub('(<Playlist id="' .. r.playlist_id .. '"[^>]-)/>', '%1>' .. element .. '</Playlist>', 1)
        if replaced ~= 1 then error("no empty playlist " .. r.playlist_id .. " in " .. state_file) end
    end
    local replaced
    xml, replaced = xml:gsub("<Sources/>", "<Sources>\n" .. table.concat(sources, "\n") .. "\n  </Sources>", 1)
    if replaced ~= 1 then error("the new session already has sources: " .. state_file) end
    xml = xml:gsub('id%-counter="%d+"', 'id-counter="' .. (counter + 1) .. '"', 1)
    write_file(state_file, xml)
end

-- Only what the checks put on a track may reach the plug-in: no live input (the dummy backend's
-- capture ports carry test signals), no region fades, and the panner out of the way (bypassed, a
-- stereo track's outputs are its inputs, unchanged).
function lib.make_track_transparent(track)
    track:input():disconnect_all(nil)
    track:panner_shell():set_bypassed(true)
    for region in track:playlist():region_list():iter() do
        local ar = region:to_audioregion()
        ar:set_fade_in_active(false)
        ar:set_fade_out_active(false)
    end
end

-- Only the named track is heard in an export of the master bus: the others are unplugged from it.
-- Not muted: a mute is a real-time operation whose completion ardour7-lua runs on the engine's
-- thread, where it frees the session event from the Lua thread's pool (a heap corruption that
-- crashed about one run in two).
function lib.solo_by_disconnecting(name)
    for route in Session:get_routes():iter() do
        if not route:is_master() and not route:is_monitor() and route:name() ~= name then
            route:output():disconnect_all(nil)
        end
    end
end

function lib.export(folder, name, seconds)
    local e = Session:simple_export()
    if not e:set_preset(lib.EXPORT_PRESET) then error("export preset " .. lib.EXPORT_PRESET .. " not found") end
    e:set_folder(folder)
    e:set_name(name)
    e:set_range(0, math.floor(seconds * Session:nominal_sample_rate() + 0.5))
    if not e:run_export() then error("export " .. name .. " failed") end
    local path = folder .. "/" .. name .. ".wav"
    lib.result("EXPORT", name, path)
    return path
end

function lib.set_tempo(bpm)
    local map = Temporal.TempoMap.fetch_writable()
    map:set_tempo(Temporal.Tempo(bpm, bpm, 4), Temporal.timepos_t(0))
    Temporal.TempoMap.update(map)
end

-- MemoryBlock::toBase64Encoding of the plug-in's framework: "SIZE." then 6 bits a character,
-- least significant bit first, from its own alphabet.
function lib.decode_framework_base64(text)
    local size, body = text:match("^(%d+)%.(.*)$")
    if not size then return nil end
    local alphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
    local value = {}
    for i = 1, #alphabet do value[alphabet:byte(i)] = i - 1 end
    local bytes = {}
    for i = 1, tonumber(size) do bytes[i] = 0 end
    for i = 1, #body do
        local v = value[body:byte(i)] or 0
        for b = 0, 5 do
            local bit = (i - 1) * 6 + b
            local index = (bit >> 3) + 1
            if index <= #bytes and (v >> b) & 1 == 1 then
                bytes[index] = bytes[index] | (1 << (bit & 7))
            end
        end
    end
    for i, b in ipairs(bytes) do bytes[i] = string.char(b) end
    return table.concat(bytes)
end

lib.read_file = read_file

-- The nine values an LV2 instance holds, as text by parameter ID ("missing" where its state has
-- none). Ardour 7 neither saves LV2 property values in the session nor updates its controls from
-- the plug-in, so the session is saved as a new snapshot, SNAPSHOT, for which Ardour asks the
-- plug-in for its state, and the values are read from that state.
function lib.lv2_state_values(dir, proc, snapshot)
    Session:save_state(snapshot, false, false, false, false, false)
    local id = proc:to_stateful():id():to_s()
    local xml = read_file(dir .. "/" .. snapshot .. ".ardour")
    local processor = xml:match('<Processor id="' .. id .. '".-</Processor>')
    local state_dir = processor and processor:match('state%-dir="([^"]+)"')
    if not state_dir then error("no LV2 state for plug-in " .. id .. " in the snapshot " .. snapshot) end
    local ttl = read_file(dir .. "/plugins/" .. id .. "/" .. state_dir .. "/state.ttl")
    local blob = ttl:match('StateString>%s*"([^"]*)"')
    local state = blob and lib.decode_framework_base64(blob)
    if not state then error("the LV2 state of plug-in " .. id .. " holds no readable state string") end
    local values = {}
    for _, p in ipairs(lib.PARAMETERS) do
        values[p.id] = state:match('<PARAM id="' .. p.id .. '" value="([^"]*)"') or "missing"
    end
    return values
end

return lib
