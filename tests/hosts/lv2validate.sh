# lv2_validate (Debian's lv2-dev, running sord_validate from sordi) reads the LV2 bundle's Turtle
# together with the LV2 specifications in /usr/lib/lv2 and reports every property used outside
# its domain or range, undefined or unlabelled: what a strict host or a plug-in catalogue rejects.

# The errors and warnings of an lv2_validate report, one line each: sord_validate prints the
# message and then the triple, indented, on the lines below (sometimes after an empty line).
lv2validate_findings() {
    awk '
        /^(error|warning): / { if (finding != "") print finding; finding = $0; next }
        /^[ \t]+[^ \t]/      { if (finding != "") { sub(/^[ \t]+/, ""); finding = finding " | " $0 }; next }
        /^[ \t]*$/           { next }
                             { if (finding != "") print finding; finding = "" }
        END                  { if (finding != "") print finding }
    ' <<< "$1"
}

check_lv2validate() {
    local name=Lv2Validate_ZeroErrors
    local tool
    for tool in lv2_validate sord_validate; do
        if ! command -v "${tool}" >/dev/null; then
            record "${name}" "LV2: ${tool} is not installed (Debian packages lv2-dev and sordi)"
            return
        fi
    done

    # lv2_validate passes its arguments on unquoted and the bundle's name has spaces: bare names
    # from inside the bundle.
    local files=()
    mapfile -t files < <(cd "${LV2_BUNDLE}" && ls -- *.ttl 2>/dev/null)
    if [ "${#files[@]}" -lt 3 ]; then
        record "${name}" "LV2: expected manifest.ttl, dsp.ttl and ui.ttl in ${LV2_BUNDLE}, found: ${files[*]:-none}"
        return
    fi

    local output status
    output=$(cd "${LV2_BUNDLE}" && timeout 300 lv2_validate "${files[@]}" 2>&1)
    status=$?
    printf '%s\n' "${output}" > "${WORK_DIR}/lv2_validate.txt"

    local summary findings skipped
    summary=$(grep -o 'Found [0-9]* errors among [0-9]* files' <<< "${output}" | head -n 1)
    findings=$(lv2validate_findings "${output}")
    # sord_validate skips a file it cannot read and still reports zero errors; Debian's lv2-dev
    # itself lacks lv2core.doap.ttl, which lv2_validate lists, so only the bundle's files count.
    skipped=$(grep '^Skipping file' <<< "${output}" | grep -v '^Skipping file /usr/lib/lv2/')

    local failure=""
    if [ -n "${skipped}" ]; then
        failure="LV2: lv2_validate could not read the bundle's Turtle: ${skipped}"
    elif [ -z "${summary}" ]; then
        failure="LV2: lv2_validate (exit ${status}) printed no summary: $(tail -n 5 <<< "${output}")"
    elif [ -n "${findings}" ] || [ "${status}" -ne 0 ]; then
        failure="LV2: lv2_validate on ${files[*]}: ${summary} (exit ${status}): ${findings}"
    fi

    echo "    ${summary:-no summary} in ${files[*]}"
    record "${name}" "${failure}"
}
