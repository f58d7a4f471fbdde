#!/bin/bash
# Whole-process figures of kalvory-cli on generated lists and on the peers' iCalendar data set:
# wall time (hyperfine, medians) and peak memory (GNU time's maximum resident set), pinned to one
# core (or to the cores CPU names, as taskset -c reads it).
#
#   bench/whole_process.sh BUILD_DIR [CPU] [OUT_DIR]
#
# BUILD_DIR is a build with the benchmarks (make bench: build/bench); CPU the core to pin to
# (default 2); OUT_DIR keeps the lists and the outputs (default a temporary folder). Set
# OLD_BUILD_DIR to a second build to measure both on the same lists in one run and to compare
# their outputs and logs byte for byte. Needs hyperfine (Debian: hyperfine) and /usr/bin/time.
set -euo pipefail

build=${1:?usage: whole_process.sh BUILD_DIR [CPU] [OUT_DIR]}
cpu=${2:-2}
out=${3:-$(mktemp -d)}
mkdir -p "$out"
runs=${RUNS:-15}

# A private settings and log folder, a fixed zone and locale: the outputs depend on nothing else.
export XDG_CONFIG_HOME="$out/config" XDG_STATE_HOME="$out/state" TZ=Europe/Berlin LC_ALL=C.UTF-8
mkdir -p "$XDG_CONFIG_HOME" "$XDG_STATE_HOME"

for n in 1000 100000 ${EXTRA_SIZES:-}; do
    [ -f "$out/list-$n.td2" ] || "$build/bench/kalvory_genlist" "$n" "$out/list-$n.td2"
done

# name: the command's arguments (LIST stands for the list file)
commands=(
    "agenda LIST"
    "agenda --json LIST"
    "show --json LIST"
    "export --csv LIST"
    "dump LIST"
)

builds=("$build")
[ -n "${OLD_BUILD_DIR:-}" ] && builds=("$OLD_BUILD_DIR" "$build")

peak() { # peak resident memory in MiB of one run
    /usr/bin/time -f '%M' -o "$out/time.txt" taskset -c "$cpu" "$@" > /dev/null 2>&1
    awk '{printf "%.1f", $1 / 1024}' "$out/time.txt"
}

for n in 1000 100000 ${EXTRA_SIZES:-}; do
    list="$out/list-$n.td2"
    for c in "${commands[@]}"; do
        args=${c//LIST/$list}
        line="$n items: $c"
        for b in "${builds[@]}"; do
            cli="$b/src/cli/kalvory-cli"
            hyperfine -N --style none --warmup 2 --runs "$runs" \
                --export-json "$out/hf.json" "taskset -c $cpu $cli $args" > /dev/null
            median=$(/usr/bin/python3 -c 'import json,sys; print("%.1f" % (json.load(open(sys.argv[1]))["results"][0]["median"] * 1000))' "$out/hf.json")
            line+=" | $b: ${median} ms, $(peak "$cli" $args) MiB"
        done
        echo "$line"
        if [ ${#builds[@]} = 2 ]; then
            tag=$(echo "$c" | tr -c 'a-z0-9\n' '_')
            for i in 0 1; do
                rm -f "$XDG_STATE_HOME/kalvory/kalvory3.log"
                "${builds[$i]}/src/cli/kalvory-cli" $args > "$out/$n-$tag.$i.out" 2>&1 || true
                # The log's lines without their time stamps.
                sed -E 's/^[0-9]{2}\/[0-9]{2}\/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} : //' \
                    "$XDG_STATE_HOME/kalvory/kalvory3.log" > "$out/$n-$tag.$i.log"
            done
            cmp -s "$out/$n-$tag.0.out" "$out/$n-$tag.1.out" && cmp -s "$out/$n-$tag.0.log" "$out/$n-$tag.1.log" \
                && echo "    output and log identical" || echo "    OUTPUT OR LOG DIFFERS ($out/$n-$tag.*)"
        fi
    done
done

# The import of the peers' iCalendar data set (100,000 events and 10,000 to-dos); with two builds
# the lists they write are compared as show --json prints them.
peers="$out/peers.ics"
[ -f "$peers" ] || "$build/bench/kalvory_genlist" --peers-ics "$peers"
line="peers' data set: import-ics"
for i in "${!builds[@]}"; do
    cli="${builds[$i]}/src/cli/kalvory-cli"
    args="import-ics $peers $out/peers.$i.td2 --force"
    hyperfine -N --style none --warmup 1 --runs "$runs" \
        --export-json "$out/hf.json" "taskset -c $cpu $cli $args" > /dev/null
    median=$(/usr/bin/python3 -c 'import json,sys; print("%.1f" % (json.load(open(sys.argv[1]))["results"][0]["median"] * 1000))' "$out/hf.json")
    line+=" | ${builds[$i]}: ${median} ms, $(peak "$cli" $args) MiB"
    "$cli" show --json "$out/peers.$i.td2" > "$out/peers.$i.json"
done
echo "$line"
if [ ${#builds[@]} = 2 ]; then
    cmp -s "$out/peers.0.json" "$out/peers.1.json" && echo "    lists identical" \
        || echo "    LISTS DIFFER ($out/peers.*.json)"
fi
