# Sourced by the run scripts: one game per home (DECISIONS D45). The first starter of a game takes the
# home's hold, an exclusive lock on the open file HOME/.vantor-hold, before it makes a folder or starts a
# stand-in, and hands it down through VANTOR_HOME_HOLD (the descriptor's number) to the script or the
# `vantor` it starts; those find it there and take it over. The stand-ins are started with the descriptor
# closed (`{HOLD_FD}>&-`): a stand-in left running must not keep the home held after the game is gone.

# hold_home WHO HOME: takes the hold of HOME, or the one handed down for it, and sets HOLD_FD; says why not
# in one line, prefixed WHO, and fails, changing nothing, when another game holds it or it cannot be taken.
# Where the lock itself fails (no locks on that file system, or no flock program) it says so in one line
# and goes on: no way to tell whether another game runs is no reason to refuse a start. Quiet about that
# for a hold handed down: its starter said it.
hold_home() {
    local who=$1 home=${2%/} reason handed=
    home=${home:-/}
    local file="$home/.vantor-hold"
    if [ -e "$home" ] && [ ! -d "$home" ]; then
        echo "$who: the home $home cannot be made: it is not a folder" >&2
        return 1
    elif ! reason=$(mkdir -p -- "$home" 2>&1); then
        echo "$who: the home $home cannot be made: ${reason##*: }" >&2
        return 1
    fi
    HOLD_FD=
    if [[ ${VANTOR_HOME_HOLD:-} =~ ^[0-9]+$ ]] && [ "/dev/fd/$VANTOR_HOME_HOLD" -ef "$file" ]; then
        HOLD_FD=$VANTOR_HOME_HOLD
        handed=1
    elif [ -e "$file" ] && [ ! -f "$file" ]; then
        echo "$who: cannot take the hold of the home $home: $file: not a regular file" >&2
        return 1
    elif { exec {HOLD_FD}<>"$file"; } 2>/dev/null; then
        :
    # A hold's file another user left (a game started with sudo) cannot be opened for writing, and need
    # not be: flock locks a descriptor open for reading as well. Only in a home this user can write and
    # search; in one it cannot search no file opens, and the system's reason below says so.
    elif [ -f "$file" ] && [ ! -w "$file" ] && [ -w "$home" ] && [ -x "$home" ]; then
        if ! { exec {HOLD_FD}<"$file"; } 2>/dev/null; then
            reason=$({ : <"$file"; } 2>&1)
            echo "$who: cannot take the hold of the home $home: $file: ${reason##*: }; remove it once no game" \
                "runs on that home" >&2
            return 1
        fi
    else
        reason=$({ : <>"$file"; } 2>&1)
        echo "$who: cannot take the hold of the home $home: $file: ${reason##*: }" >&2
        return 1
    fi
    reason=$(flock -n -E 75 "$HOLD_FD" 2>&1)
    case $? in
        0) ;;
        75)
            echo "$who: the home $home is in use by another game; close that one, or give this one a home of" \
                "its own with --home DIR" >&2
            return 1
            ;;
        *)
            reason=${reason//$'\n'/ }
            reason=${reason##*: }
            [ -n "$handed" ] || echo "$who: cannot make sure no other game uses the home $home" \
                "($file: ${reason:-the lock failed}); this game runs all the same" >&2
            ;;
    esac
    export VANTOR_HOME_HOLD=$HOLD_FD
}
