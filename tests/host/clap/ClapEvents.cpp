/*
 * Connects CLAP's C event lists to C++ objects: each callback finds its object again through the
 * list's ctx pointer. Input events are stored and read back by index, while output events are only
 * counted.
 */
#include "ClapEvents.h"

ClapInputEvents::ClapInputEvents()
{
    // The list points back at this object, which must therefore stay at one address while the list
    // is in use.
    list.ctx = this;
    list.size = [] (const clap_input_events* l)
    {
        return (uint32_t) static_cast<const ClapInputEvents*> (l->ctx)->parameterValues.size();
    };
    list.get = [] (const clap_input_events* l, uint32_t index) -> const clap_event_header*
    {
        const auto& values = static_cast<const ClapInputEvents*> (l->ctx)->parameterValues;
        // The pointer leads into the vector, so adding another value may invalidate it.
        return index < values.size() ? &values[index].header : nullptr;
    };
}

void ClapInputEvents::addParameterValue (clap_id id, double value, uint32_t time)
{
    clap_event_param_value event {};
    event.header = { sizeof (clap_event_param_value), time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
    event.param_id = id;
    // In CLAP, -1 matches everything, so the value applies to the whole parameter and not to one
    // note.
    event.note_id = -1;
    event.port_index = -1;
    event.channel = -1;
    event.key = -1;
    event.value = value;
    parameterValues.push_back (event);
}

ClapOutputEvents::ClapOutputEvents()
{
    list.ctx = this;
    list.try_push = [] (const clap_output_events* l, const clap_event_header*)
    {
        ++static_cast<ClapOutputEvents*> (l->ctx)->received;
        return true;
    };
}

clap_event_transport playingTransport (double tempo)
{
    clap_event_transport transport {};
    transport.header = { sizeof (clap_event_transport), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_TRANSPORT, 0 };
    // A plug-in reads tempo and time signature only where these flags declare them valid.
    transport.flags = CLAP_TRANSPORT_HAS_TEMPO | CLAP_TRANSPORT_HAS_TIME_SIGNATURE | CLAP_TRANSPORT_IS_PLAYING;
    transport.tempo = tempo;
    transport.tsig_num = 4;
    transport.tsig_denom = 4;
    return transport;
}
