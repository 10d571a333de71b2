#pragma once

// The host-facing parameter IDs. Saved projects and host automation refer to these strings,
// so they must never change.
namespace ParameterIDs
{
    inline constexpr const char* balance   = "balance";
    inline constexpr const char* delay     = "delay";
    inline constexpr const char* feedback  = "feedback";
    inline constexpr const char* lfo       = "lfo";
    inline constexpr const char* frequency = "frequency";
    inline constexpr const char* mix       = "mix";
    inline constexpr const char* sync      = "sync";
    inline constexpr const char* bypass    = "bypass";
    inline constexpr const char* presets   = "presets";
    inline constexpr const char* changes   = "changes";
    inline constexpr const char* feel      = "feel";
}
