# The files compiled into BinaryData. The identifiers come from the file names, so renaming a file
# renames its identifier in the code.
# Every picture the editor shows comes at 1x and, for windows shown at 150 % or more, at 2x.
set (TREVASK_COMMON_RESOURCES
    "${CMAKE_SOURCE_DIR}/resources/arrow-left-30.png"
    "${CMAKE_SOURCE_DIR}/resources/arrow-left-30@2x.png"
    "${CMAKE_SOURCE_DIR}/resources/arrow-right-30.png"
    "${CMAKE_SOURCE_DIR}/resources/arrow-right-30@2x.png"
    "${CMAKE_SOURCE_DIR}/resources/bypass-red.png"
    "${CMAKE_SOURCE_DIR}/resources/bypass-red@2x.png"
    "${CMAKE_SOURCE_DIR}/resources/bypass-white.png"
    "${CMAKE_SOURCE_DIR}/resources/bypass-white@2x.png"
    "${CMAKE_SOURCE_DIR}/resources/help-20.png"
    "${CMAKE_SOURCE_DIR}/resources/help-20@2x.png"
    "${CMAKE_SOURCE_DIR}/resources/logo.png"
    "${CMAKE_SOURCE_DIR}/resources/logo@2x.png"
    "${CMAKE_SOURCE_DIR}/resources/Nolvane2.png"
    "${CMAKE_SOURCE_DIR}/resources/Nolvane2@2x.png"
    "${CMAKE_SOURCE_DIR}/resources/phaser.png"
    "${CMAKE_SOURCE_DIR}/resources/phaser@2x.png"
    "${CMAKE_SOURCE_DIR}/resources/sync-red.png"
    "${CMAKE_SOURCE_DIR}/resources/sync-red@2x.png"
    "${CMAKE_SOURCE_DIR}/resources/sync-white.png"
    "${CMAKE_SOURCE_DIR}/resources/sync-white@2x.png"
    "${CMAKE_SOURCE_DIR}/resources/Trevask Help.png"
    "${CMAKE_SOURCE_DIR}/resources/Trevask Help@2x.png"
    "${CMAKE_SOURCE_DIR}/resources/you-tube-BW.png"
    "${CMAKE_SOURCE_DIR}/resources/you-tube-BW@2x.png")

# The Audio Unit build shows no animation and uses none of the three spare images; its filler
# is the wider variant that fills the filler button's bounds.
set (TREVASK_VST3_ONLY_RESOURCES
    "${CMAKE_SOURCE_DIR}/resources/Trevask Filler.png"
    "${CMAKE_SOURCE_DIR}/resources/Trevask Filler@2x.png"
    "${CMAKE_SOURCE_DIR}/resources/phaser-BG.gif"
    "${CMAKE_SOURCE_DIR}/resources/nolvane-white.png"
    "${CMAKE_SOURCE_DIR}/resources/red-20-histo-icon.png"
    "${CMAKE_SOURCE_DIR}/resources/white-20-histo-icon.png")

set (TREVASK_RESOURCES ${TREVASK_COMMON_RESOURCES} ${TREVASK_VST3_ONLY_RESOURCES})
set (TREVASK_AU_RESOURCES ${TREVASK_COMMON_RESOURCES} "${CMAKE_SOURCE_DIR}/resources/au/Trevask Filler.png"
                                                   "${CMAKE_SOURCE_DIR}/resources/au/Trevask Filler@2x.png")

# Adds a BinaryData library that also follows its files' contents: JUCE 7.0.5 regenerates it only
# when the list of files changes.
function (trevask_add_binary_data target)
    juce_add_binary_data (${target}
        HEADER_NAME BinaryData.h
        NAMESPACE BinaryData
        SOURCES ${ARGN})
    add_custom_command (OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_${target}/JuceLibraryCode/BinaryData.h"
                        APPEND DEPENDS ${ARGN})
endfunction()

# Every build but the Audio Unit's embeds the full set, animation included.
trevask_add_binary_data (TrevaskBinaryData ${TREVASK_RESOURCES})

# The Audio Unit carries its own set under the same names, without the animation. The shared code
# is compiled once for both macOS formats, so each format links its own set; the code finds the
# animation by name and plays none when it is not there.
if (APPLE)
    trevask_add_binary_data (TrevaskBinaryDataAU ${TREVASK_AU_RESOURCES})
endif()
