# Run by gdb (-x) once ardour7-lua has stopped: prints the frames of the thread that got the fatal
# signal, one a line as "FRAME #N function in FILE", where FILE holds the frame's code. gdb's own
# backtrace names that file only for code without debug symbols, and the check that tells the
# plug-in's crashes from Ardour's needs it for every frame.
import gdb

try:
    frame = gdb.newest_frame()
except gdb.error:
    frame = None   # the program ended without a fatal signal

number = 0
while frame is not None and number < 30:
    pc = frame.pc()
    name = frame.name() or "??"
    where = gdb.solib_name(pc) or gdb.current_progspace().filename
    print("FRAME #%d %s in %s" % (number, name[:160], where))
    frame = frame.older()
    number += 1
