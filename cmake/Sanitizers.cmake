# Sanitizer and fuzzer instrumentation for every target of the build tree, the framework's
# modules included, so that faults inside the format wrappers show too.
set (TREVASK_SANITIZERS "" CACHE STRING "Sanitizers for every target, e.g. address,undefined or thread")
option (TREVASK_FUZZERS "Build the libFuzzer targets (clang only)" OFF)

if (TREVASK_SANITIZERS)
    add_compile_options (-fsanitize=${TREVASK_SANITIZERS} -fno-omit-frame-pointer -fno-sanitize-recover=all)
    add_link_options (-fsanitize=${TREVASK_SANITIZERS})

    # The plug-in bundles are shared modules that the framework links with --no-undefined, and a
    # host loads them into a process that has its own copy of the runtime: with AddressSanitizer,
    # everything shares clang's runtime library instead, found through the run path.
    if (TREVASK_SANITIZERS MATCHES "address" AND CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND NOT TREVASK_FUZZERS)
        execute_process (COMMAND "${CMAKE_CXX_COMPILER}" -print-runtime-dir
                         OUTPUT_VARIABLE TREVASK_SANITIZER_RUNTIME_DIR OUTPUT_STRIP_TRAILING_WHITESPACE)
        add_link_options (-shared-libsan "-Wl,-rpath,${TREVASK_SANITIZER_RUNTIME_DIR}")
    endif()
endif()

if (TREVASK_FUZZERS)
    add_compile_options (-fsanitize=fuzzer-no-link)
endif()

# Turns one check off for some files of the framework that fail it in code we cannot change; each
# call says why. Source properties belong to the directory that calls this.
#   trevask_turn_off_check (CHECK FILE...)
function (trevask_turn_off_check check)
    if (TREVASK_SANITIZERS MATCHES "undefined")
        set_source_files_properties (${ARGN} PROPERTIES COMPILE_OPTIONS "-fno-sanitize=${check}")
    endif()
endfunction()
