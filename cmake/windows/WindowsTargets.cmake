# Included right after the root project() when cross-building for Windows (see
# scripts/build-windows.sh). JUCE's CMake gives plug-ins no version resource, so the VST3 module
# gets ours once the root file has declared its targets.
enable_language (RC)

function (trevask_add_windows_version_resource)
    if (NOT TARGET TrevaskPingPong_VST3)
        message (FATAL_ERROR "TrevaskPingPong_VST3 is not declared; the version resource has nowhere to go")
    endif()

    get_target_property (TREVASK_RC_PRODUCT TrevaskPingPong JUCE_PRODUCT_NAME)
    get_target_property (TREVASK_RC_COMPANY TrevaskPingPong JUCE_COMPANY_NAME)
    get_target_property (TREVASK_RC_WEBSITE TrevaskPingPong JUCE_COMPANY_WEBSITE)
    get_target_property (TREVASK_RC_VERSION TrevaskPingPong JUCE_VERSION)
    string (REPLACE "." "," TREVASK_RC_VERSION_NUMBERS "${TREVASK_RC_VERSION}")
    set (TREVASK_RC_FILE_NAME "${TREVASK_RC_PRODUCT}.vst3")

    set (rcFile "${CMAKE_BINARY_DIR}/windows/VersionInfo.rc")
    configure_file ("${CMAKE_CURRENT_FUNCTION_LIST_DIR}/VersionInfo.rc.in" "${rcFile}" @ONLY)
    target_sources (TrevaskPingPong_VST3 PRIVATE "${rcFile}")
endfunction()

cmake_language (DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL trevask_add_windows_version_resource)
