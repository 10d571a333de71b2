# The LV2 bundle's catalogue data that JUCE's Turtle writer cannot express: the plug-in class
# lv2:DelayPlugin beside lv2:Plugin (hosts such as Ardour group LV2 plug-ins by class), a
# maintainer whose e-mail is a mailto: address or absent (JUCE writes an empty one as
# `foaf:mbox <>`, which resolves to the Turtle file itself), and doap:license.
#
# Two uses of this one file:
#   include (cmake/Lv2Metadata.cmake)   after juce_add_plugin: runs this file as a post-build step
#                                       of TrevaskPingPong_LV2, after JUCE's juce_lv2_helper has
#                                       written manifest.ttl and dsp.ttl (POST_BUILD commands run
#                                       in the order they were added), so on every relink.
#   cmake -DBUNDLE=<dir.lv2> -DPLUGIN_URI=<uri> -DMAKER_EMAIL=<address or empty>
#         -DLICENSE_URI=<uri> -P cmake/Lv2Metadata.cmake
#                                       edits the two files in place. It is idempotent: it first
#                                       takes out whatever an earlier run added, so a second run
#                                       writes the same bytes (and leaves unchanged files alone).

if (NOT CMAKE_SCRIPT_MODE_FILE)
    # The project's licence, LICENSE: the GNU GPL version 3 text, with no "or any later version"
    # notice anywhere in the project, hence "only".
    set (TREVASK_LICENSE_URI "https://spdx.org/licenses/GPL-3.0-only")

    # Plain addresses only: the setting lands inside a Turtle IRI and a C string.
    if (NOT TREVASK_MAKER_EMAIL STREQUAL "" AND NOT TREVASK_MAKER_EMAIL MATCHES "^[A-Za-z0-9._+-]+@[A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)+$")
        message (FATAL_ERROR "TREVASK_MAKER_EMAIL must be a plain address such as name@example.com, or empty; it is '${TREVASK_MAKER_EMAIL}'")
    endif()

    if (TARGET TrevaskPingPong_LV2)
        get_target_property (_trevaskLv2Uri TrevaskPingPong JUCE_LV2URI)

        add_custom_command (TARGET TrevaskPingPong_LV2 POST_BUILD
            COMMAND "${CMAKE_COMMAND}"
                "-DBUNDLE=$<TARGET_FILE_DIR:TrevaskPingPong_LV2>"
                "-DPLUGIN_URI=${_trevaskLv2Uri}"
                "-DMAKER_EMAIL=${TREVASK_MAKER_EMAIL}"
                "-DLICENSE_URI=${TREVASK_LICENSE_URI}"
                -P "${CMAKE_CURRENT_LIST_FILE}"
            COMMENT "Adding the LV2 class, maintainer and licence to the Turtle files"
            VERBATIM)

        # A change to this file relinks the bundle, which regenerates and re-edits the Turtle files.
        set_property (TARGET TrevaskPingPong_LV2 APPEND PROPERTY LINK_DEPENDS "${CMAKE_CURRENT_LIST_FILE}")
        unset (_trevaskLv2Uri)
    endif()

    return()
endif()

#==================================================================================================
# Script mode.

foreach (_argument BUNDLE PLUGIN_URI LICENSE_URI)
    if ("${${_argument}}" STREQUAL "")
        message (FATAL_ERROR "Lv2Metadata.cmake: -D${_argument}=... is required")
    endif()
endforeach()

if (NOT DEFINED MAKER_EMAIL)
    set (MAKER_EMAIL "")
endif()

# Every edit looks for the text JUCE 7's writer produces; when that text is not there, the build
# fails here rather than shipping a bundle without its class or with the file:// e-mail.
function (_trevask_expect_count content pattern expected what file)
    # Each match becomes a marker that is counted: a match's own semicolons would split a list.
    string (REGEX REPLACE "${pattern}" "@TREVASK-MATCH@" _marked "${content}")
    string (REGEX MATCHALL "@TREVASK-MATCH@" _matches "${_marked}")
    list (LENGTH _matches _count)

    if (NOT _count EQUAL expected)
        message (FATAL_ERROR "Lv2Metadata.cmake: expected ${expected} ${what} in ${file}, found ${_count}; "
                             "has the framework's Turtle writer changed?")
    endif()
endfunction()

function (_trevask_write_if_changed file content)
    file (READ "${file}" _old)

    if (NOT _old STREQUAL content)
        file (WRITE "${file}" "${content}")
    endif()
endfunction()

string (REGEX REPLACE "([][+.*?^$()|\\\\])" "\\\\\\1" _uriPattern "${PLUGIN_URI}")
set (_tab "\t")
set (_classLine "${_tab}a lv2:Plugin , lv2:DelayPlugin ;\n")
# The plug-in's own subject and its class line; a run that already added the class matches too.
set (_subjectAndClass "\n<${_uriPattern}>\n((${_tab}ui:ui <[^>\n]*> ;\n)?)${_tab}a lv2:Plugin( , lv2:DelayPlugin)? ;\n")

# Reads a Turtle file of the bundle into _text, with the plug-in's class line put in.
macro (_trevask_read_with_class file)
    if (NOT EXISTS "${file}")
        message (FATAL_ERROR "Lv2Metadata.cmake: ${file} does not exist")
    endif()

    file (READ "${file}" _text)
    _trevask_expect_count ("${_text}" "${_subjectAndClass}" 1 "plug-in subject with its class" "${file}")
    string (REGEX REPLACE "${_subjectAndClass}" "\n<${PLUGIN_URI}>\n\\1${_classLine}" _text "${_text}")
endmacro()

#--------------------------------------------------------------------------------------------------
# manifest.ttl: the class, so that a host which reads only the manifest sees it too.
set (_manifest "${BUNDLE}/manifest.ttl")
_trevask_read_with_class ("${_manifest}")
_trevask_write_if_changed ("${_manifest}" "${_text}")

#--------------------------------------------------------------------------------------------------
# dsp.ttl: the class, the maintainer's e-mail and the licence.
set (_dsp "${BUNDLE}/dsp.ttl")
_trevask_read_with_class ("${_dsp}")

# The licence follows the description; an earlier run's line goes first.
string (REGEX REPLACE "\n${_tab}doap:license <[^>\n]*> ;\n" "\n" _text "${_text}")
_trevask_expect_count ("${_text}" "\n${_tab}doap:description \"[^\n]*\" ;\n" 1 "doap:description line" "${_dsp}")
string (REGEX REPLACE "(\n${_tab}doap:description \"[^\n]*\" ;\n)" "\\1${_tab}doap:license <${LICENSE_URI}> ;\n" _text "${_text}")

# The maintainer: whatever foaf:mbox JUCE (or an earlier run) wrote goes, and a mailto: address
# follows the homepage when one is configured.
string (REGEX REPLACE "\n${_tab}${_tab}foaf:mbox <[^>\n]*> ;\n" "\n" _text "${_text}")
_trevask_expect_count ("${_text}" "\n${_tab}${_tab}foaf:homepage <[^>\n]*> ;\n" 1 "maintainer homepage line" "${_dsp}")

if (NOT MAKER_EMAIL STREQUAL "")
    string (REGEX REPLACE "(\n${_tab}${_tab}foaf:homepage <[^>\n]*> ;\n)" "\\1${_tab}${_tab}foaf:mbox <mailto:${MAKER_EMAIL}> ;\n"
            _text "${_text}")
endif()

_trevask_write_if_changed ("${_dsp}" "${_text}")
