# The LV2 bundle's catalogue data that JUCE's Turtle writer cannot express: the plug-in class
# lv2:DelayPlugin beside lv2:Plugin (hosts such as Ardour group LV2 plug-ins by class), a
# maintainer whose e-mail is a mailto: address or absent (JUCE writes an empty one as
# `foaf:mbox <>`, which resolves to the Turtle file itself), and doap:license.
#
# It also mends what the LV2 schemas reject in JUCE 7's Turtle, so that lv2_validate finds no
# error: the plug-in is typed doap:Project too (the domain of the doap:maintainer and doap:release
# JUCE writes on it); the preset property <URI:Program> that JUCE's default preset stores, and
# that the plug-in reads back when a host loads the preset, gets a definition and a label; and
# ui.ttl stops listing ui:noUserResize (a feature) as extension data and opts:interface
# (extension data, listed there already) as an optional feature. None of this changes what the
# binary does.
#
# Two uses of this one file:
#   include (cmake/Lv2Metadata.cmake)   after juce_add_plugin: runs this file as a post-build step
#                                       of TrevaskPingPong_LV2, after JUCE's juce_lv2_helper has
#                                       written manifest.ttl and dsp.ttl (POST_BUILD commands run
#                                       in the order they were added), so on every relink.
#   cmake -DBUNDLE=<dir.lv2> -DPLUGIN_URI=<uri> -DMAKER_EMAIL=<address or empty>
#         -DLICENSE_URI=<uri> -P cmake/Lv2Metadata.cmake
#                                       edits manifest.ttl, dsp.ttl and ui.ttl in place. It is
#                                       idempotent: it first takes out whatever an earlier run
#                                       added, so a second run writes the same bytes (and leaves
#                                       unchanged files alone).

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
            COMMENT "Adding the LV2 class, maintainer and licence to the Turtle files, and mending them for lv2_validate"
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
# The plug-in's own subject and its class line; a run that already added the classes matches too.
set (_subjectAndClass "\n<${_uriPattern}>\n((${_tab}ui:ui <[^>\n]*> ;\n)?)${_tab}a lv2:Plugin( , lv2:DelayPlugin)?( , doap:Project)? ;\n")

# Reads a Turtle file of the bundle into _text.
macro (_trevask_read file)
    if (NOT EXISTS "${file}")
        message (FATAL_ERROR "Lv2Metadata.cmake: ${file} does not exist")
    endif()

    file (READ "${file}" _text)
endmacro()

# Reads a Turtle file of the bundle into _text, with the plug-in's class line put in.
macro (_trevask_read_with_class file classLine)
    _trevask_read ("${file}")
    _trevask_expect_count ("${_text}" "${_subjectAndClass}" 1 "plug-in subject with its class" "${file}")
    string (REGEX REPLACE "${_subjectAndClass}" "\n<${PLUGIN_URI}>\n\\1${classLine}" _text "${_text}")
endmacro()

#--------------------------------------------------------------------------------------------------
# manifest.ttl: the class, so that a host which reads only the manifest sees it too.
set (_manifest "${BUNDLE}/manifest.ttl")
_trevask_read_with_class ("${_manifest}" "${_tab}a lv2:Plugin , lv2:DelayPlugin ;\n")
_trevask_write_if_changed ("${_manifest}" "${_text}")

# JUCE's presets store the index of the program they select under this property. Once the
# factory presets (tools/presets, after both bundles are built) have taken the place of its one
# program preset, the manifest points at their presets.ttl instead; the plug-in still reads the
# property, so its definition stays either way.
set (_programProperty "${PLUGIN_URI}:Program")
string (REGEX MATCHALL "state:state \\[ <${_uriPattern}:Program> \"[0-9]+\"\\^\\^xsd:int ; \\]" _presetsWithProgram "${_text}")
string (FIND "${_text}" "${_tab}rdfs:seeAlso <presets.ttl> .\n" _factoryPresets)

if (_presetsWithProgram STREQUAL "" AND _factoryPresets EQUAL -1)
    message (FATAL_ERROR "Lv2Metadata.cmake: no preset in ${_manifest} stores <${_programProperty}> or is a factory preset "
                         "in presets.ttl; has the framework's Turtle writer changed?")
endif()

# A bundle with an editor has its ui.ttl; the manifest says so.
string (FIND "${_text}" "${_tab}rdfs:seeAlso <ui.ttl> .\n" _uiSeeAlso)

#--------------------------------------------------------------------------------------------------
# dsp.ttl: the classes, the preset property, the maintainer's e-mail and the licence.
set (_dsp "${BUNDLE}/dsp.ttl")
# doap:Project is the domain of the doap:maintainer and doap:release below.
_trevask_read_with_class ("${_dsp}" "${_tab}a lv2:Plugin , lv2:DelayPlugin , doap:Project ;\n")

foreach (_prefix "doap:  <http://usefulinc.com/ns/doap#>" "rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#>"
                 "rdfs:  <http://www.w3.org/2000/01/rdf-schema#>" "atom:  <http://lv2plug.in/ns/ext/atom#>")
    string (REGEX REPLACE "([][+.*?^$()|\\\\])" "\\\\\\1" _prefixPattern "${_prefix}")
    # The first prefix opens the file: the newline put in front lets it match too.
    _trevask_expect_count ("\n${_text}" "\n@prefix ${_prefixPattern} \\.\n" 1 "'@prefix ${_prefix}' line" "${_dsp}")
endforeach()

# The preset property's definition goes just before the plug-in's subject; an earlier run's first.
set (_programDefinition "\n<${_uriPattern}:Program>\n${_tab}a rdf:Property ;\n(${_tab}[^\n]* ;\n)*${_tab}[^\n]* \\.\n")
string (REGEX REPLACE "${_programDefinition}" "" _text "${_text}")
_trevask_expect_count ("${_text}" "\n\n<${_uriPattern}>\n" 1 "plug-in subject" "${_dsp}")
string (REGEX REPLACE "\n\n<${_uriPattern}>\n"
        "\n\n<${_programProperty}>\n${_tab}a rdf:Property ;\n${_tab}rdfs:label \"Program\" ;\n${_tab}rdfs:comment \"The factory program a preset selects, by its index from 0.\" ;\n${_tab}rdfs:range atom:Int .\n\n<${PLUGIN_URI}>\n"
        _text "${_text}")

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

#--------------------------------------------------------------------------------------------------
# ui.ttl: ui:noUserResize is a feature only, and opts:interface extension data only; each list
# keeps the rest of what JUCE wrote. The optional groups also match a file this already mended.
if (NOT _uiSeeAlso EQUAL -1)
    set (_ui "${BUNDLE}/ui.ttl")
    _trevask_read ("${_ui}")

    set (_extensionData "(\n${_tab}lv2:extensionData\n(${_tab}${_tab}ui:idleInterface ,\n)?${_tab}${_tab}opts:interface ,\n)(${_tab}${_tab}ui:noUserResize ,\n)?(${_tab}${_tab}ui:resize ;\n)")
    _trevask_expect_count ("${_text}" "${_extensionData}" 1 "lv2:extensionData list with opts:interface and ui:resize" "${_ui}")
    string (REGEX REPLACE "${_extensionData}" "\\1\\4" _text "${_text}")

    set (_optionalFeatures "(\n${_tab}lv2:optionalFeature\n${_tab}${_tab}ui:(noUserResize|resize) ,\n)(${_tab}${_tab}opts:interface ,\n)?(${_tab}${_tab}opts:options ;\n)")
    _trevask_expect_count ("${_text}" "${_optionalFeatures}" 1 "lv2:optionalFeature list with opts:options" "${_ui}")
    string (REGEX REPLACE "${_optionalFeatures}" "\\1\\4" _text "${_text}")

    _trevask_write_if_changed ("${_ui}" "${_text}")
endif()
