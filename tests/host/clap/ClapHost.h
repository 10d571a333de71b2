#pragma once

#include <clap/clap.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

/** The host side of one plug-in instance, as a DAW offers it: thread checks, parameter, state,
    latency, tail, port and GUI notifications, a log, and timers that it runs on the main thread.
    The plug-in's requests are counted or queued; the main thread serves them in runMainThreadFor(). */
class ClapHost
{
public:
    ClapHost();

    ClapHost (const ClapHost&) = delete;
    ClapHost& operator= (const ClapHost&) = delete;

    const clap_host* get() const noexcept  { return &host; }

    /** The instance whose timers and main-thread callbacks this host serves. */
    void attach (const clap_plugin* pluginToServe) noexcept  { plugin = pluginToServe; }

    /** Main thread: fires every due timer and a requested main-thread callback until the time is up. */
    void runMainThreadFor (std::chrono::milliseconds duration);

    /** Marks the calling thread as the audio thread for the thread-check extension while it lives. */
    struct AudioThreadScope
    {
        AudioThreadScope();
        ~AudioThreadScope();
    };

    int numTimers() const noexcept  { return (int) timers.size(); }
    int timerPeriodMs() const noexcept  { return timers.empty() ? 0 : (int) timers.front().period.count(); }
    std::vector<std::string> errorsLogged() const;

    std::atomic<int> parameterRescans { 0 }, stateMarkedDirty { 0 }, resizeRequests { 0 };

private:
    struct Timer
    {
        clap_id id;
        std::chrono::milliseconds period;
        std::chrono::steady_clock::time_point due;
    };

    static const void* getExtension (const clap_host*, const char* id);
    static ClapHost& of (const clap_host*);
    void fireDueTimers();

    clap_host host {};
    const clap_plugin* plugin = nullptr;
    const std::thread::id mainThread = std::this_thread::get_id();
    std::vector<Timer> timers;
    clap_id nextTimerId = 1;
    std::atomic<bool> callbackRequested { false };
    std::vector<std::string> logged;
};
