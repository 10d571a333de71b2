# The framework settings every JUCE target of this project shares: the features Debian's JUCE
# lacks or that the product does not use, no splash screen or usage reporting, and the
# framework's recommended configuration and warning flags.
#   trevask_use_juce_settings (TARGET PUBLIC|PRIVATE|INTERFACE)
function (trevask_use_juce_settings target visibility)
    target_compile_definitions (${target} ${visibility}
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_USE_FLAC=0
        JUCE_USE_OGGVORBIS=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_MODAL_LOOPS_PERMITTED=1)
    target_link_libraries (${target} ${visibility}
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)
endfunction()
