# The CLAP build: the framework has no CLAP wrapper of its own, so the free-audio extensions,
# vendored under third_party/, wrap the same shared code the other formats wrap.
#   trevask_add_clap (TARGET)   adds TARGET_CLAP, "Trevask Ping Pong.clap" beside the other formats

set (TREVASK_CLAP_EXTENSIONS_DIR "${CMAKE_SOURCE_DIR}/third_party/clap-juce-extensions")
add_subdirectory ("${TREVASK_CLAP_EXTENSIONS_DIR}" clap-juce-extensions EXCLUDE_FROM_ALL)

# Hosts file the plug-in, its saved projects and their automation under this ID. It is fixed
# here rather than made from TREVASK_MAKER_URL, so that moving the web site never orphans a project.
set (TREVASK_CLAP_ID "com.nolvane.trevask-ping-pong")

function (trevask_add_clap target)
    # Parameter ranges: ALL. CLAP hosts keep automation, modulation and typed-in values in the
    # units the plug-in reports, so this choice is fixed for good with the first release. With
    # ALL a host shows and stores what the window shows: the delay in seconds, the rate in hertz,
    # a switch as 0 or 1, the preset as its number 1 to 10. Every range is linear, so a host's
    # straight automation line sounds as it does in the VST3 (which automates 0 to 1) and the
    # switches keep their whole numbers.
    clap_juce_extensions_plugin (TARGET ${target}
        CLAP_ID "${TREVASK_CLAP_ID}"
        CLAP_FEATURES audio-effect delay stereo
        CLAP_MANUAL_URL "${TREVASK_MAKER_URL}"
        CLAP_SUPPORT_URL "${TREVASK_MAKER_URL}"
        CLAP_USE_JUCE_PARAMETER_RANGES ALL
        # Automation lands on its sample: the wrapper splits a block where an event falls (only there).
        CLAP_PROCESS_EVENTS_RESOLUTION_SAMPLES 1)

    target_link_libraries (${target}_CLAP PRIVATE TrevaskBinaryData)

    # The wrapper copies names and texts into the host's fixed-size fields with strncpy, which GCC
    # warns of; ours are far shorter than the fields, so every copy ends in its terminator.
    get_target_property (wrapperSources clap_juce_sources INTERFACE_SOURCES)
    if (CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        set_property (SOURCE ${wrapperSources} TARGET_DIRECTORY ${target}_CLAP APPEND PROPERTY COMPILE_OPTIONS -Wno-stringop-truncation)
    endif()
endfunction()
