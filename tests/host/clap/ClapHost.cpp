/*
 * Answers a plug-in's calls to its host through C function tables whose captureless lambdas
 * recover the ClapHost from host_data. Requests are only recorded when they arrive;
 * runMainThreadFor() later polls them and calls back into the attached plug-in. The audio-thread
 * mark belongs to each thread, and one log lock is shared by all hosts.
 */
#include "ClapHost.h"

#include <algorithm>
#include <mutex>
#include <string_view>
#include <utility>

namespace
{
    thread_local bool onAudioThread = false;
    std::mutex logLock;
}

// Scopes do not nest: the end of an inner one clears the mark for the outer one too.
ClapHost::AudioThreadScope::AudioThreadScope()   { onAudioThread = true; }
ClapHost::AudioThreadScope::~AudioThreadScope()  { onAudioThread = false; }

ClapHost& ClapHost::of (const clap_host* h)  { return *static_cast<ClapHost*> (h->host_data); }

ClapHost::ClapHost()
{
    host.clap_version = CLAP_VERSION;
    host.host_data = this;
    host.name = "Trevask CLAP test host";
    host.vendor = "Nolvane";
    host.url = "";
    host.version = "1.0.0";
    host.get_extension = getExtension;
    host.request_restart = [] (const clap_host*) {};
    host.request_process = [] (const clap_host*) {};
    // Requests made before the next poll merge into one callback. The flag is atomic because CLAP
    // allows this call from any thread.
    host.request_callback = [] (const clap_host* h) { of (h).callbackRequested = true; };
}

const void* ClapHost::getExtension (const clap_host*, const char* id)
{
    // The tables are static because a plug-in may keep the pointers after this call. All hosts
    // share them, so each lambda finds its instance through h.
    static const clap_host_thread_check threadCheck {
        [] (const clap_host* h) { return std::this_thread::get_id() == of (h).mainThread; },
        [] (const clap_host*) { return onAudioThread; }
    };

    static const clap_host_params params {
        [] (const clap_host* h, clap_param_rescan_flags) { ++of (h).parameterRescans; },
        [] (const clap_host*, clap_id, clap_param_clear_flags) {},
        [] (const clap_host*) {}
    };

    static const clap_host_state state { [] (const clap_host* h) { ++of (h).stateMarkedDirty; } };
    static const clap_host_latency latency { [] (const clap_host*) {} };
    static const clap_host_tail tail { [] (const clap_host*) {} };
    static const clap_host_audio_ports audioPorts { [] (const clap_host*, uint32_t) { return false; },
                                                    [] (const clap_host*, uint32_t) {} };
    static const clap_host_note_ports notePorts { [] (const clap_host*) -> uint32_t { return CLAP_NOTE_DIALECT_MIDI; },
                                                  [] (const clap_host*, uint32_t) {} };

    static const clap_host_log log {
        [] (const clap_host* h, clap_log_severity severity, const char* message)
        {
            // CLAP ranks fatal errors and misbehaviour reports above plain errors, so those are
            // kept too; warnings, information and debug messages are dropped.
            if (severity >= CLAP_LOG_ERROR)
            {
                const std::lock_guard<std::mutex> lock (logLock);
                of (h).logged.emplace_back (message != nullptr ? message : "");
            }
        }
    };

    static const clap_host_timer_support timerSupport {
        [] (const clap_host* h, uint32_t periodMs, clap_id* timerId)
        {
            auto& self = of (h);
            *timerId = self.nextTimerId++;
            // A period of 0 becomes 1 ms, so no timer is permanently due. The first firing comes
            // one full period after registration.
            const std::chrono::milliseconds period (std::max<uint32_t> (periodMs, 1));
            self.timers.push_back ({ *timerId, period, std::chrono::steady_clock::now() + period });
            return true;
        },
        [] (const clap_host* h, clap_id timerId)
        {
            auto& timers = of (h).timers;
            const auto sizeBefore = timers.size();
            timers.erase (std::remove_if (timers.begin(), timers.end(), [timerId] (const Timer& t) { return t.id == timerId; }), timers.end());
            // An unknown ID removes nothing, which reports false to the plug-in.
            return timers.size() != sizeBefore;
        }
    };

    // A resize request is counted and accepted, but no window changes size here.
    static const clap_host_gui gui {
        [] (const clap_host*) {},
        [] (const clap_host* h, uint32_t, uint32_t) { ++of (h).resizeRequests; return true; },
        [] (const clap_host*) { return false; },
        [] (const clap_host*) { return false; },
        [] (const clap_host*, bool) {}
    };

    const std::pair<const char*, const void*> extensions[] {
        { CLAP_EXT_THREAD_CHECK, &threadCheck }, { CLAP_EXT_PARAMS, &params }, { CLAP_EXT_STATE, &state },
        { CLAP_EXT_LATENCY, &latency }, { CLAP_EXT_TAIL, &tail }, { CLAP_EXT_AUDIO_PORTS, &audioPorts },
        { CLAP_EXT_NOTE_PORTS, &notePorts }, { CLAP_EXT_LOG, &log }, { CLAP_EXT_TIMER_SUPPORT, &timerSupport },
        { CLAP_EXT_GUI, &gui },
    };

    // IDs are compared as text, since the plug-in's own copy of the same string has another
    // address.
    for (const auto& [name, extension] : extensions)
        if (std::string_view (id) == name)
            return extension;

    return nullptr;
}

void ClapHost::fireDueTimers()
{
    const auto* timerExtension = static_cast<const clap_plugin_timer_support*> (plugin->get_extension (plugin, CLAP_EXT_TIMER_SUPPORT));
    const auto now = std::chrono::steady_clock::now();

    // A timer callback may register or unregister timers: fire from a copy.
    for (const auto timer : std::vector<Timer> (timers))
    {
        if (timer.due > now || timerExtension == nullptr)
            continue;

        timerExtension->on_timer (plugin, timer.id);

        // The timer is looked up again by ID because its callback may have removed it or moved the
        // vector's storage. Counting from now skips missed periods: a 10 ms timer that is 35 ms
        // late fires once, then is due 10 ms after this pass began.
        for (auto& t : timers)
            if (t.id == timer.id)
                t.due = now + t.period;
    }
}

void ClapHost::runMainThreadFor (std::chrono::milliseconds duration)
{
    const auto end = std::chrono::steady_clock::now() + duration;

    // The body runs before the time is checked, so even a duration of 0 serves one round.
    do
    {
        if (plugin != nullptr)
        {
            // The flag is cleared before the call, so a request made inside on_main_thread() is
            // kept for the next round.
            if (callbackRequested.exchange (false))
                plugin->on_main_thread (plugin);

            fireDueTimers();
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
    while (std::chrono::steady_clock::now() < end);
}

std::vector<std::string> ClapHost::errorsLogged() const
{
    // The copy is made under the lock, as the plug-in may log from another thread meanwhile.
    const std::lock_guard<std::mutex> lock (logLock);
    return logged;
}
