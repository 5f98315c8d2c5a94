#!/bin/sh
# Run under Xvfb by the smoke test: starts the editor, adds two frames with "Next Frame", waits
# for its recovery file, kills it with SIGKILL, starts it again and answers the restore question
# with Yes (Return on the default button). Ends with 0 once the old recovery file has given way
# to the new run's own; the test then reads that file.
# Usage: CrashAndRestore.sh KELTO RECOVERY_FOLDER
kelto=$1
dir=$2
app=

# waitfor CONDITION CODE: up to 3 minutes (a loaded machine starts slowly) for the condition,
# else the editor is killed and the script ends with CODE.
waitfor() {
    n=0
    while ! eval "$1"; do
        n=$((n + 1))
        if [ $n -gt 1800 ]; then
            echo "gave up waiting for: $1"
            kill -9 $app 2>/dev/null
            exit "$2"
        fi
        sleep 0.1
    done
}
windows() { xdotool search --onlyvisible --name '^Kelto 3 Beta$' 2>/dev/null; }
start() { env -u QT_QPA_PLATFORM "$kelto" & app=$!; }

start
waitfor '[ -n "$(windows)" ]' 11
sleep 1
win=$(windows | head -1)
# The centre of "Next Frame" in the window, below the menu bar.
xdotool mousemove --window "$win" 69 537 click 1
sleep 0.5
xdotool mousemove --window "$win" 69 537 click 1
waitfor 'ls "$dir"/*.krec >/dev/null 2>&1' 12
kill -9 $app
wait $app
old=$(ls "$dir"/*.krec)

start
waitfor '[ "$(windows | wc -l)" -ge 2 ]' 13
sleep 1
# The question is the lower of the two windows of that title.
box=$(for w in $(windows); do
    echo "$(xdotool getwindowgeometry "$w" | sed -n 's/.*Geometry: [0-9]*x\([0-9]*\).*/\1/p') $w"
done | sort -n | head -1 | cut -d' ' -f2)
xdotool windowfocus --sync "$box" key Return
waitfor '[ ! -e "$old" ]' 14
kill -9 $app
wait $app
echo "restored"
exit 0
