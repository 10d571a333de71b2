"""Reads clap-info's JSON report of the CLAP build and compares it with the LV2 build's parameter
definitions (dsp.ttl, plain units in the hosts' order). Prints one line per check:
CHECK<TAB>what differed (nothing after the tab when it passed).
    python3 clapinfo.py REPORT.json LV2_DSP_TTL"""
import json
import re
import sys

EXPECTED = {
    "id": "com.nolvane.trevask-ping-pong",
    "name": "Trevask Ping Pong",
    "vendor": "Nolvane",
    "version": "1.0.0",
    "features": ["audio-effect", "delay", "stereo"],
}


def lv2_parameters(dsp_ttl):
    """(label, default, minimum, maximum) of each lv2:Parameter block, in the file's order."""
    parameters = []
    for block in re.split(r"\n\s*\n", open(dsp_ttl, encoding="utf-8").read()):
        if "a lv2:Parameter" not in block:
            continue
        def field(name):
            return re.search(name + r"\s+([^\s;.]+(?:\.[0-9]+)?)", block).group(1)
        label = re.search(r'rdfs:label\s+"([^"]*)"', block).group(1)
        parameters.append((label, float(field("lv2:default")), float(field("lv2:minimum")), float(field("lv2:maximum"))))
    return parameters


def descriptor_problems(plugin):
    descriptor = plugin.get("descriptor", {})
    return [f"{key} is {descriptor.get(key)!r}, expected {value!r}" for key, value in EXPECTED.items() if descriptor.get(key) != value]


def port_problems(extensions):
    problems = []
    audio = extensions.get("clap.audio-ports", {})
    for direction in ("input", "output"):
        ports = audio.get(f"{direction}-ports", [])
        shape = [(p.get("channel-count"), p.get("port-type"), "CLAP_AUDIO_PORT_IS_MAIN" in p.get("flags", {}).get("fields", [])) for p in ports]
        if shape != [(2, "stereo", True)]:
            problems.append(f"audio {direction} ports are {shape}, expected one main stereo port")
    notes = extensions.get("clap.note-ports", {})
    if (notes.get("input-port-count"), notes.get("output-port-count")) != (1, 1):
        problems.append(f"note ports in/out: {notes.get('input-port-count')}/{notes.get('output-port-count')}, expected 1/1 (MIDI passes through)")
    return problems


def parameter_problems(extensions, lv2):
    infos = extensions.get("clap.params", {}).get("param-info", [])
    clap = [(p["name"], p["values"]["default"], p["values"]["min"], p["values"]["max"]) for p in infos]
    problems = []
    if [c[0] for c in clap] != [l[0] for l in lv2]:
        problems.append(f"names {[c[0] for c in clap]} differ from the LV2 build's {[l[0] for l in lv2]}")
    for c, l in zip(clap, lv2):
        if any(abs(a - b) > 1e-6 for a, b in zip(c[1:], l[1:])):
            problems.append(f"{c[0]}: default, min, max {c[1:]} differ from the LV2 build's {l[1:]}")
    problems += [f"{p['name']} is not automatable" for p in infos if "auto" not in p.get("flags", [])]
    # The host's own bypass button merges with the plug-in's Bypass, and with nothing else.
    bypasses = [p["name"] for p in infos if "bypass" in p.get("flags", [])]
    if bypasses != ["Bypass"]:
        problems.append(f"the parameters marked as the host's bypass are {bypasses}, not ['Bypass']")
    return problems


def extension_problems(extensions):
    problems = []
    if extensions.get("clap.latency", {}).get("latency") != 0:
        problems.append(f"latency {extensions.get('clap.latency')}")
    if not extensions.get("clap.tail", {}).get("tail", 0) > 0:
        problems.append(f"tail {extensions.get('clap.tail')}")
    if not extensions.get("clap.state", {}).get("bytes-written", 0) > 0:
        problems.append(f"state {extensions.get('clap.state')}")
    if "x11" not in extensions.get("clap.gui", {}).get("api_supported", []):
        problems.append(f"gui {extensions.get('clap.gui')}")
    if not extensions.get("clap.timer-support", {}).get("implemented"):
        problems.append("no timer support, which drives the window on Linux")
    return problems


def main(report, dsp_ttl):
    data = json.load(open(report, encoding="utf-8"))
    plugins = data.get("plugins", [])
    checks = {"ClapInfo_OnePluginInTheFile": [] if data.get("plugin_count") == 1 and len(plugins) == 1
                                              else [f"plugin_count {data.get('plugin_count')}"]}
    if len(plugins) == 1:
        extensions = plugins[0].get("extensions", {})
        checks["ClapInfo_DescriptorIdNameAndFeatures"] = descriptor_problems(plugins[0])
        checks["ClapInfo_StereoAudioPortsAndNotePorts"] = port_problems(extensions)
        checks["ClapInfo_ParametersAreTheLv2Builds"] = parameter_problems(extensions, lv2_parameters(dsp_ttl))
        checks["ClapInfo_LatencyTailStateAndWindow"] = extension_problems(extensions)
    for name, problems in checks.items():
        print(f"{name}\t{'; '.join(problems)}")


if __name__ == "__main__":
    main(*sys.argv[1:3])
