#!/usr/bin/env bash
# The Ardour checks run every Ardour process under gdb: a crash with a frame in the plug-in's
# library must fail its check at once, while a crash in Ardour's own code is run again and goes
# into the report with its frames. A stand-in for ardour7-lua crashes as each case plans, in a
# library named as the plug-in's LV2 binary or in its own code.
# KEEP_WORK=1 keeps the working folder (gdb's traces) and shows every case's lines.
set -uo pipefail
ROOT_DIR="$(cd "$(dirname "$0")/../.." && pwd)"
WORK="$(mktemp -d)"
if [ -n "${KEEP_WORK:-}" ]; then
    echo "working folder: ${WORK}"
else
    trap 'rm -rf "${WORK}"' EXIT
fi

mkdir -p "${WORK}/bin" "${WORK}/lib" "${WORK}/home"
cat > "${WORK}/plugin.c" <<'EOF'
int* volatile pluginState = 0;
void pluginProcess (void) { *pluginState = 1; }
EOF
# Each run takes the next step of FAKE_PLAN (ours, ardour, killed or done) and counts itself in FAKE_RUNS.
cat > "${WORK}/host.c" <<'EOF'
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
void pluginProcess (void);
int* volatile hostState = 0;
void hostExport (void) { *hostState = 1; }
int main (void)
{
    int run = 0;
    FILE* runs = fopen (getenv ("FAKE_RUNS"), "r");
    if (runs != NULL) { if (fscanf (runs, "%d", &run) != 1) run = 0; fclose (runs); }
    runs = fopen (getenv ("FAKE_RUNS"), "w");
    fprintf (runs, "%d\n", run + 1);
    fclose (runs);
    char plan[256];
    strncpy (plan, getenv ("FAKE_PLAN"), sizeof plan - 1);
    plan[sizeof plan - 1] = 0;
    char* step = strtok (plan, ",");
    for (int i = 0; i < run && step != NULL; ++i)
        step = strtok (NULL, ",");
    fflush (stdout);
    if (step != NULL && strcmp (step, "ours") == 0) pluginProcess();
    if (step != NULL && strcmp (step, "ardour") == 0) hostExport();
    if (step != NULL && strcmp (step, "killed") == 0) raise (SIGKILL);
    puts ("RESULT DONE");
    return 0;
}
EOF
cc -shared -fPIC -g -Wl,-soname,"libTrevask Ping Pong.so" -o "${WORK}/lib/libTrevask Ping Pong.so" "${WORK}/plugin.c" \
    && cc -g -O1 -o "${WORK}/host" "${WORK}/host.c" "${WORK}/lib/libTrevask Ping Pong.so" -Wl,-rpath,"${WORK}/lib" \
    || { echo "FAILED: cannot build the stand-in host"; exit 1; }
printf '#!/bin/sh\nexec "%s/host" "$@"\n' "${WORK}" > "${WORK}/bin/ardour7-lua"
chmod +x "${WORK}/bin/ardour7-lua"

# The lines a check writes to the hosts stage's log and report after one Ardour process run as
# planned: the run's status, how often it ran, the check's result line, the report's note.
run_planned() {
    (
        export PATH="${WORK}/bin:${PATH}" FAKE_PLAN="$1" FAKE_RUNS="${WORK}/runs-$1"
        source "${ROOT_DIR}/scripts/check-report.sh"
        source "${ROOT_DIR}/tests/hosts/ardour.sh"
        WORK_DIR="${WORK}/work-$1" ARDOUR_HOME="${WORK}/home" ARDOUR_PLUGIN_LIBRARIES=$'libTrevask Ping Pong.so\nTrevask Ping Pong.so'
        mkdir -p "${WORK_DIR}"
        ardour_session_run "${WORK_DIR}/export.log" session.lua export VST3 > /dev/null
        echo "status $?, runs $(cat "${FAKE_RUNS}")"
        ardour_record VST3 Check "" "${WORK_DIR}/export.log"
        write_report "${WORK_DIR}/report.xml" Check > /dev/null
        grep -o '<property name="note" value="[^"]*"' "${WORK_DIR}/report.xml"
    )
}

# plan | status and runs | a pattern each for the result line and the report's note ("none": no note)
CASES=(
    "done|status 0, runs 1|^\[       OK \] Ardour_VST3_Check$|none"
    "ours|status 139, runs 1|FAILED.*crashed in the plug-in's library on signal 11 .*#0 pluginProcess in libTrevask Ping Pong.so|none"
    "ardour,done|status 0, runs 2|OK.*Ardour crashed in its own code on signal 11 .*#0 hostExport in host .*run again|value=\"Ardour crashed in its own code.*hostExport"
    "ardour,ours|status 139, runs 2|FAILED.*crashed in the plug-in's library.*pluginProcess.*note: Ardour crashed in its own code.*hostExport|hostExport"
    "ardour,ardour,ardour|status 139, runs 3|OK.*hostExport.*hostExport.*hostExport|hostExport"
    "killed|status 137, runs 1|FAILED.*no frames to tell whose crash it was|none"
)

failures=0
for entry in "${CASES[@]}"; do
    IFS='|' read -r plan runs result note <<< "${entry}"
    output=$(run_planned "${plan}")
    [ -z "${KEEP_WORK:-}" ] || echo "${output}"
    problems=""
    grep -qxF "${runs}" <<< "${output}" || problems+="expected '${runs}'; "
    grep -q -- "${result}" <<< "${output}" || problems+="no result line like '${result}'; "
    if [ "${note}" = none ]; then
        ! grep -q 'property name="note"' <<< "${output}" || problems+="a note in the report; "
    else
        grep 'property name="note"' <<< "${output}" | grep -q -- "${note}" || problems+="no note like '${note}'; "
    fi
    if [ -z "${problems}" ]; then
        echo "ok: plan ${plan}"
    else
        echo "FAILED: plan ${plan}: ${problems}got: ${output}"
        failures=$(( failures + 1 ))
    fi
done
[ "${failures}" -eq 0 ]
