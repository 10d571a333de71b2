#!/usr/bin/env bash
# While another package manager holds apt's lock, install_packages must say that it waits, wait
# up to its limit and no longer, and then fail with a message that names the lock; other failures
# must not wait. apt-get is a stand-in on PATH that answers as apt 2.6 (Debian 12) does while a
# lock is held, so the machine's own apt is never touched.
set -uo pipefail
ROOT_DIR="$(cd "$(dirname "$0")/../.." && pwd)"
WORK="$(mktemp -d)"
trap 'rm -rf "${WORK}"' EXIT
mkdir -p "${WORK}/bin"

# The stand-in: the lock is held until the time in WORK/released-at, for the commands listed in
# WORK/locked (update, install). apt-get update gives up on the lists' lock at once whatever
# DPkg::Lock::Timeout says; install waits up to that timeout for dpkg's and, when it timed out,
# no longer names the holder.
cat > "${WORK}/bin/apt-get" <<STUB
#!/usr/bin/env bash
echo "\$*" >> "${WORK}/calls"
timeout=0 command=""
for argument in "\$@"; do
    case "\${argument}" in
        DPkg::Lock::Timeout=*) timeout="\${argument#*=}" ;;
        update|install) command="\${argument}" ;;
    esac
done
held=\$(( \$(cat "${WORK}/released-at") - \$(date +%s) ))
if [ "\${held}" -gt 0 ] && grep -qw "\${command}" "${WORK}/locked"; then
    if [ "\${command}" = update ]; then
        echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (unattended-upgr)" >&2
        echo "E: Unable to lock directory /var/lib/apt/lists/" >&2
        exit 100
    fi
    if [ "\${timeout}" -eq 0 ]; then
        echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (unattended-upgr)" >&2
    else
        sleep \$(( timeout < held ? timeout : held ))
    fi
    if [ "\$(cat "${WORK}/released-at")" -gt "\$(date +%s)" ]; then
        echo "E: Unable to acquire the dpkg frontend lock (/var/lib/dpkg/lock-frontend), is another process using it?" >&2
        exit 100
    fi
fi
if [[ " \$* " == *" trevask-unknown "* ]]; then
    echo "E: Unable to locate package trevask-unknown" >&2
    exit 100
fi
STUB
# as_root calls sudo when the test does not run as root.
printf '#!/bin/sh\nexec "$@"\n' > "${WORK}/bin/sudo"
chmod +x "${WORK}/bin/apt-get" "${WORK}/bin/sudo"

# name | commands that meet the lock | lock held for (s) | limit (s) | package | exit expected |
# an output line expected (a regular expression, or "") | the same, not expected
CASES=(
    "no lock held|update install|0|5|trevask-stand-in|0||waiting"
    "the lists' lock let go of within the limit|update install|3|30|trevask-stand-in|0|waiting up to 30 s|Gave up"
    "dpkg's lock let go of while apt waits for it|install|8|30|trevask-stand-in|0|waiting up to 30 s|Gave up"
    "the lists' lock held past the limit|update install|60|3|trevask-stand-in|100|Gave up after 3 s .*lists/lock. It is held by process 4242 \\(unattended-upgr\\)|"
    "dpkg's lock held past the limit|install|60|8|trevask-stand-in|100|Gave up after 8 s .*lock-frontend. It is held by process 4242 \\(unattended-upgr\\)|"
    "an unknown package, no lock held|update install|0|30|trevask-unknown|100|Unable to locate package trevask-unknown|waiting"
)

failures=0
fail() {
    echo "FAILED: $1"
    failures=$(( failures + 1 ))
}

for entry in "${CASES[@]}"; do
    IFS='|' read -r name locked held limit package expected_status expected absent <<< "${entry}"
    echo "${locked}" > "${WORK}/locked"
    echo $(( $(date +%s) + held )) > "${WORK}/released-at"
    rm -f "${WORK}/calls"
    start=${SECONDS}
    output=$(
        export PATH="${WORK}/bin:${PATH}" TREVASK_APT_LOCK_TIMEOUT="${limit}"
        source "${ROOT_DIR}/scripts/common.sh"
        install_packages "${package}" 2>&1
    )
    status=$?
    took=$(( SECONDS - start ))
    sed 's/^/    /' <<< "${output}"

    [ "${status}" -eq "${expected_status}" ] || fail "${name}: exit ${status}, expected ${expected_status}"
    [ -z "${expected}" ] || grep -q -E "${expected}" <<< "${output}" || fail "${name}: no line matches '${expected}'"
    [ -z "${absent}" ] || ! grep -q -E "${absent}" <<< "${output}" || fail "${name}: a line matches '${absent}'"
    # A limit passed must have been waited for, and no much longer.
    if [ "${expected_status}" -ne 0 ] && [ "${held}" -gt "${limit}" ] &&
       { [ "${took}" -lt "${limit}" ] || [ "${took}" -gt $(( limit + 10 )) ]; }; then
        fail "${name}: gave up after ${took} s with a limit of ${limit} s"
    fi
    # Installing only once the lock is free, and only what was asked for.
    if [ "${expected_status}" -eq 0 ] && ! grep -q "install -y -qq --no-install-recommends ${package}$" "${WORK}/calls"; then
        fail "${name}: apt-get install never ran: $(tr '\n' ';' < "${WORK}/calls")"
    fi
    echo "done: ${name} (exit ${status}, ${took} s)"
done

[ "${failures}" -eq 0 ]
