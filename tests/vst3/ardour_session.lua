-- Drives Ardour's headless Lua session tool through a plug-in's life in a session: create a
-- session on the dummy audio backend, rescan plug-ins, add the plug-in to a track, list its
-- ports and parameters, set some, save, close, load, read them back and save again.
--
-- The headless tool never runs a plug-in scanner itself: starting the engine rescans the plug-in
-- folders and takes each VST 3 bundle from the cache its scanner (ardour-vst3-scanner) wrote, so
-- the caller runs that scanner first.
--
-- Usage: ardour7-lua -- ardour_session.lua <folder> <session name> <plug-in name> <type>
--                       <parameter name> <value> [<parameter name> <value> ...]
--        ardour7-lua -- ardour_session.lua <folder> <session name> <plug-in name> <type> --add-only
--        ardour7-lua -- ardour_session.lua <folder> <session name> <plug-in name> <type> --load
--                       <parameter name> [<parameter name> ...]
-- ("--" ends the tool's own options, so that a negative value is not taken for one.)
-- <type> is a member of ARDOUR.PluginType ("VST3", "LV2"); values are in the range Ardour shows
-- for the parameter. The session is saved twice: "<session name>.ardour" before closing and
-- "reloaded.ardour" after loading it again. With --add-only the script stops once the plug-in is
-- on its track and the session is saved ("saved" and "done" follow "plugin"): a session for
-- Ardour's own window to open. With --load the script makes nothing: it loads the session
-- <session name> that Ardour's own window saved in <folder>, reads the named parameters of the
-- plug-in on the track "Plug" back ("reread", no "param" lines) and saves it as
-- "reloaded.ardour".
--
-- Every line for the caller starts with a keyword and separates fields with tabs:
--   plugin <name> <maker> <category> <unique id>
--   io <in|out> <audio|midi> <port> <port name> <bus name>  one per port
--   param <control index> <name> <lower> <upper> <default>  one per input control
--   set <control index> <name> <value>                       after set_processor_param
--   read <control index> <name> <value>                      read back before saving
--   saved <file>
--   reread <control index> <name> <value>                    read back after loading
--   done
-- A failure prints "error: <what>" and exits with status 1.

local function fail(what)
	print("error: " .. what)
	os.exit(1)
end

local folder, name, plugin_name, type_name = arg[1], arg[2], arg[3], arg[4]
local add_only = #arg == 5 and arg[5] == "--add-only"
local load_only = #arg >= 6 and arg[5] == "--load"
if not (folder and name and plugin_name and type_name) or
	(not add_only and not load_only and (#arg < 6 or #arg % 2 ~= 0)) then
	fail("usage: <folder> <session name> <plug-in name> <type> (<parameter> <value>)... | " ..
		"--add-only | --load <parameter>...")
end
local plugin_type = ARDOUR.PluginType[type_name]
if plugin_type == nil then fail("unknown plug-in type " .. type_name) end

local wanted = {}
if load_only then
	for i = 6, #arg do wanted[#wanted + 1] = { name = arg[i] } end
else
	for i = 5, add_only and 0 or #arg, 2 do
		local value = tonumber(arg[i + 1])
		if value == nil then fail("not a number: " .. arg[i + 1]) end
		wanted[#wanted + 1] = { name = arg[i], value = value }
	end
end

-- Input controls as set_processor_param and get_processor_param count them.
local function controls(processor)
	local plugin = processor:to_insert():plugin(0)
	local list = {}
	for j = 0, plugin:parameter_count() - 1 do
		if plugin:parameter_is_input(j) and plugin:parameter_is_control(j) then
			local _, t = plugin:get_parameter_descriptor(j, ARDOUR.ParameterDescriptor())
			list[#list + 1] = { name = plugin:parameter_label(j), desc = t[2] }
		end
	end
	return list
end

-- Finds each wanted parameter's control index; with `listed`, prints a "param" line for every
-- control first.
local function find_wanted(processor, listed)
	local index_of = {}
	for i, control in ipairs(controls(processor)) do
		local which = i - 1
		if listed then
			print(string.format("param\t%d\t%s\t%.9g\t%.9g\t%.9g", which, control.name,
				control.desc.lower, control.desc.upper, control.desc.normal))
		end
		if index_of[control.name] == nil then index_of[control.name] = which end
	end
	for _, w in ipairs(wanted) do
		w.which = index_of[w.name]
		if w.which == nil then fail("no parameter named " .. w.name) end
	end
end

local function read_back(keyword, processor)
	for _, w in ipairs(wanted) do
		local value, ok = ARDOUR.LuaAPI.get_processor_param(processor, w.which)
		if not ok then fail("cannot read " .. w.name) end
		print(string.format("%s\t%d\t%s\t%.9g", keyword, w.which, w.name, value))
	end
end

-- Loads the saved session, reads the wanted parameters back, saves it as reloaded.ardour and
-- ends the script.
local function reload()
	if load_session(folder, name) == nil then fail("the session did not load") end
	local route = Session:route_by_name("Plug")
	if route:isnil() then fail("the track is missing after loading") end
	local processor = route:nth_plugin(0)
	if processor:isnil() then fail("the plug-in is missing after loading") end
	if load_only then find_wanted(processor, false) end
	read_back("reread", processor)

	if Session:save_state("reloaded", false, false, false, false, false) ~= 0 then
		fail("second save")
	end
	print("saved\treloaded.ardour")
	processor = nil
	route = nil
	close_session()
	print("done")
	os.exit(0)
end

local backend = AudioEngine:set_backend("None (Dummy)", "", "")
if backend == nil then fail("no dummy backend") end
if AudioEngine:start(false) ~= 0 then fail("the audio engine did not start") end
if load_only then reload() end

if create_session(folder, name, 48000) == nil then fail("no session created in " .. folder) end

local found = false
for info in ARDOUR.LuaAPI.list_plugins():iter() do
	if info.name == plugin_name and info.type == plugin_type then found = true end
end
if not found then fail("the scan found no " .. type_name .. " plug-in " .. plugin_name) end

local tracks = Session:new_audio_track(2, 2, nil, 1, "Plug", ARDOUR.PresentationInfo.max_order,
	ARDOUR.TrackMode.Normal, true)
if tracks:size() ~= 1 then fail("no track") end
local route = tracks:front()
local processor = ARDOUR.LuaAPI.new_plugin(Session, plugin_name, plugin_type, "")
if processor:isnil() then fail("the plug-in did not instantiate") end
if route:add_processor_by_index(processor, 0, nil, true) ~= 0 then
	fail("the track refused the plug-in")
end

do
	local plugin = processor:to_insert():plugin(0)
	local info = plugin:get_info()
	print(string.format("plugin\t%s\t%s\t%s\t%s", info.name, info.creator, info.category,
		info.unique_id))
	for _, input in ipairs({ true, false }) do
		local counts = input and info.n_inputs or info.n_outputs
		for _, type_name in ipairs({ "audio", "midi" }) do
			local data_type = ARDOUR.DataType(type_name)
			for i = 0, counts:get(data_type) - 1 do
				local port = plugin:describe_io_port(data_type, input, i)
				print(string.format("io\t%s\t%s\t%d\t%s\t%s", input and "in" or "out", type_name, i,
					port.name, port.group_name))
			end
		end
	end
end

if add_only then
	if Session:save_state("", false, false, false, false, false) ~= 0 then fail("save") end
	print("saved\t" .. name .. ".ardour")
	processor = nil
	route = nil
	tracks = nil
	close_session()
	print("done")
	os.exit(0)
end

find_wanted(processor, true)

for _, w in ipairs(wanted) do
	if not ARDOUR.LuaAPI.set_processor_param(processor, w.which, w.value) then
		fail("cannot set " .. w.name)
	end
	print(string.format("set\t%d\t%s\t%.9g", w.which, w.name, w.value))
end
read_back("read", processor)

-- The values reach the plug-in in the engine's next process cycles: wait until a few have run
-- (at most 10 s) before the state is saved.
local engine = Session:engine()
local start = engine:processed_samples()
local waited = 0
while engine:processed_samples() < start + 4 * 8192 and waited < 10000 do
	ARDOUR.LuaAPI.usleep(10000)
	waited = waited + 10
end
if engine:processed_samples() < start + 4 * 8192 then fail("the engine ran no process cycle") end

if Session:save_state("", false, false, false, false, false) ~= 0 then fail("first save") end
print("saved\t" .. name .. ".ardour")
processor = nil
route = nil
tracks = nil
close_session()

reload()
