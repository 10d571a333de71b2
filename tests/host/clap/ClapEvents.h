#pragma once

#include <clap/clap.h>

#include <vector>

/** The input event list a host hands the plug-in for one block or flush: parameter values. */
class ClapInputEvents
{
public:
    ClapInputEvents();

    void addParameterValue (clap_id id, double value, uint32_t time);

    const clap_input_events* get() const noexcept  { return &list; }

private:
    clap_input_events list {};
    std::vector<clap_event_param_value> parameterValues;
};

/** The output event list: takes whatever the plug-in sends and keeps the count. */
class ClapOutputEvents
{
public:
    ClapOutputEvents();

    const clap_output_events* get() const noexcept  { return &list; }
    int numReceived() const noexcept                 { return received; }

private:
    clap_output_events list {};
    int received = 0;
};

/** The transport of a host playing at a tempo in 4/4, from the start of the song. */
clap_event_transport playingTransport (double tempo);
