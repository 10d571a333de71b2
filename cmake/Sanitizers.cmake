# Sanitizer and fuzzer instrumentation for every target of the build tree, the framework's
# modules included, so that faults inside the format wrappers show too.
set (TREVASK_SANITIZERS "" CACHE STRING "Sanitizers for every target, e.g. address,undefined or thread")
option (TREVASK_FUZZERS "Build the libFuzzer targets (clang only)" OFF)

if (TREVASK_SANITIZERS)
    add_compile_options (-fsanitize=${TREVASK_SANITIZERS} -fno-omit-frame-pointer -fno-sanitize-recover=all)
    add_link_options (-fsanitize=${TREVASK_SANITIZERS})
endif()

if (TREVASK_FUZZERS)
    add_compile_options (-fsanitize=fuzzer-no-link)
endif()
