#!/usr/bin/env bash
# Opens a 10,000-frame project (10 Stickmen a frame) in the real editor under Xvfb and times it
# as a person sees it: from starting `kelto FILE` until the window answers a key press (Alt+H
# opens the Help menu, which the editor can only do once the project is open and the window is
# idle). Prints the seconds until the window appeared and until it answered, and the editor's
# peak resident memory, for each round, then the minimum and median.
#
#     bench/editor/open_under_xvfb.sh [BUILD_DIR [ROUNDS]]     (build/bench and 5 by default)
#
# Needs a Release tree with the kelto and make_stickmen_project targets built, xvfb-run and
# xdotool. Each round gets empty settings and recovery folders, so nothing else opens.
set -euo pipefail

build="${1:-build/bench}"
rounds="${2:-5}"
kelto="$build/src/app/kelto"
maker="$build/bench/project/make_stickmen_project"
for program in "$kelto" "$maker"; do
    [[ -x "$program" ]] || { echo "missing $program (build the kelto and make_stickmen_project targets)" >&2; exit 2; }
done

if [[ -z "${KELTO_UNDER_XVFB:-}" ]]; then
    KELTO_UNDER_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$build" "$rounds"
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$maker" "$work/long.klt"

now() { date +%s.%N; }
# Visible windows of the display: the main window, then the menu once it opens.
visible_windows() { xdotool search --onlyvisible --name '' 2>/dev/null | wc -l; }

shown_times=() answer_times=() peaks=()
for ((round = 1; round <= rounds; ++round)); do
    home="$work/home$round"
    mkdir -p "$home"
    start=$(now)
    HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" \
        "$kelto" "$work/long.klt" >"$work/kelto$round.log" 2>&1 &
    pid=$!
    # Stops the script with the editor's output when it ended before answering.
    check_alive() {
        if ! kill -0 "$pid" 2>/dev/null; then
            echo "round $round: the editor ended before answering:" >&2
            cat "$work/kelto$round.log" >&2
            exit 1
        fi
    }

    window=""
    until [[ -n "$window" ]]; do
        window=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1 || true)
        [[ -n "$window" ]] || { check_alive; sleep 0.005; }
    done
    shown=$(now)
    before=$(visible_windows)
    xdotool windowfocus "$window" 2>/dev/null || true
    xdotool key --clearmodifiers alt+h
    until (($(visible_windows) > before)); do check_alive; sleep 0.005; done
    answered=$(now)

    peak=$(awk '/^VmHWM/ {print $2}' "/proc/$pid/status")
    kill "$pid"
    wait "$pid" 2>/dev/null || true

    shown_times+=("$(echo "$shown - $start" | bc -l)")
    answer_times+=("$(echo "$answered - $start" | bc -l)")
    peaks+=("$peak")
    printf 'round %d: window shown %.3f s, answering %.3f s, peak resident %.1f MB\n' "$round" \
        "${shown_times[-1]}" "${answer_times[-1]}" "$(echo "$peak / 1000" | bc -l)"
done

# Minimum and median of a list of numbers.
summary() { printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "min %.3f, median %.3f", v[1], m}'; }
echo "window answering after (s): $(summary "${answer_times[@]}")"
echo "window shown after (s):     $(summary "${shown_times[@]}")"
echo "peak resident (kB):         $(summary "${peaks[@]}" | sed 's/\.000//g')"
