#pragma once

/** How a change of the settings between two blocks is heard.

    step:   each block runs with its own settings; a new delay time starts at the block's first
            sample (a click where the time jumps while sound plays).
    smooth: every continuous setting glides across the block from the last block's value; a new
            delay time fades in over the old one, so nothing bends in pitch.
    tape:   the settings glide as in smooth; the delay time slews like a tape head towards its new
            value, so echoes already in the lines bend in pitch, never faster than the head's top speed.

    With nothing changing, all three give the same samples. */
enum class ChangeMode { step, smooth, tape };
