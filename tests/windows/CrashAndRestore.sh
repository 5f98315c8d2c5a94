#!/bin/sh
# Run under Xvfb by the smoke test: starts the editor, adds two frames with "Next Frame", waits
# for its recovery file, kills it with SIGKILL, starts it again and answers the restore question
# with Yes (Return on the default button). Ends with 0 once the old recovery file has given way
# to the new run's own; the test then reads that file.
#
# Each step that checks the editor's behaviour waits a few seconds at most and ends the script
# with its own code and a line saying what was expected; only the start of the editor gets
# longer, since a loaded machine starts it slowly. An editor that ends on its own fails at once.
# Usage: CrashAndRestore.sh KELTO RECOVERY_FOLDER
kelto=$1
dir=$2
app=

# Seconds to wait for the editor's window, and for each thing the editor must do.
startup=30
behaviour=10

# fail CODE MESSAGE: the editor is killed and the script ends with CODE.
fail() {
    echo "$2"
    [ -n "$app" ] && kill -9 "$app" 2>/dev/null
    exit "$1"
}

# waitfor CONDITION SECONDS CODE MESSAGE: waits for the condition, else fails with CODE.
waitfor() {
    n=0
    while ! eval "$1"; do
        kill -0 "$app" 2>/dev/null || fail "$3" "the editor ended while waiting: $4"
        n=$((n + 1))
        [ $n -gt $(($2 * 10)) ] && fail "$3" "gave up after $2 s: $4"
        sleep 0.1
    done
}
windows() { xdotool search --onlyvisible --name 'Kelto 3 Beta$' 2>/dev/null; }
start() { env -u QT_QPA_PLATFORM "$kelto" & app=$!; }

start
waitfor '[ -n "$(windows)" ]' $startup 11 "expected the editor's window"
sleep 1
win=$(windows | head -1)
# The centre of "Next Frame" in the window, below the menu bar.
xdotool mousemove --window "$win" 69 537 click 1
sleep 0.5
xdotool mousemove --window "$win" 69 537 click 1
waitfor 'ls "$dir"/*.krec >/dev/null 2>&1' $behaviour 12 "expected a recovery file in $dir after two new frames"
kill -9 $app
wait $app
old=$(ls "$dir"/*.krec)

start
waitfor '[ -n "$(windows)" ]' $startup 13 "expected the editor's window on the second start"
waitfor '[ "$(windows | wc -l)" -ge 2 ]' $behaviour 15 "expected the question to restore the work of the killed editor"
sleep 1
# The question is the lower of the two windows of that title.
box=$(for w in $(windows); do
    echo "$(xdotool getwindowgeometry "$w" | sed -n 's/.*Geometry: [0-9]*x\([0-9]*\).*/\1/p') $w"
done | sort -n | head -1 | cut -d' ' -f2)
timeout $behaviour xdotool windowfocus --sync "$box" key Return ||
    fail 16 "could not answer the restore question: its window took no focus"
waitfor '[ ! -e "$old" ]' $behaviour 14 "expected the restored work to move from $old into the new run's recovery file"
kill -9 $app
wait $app
echo "restored"
exit 0
