# shellcheck shell=bash
# Sourced by the scripts that keep a long build's result outside the checkout and take it from, or give it
# to, an archive in CI's cache. The caller sets:
#   cache   the folder that holds the results
#   name    the result's name: a folder $cache/$name, complete once $cache/$name/.complete exists
#   caller  the folder the caller was started in (relative paths given by the user are taken from there)
#   script  the caller's name, for errors

fail() {
    echo "$script: $*" >&2
    exit 1
}

# check_sum FILE: FILE must match the sha256 sum in FILE.sha256 beside it.
check_sum() {
    local file=$1 expected actual
    [ -f "$file.sha256" ] || fail "$file has no $file.sha256 beside it"
    expected=$(awk 'NR == 1 { print $1 }' "$file.sha256")
    [[ $expected =~ ^[0-9a-f]{64}$ ]] || fail "$file.sha256 holds no sha256 sum"
    actual=$(sha256sum <"$file" | cut -d' ' -f1)
    [ "$actual" = "$expected" ] || fail "$file does not match its sum in $file.sha256"
}

# find_archive FILE_NAME DIRS: prints the first DIRS/FILE_NAME that exists (DIRS colon-separated, relative
# to the caller); prints nothing when none does.
find_archive() {
    local file=$1 dir path
    local -a dirs
    IFS=: read -ra dirs <<<"$2"
    for dir in "${dirs[@]}"; do
        [ -n "$dir" ] || continue
        path=$(cd "$caller" && realpath -m "$dir/$file")
        if [ -f "$path" ]; then
            echo "$path"
            return
        fi
    done
}

# unpack_result ARCHIVE: unpacks ARCHIVE (checked against ARCHIVE.sha256) into $cache/$name, or fails
# naming the file at fault and leaving nothing behind.
unpack_result() {
    local archive=$1 staging=$cache/unpack-$name
    check_sum "$archive"
    echo "Unpacking $archive" >&2
    rm -rf "$staging" "${cache:?}/$name"
    mkdir -p "$staging"
    if ! tar -xJf "$archive" -C "$staging" || [ ! -d "$staging/$name" ]; then
        rm -rf "$staging"
        fail "$archive does not unpack into $name/"
    fi
    mv "$staging/$name" "$cache/$name"
    rm -rf "$staging"
    touch "$cache/$name/.complete"
}

# write_archive DIR: writes $name.tar.xz and its sum into DIR from the cache (the build must be there) and
# prints the archive's path.
write_archive() {
    local out
    [ -n "${1:-}" ] || fail "--archive needs a directory"
    [ -f "$cache/$name/.complete" ] || fail "no complete build in $cache/$name to archive"
    out=$(cd "$caller" && mkdir -p "$1" && realpath "$1")/$name.tar.xz
    # Written under temporary names and renamed, so that a reader never takes half an archive.
    tar -C "$cache" -cJf "$out.part" "$name"
    (cd "$(dirname "$out")" && sha256sum "$name.tar.xz.part" | sed 's/\.part$//' >"$name.tar.xz.sha256.part")
    mv "$out.part" "$out"
    mv "$out.sha256.part" "$out.sha256"
    echo "$out"
}

# handle_options [OPTION...]: carries out --name (prints $name) and --archive DIR and ends the script; with no
# option it returns, for the caller to find or build the result.
handle_options() {
    case ${1:-} in
    --name)
        echo "$name"
        exit 0
        ;;
    --archive)
        write_archive "${2:-}"
        exit 0
        ;;
    "") ;;
    *) fail "unknown option $1" ;;
    esac
}

# take_result ARCHIVE_DIRS OUTPUT: prints OUTPUT and ends the script when the result is in the cache, or once
# an archive of it in ARCHIVE_DIRS (colon-separated) is unpacked there; returns when the caller must build it.
# One build per name runs at a time: a second run waits for the first and then takes its result.
take_result() {
    local archive started
    mkdir -p "$cache"
    exec 9>"$cache/$name.lock"
    flock 9
    if [ -f "$cache/$name/.complete" ]; then
        echo "$2"
        exit 0
    fi
    archive=$(find_archive "$name.tar.xz" "$1")
    if [ -n "$archive" ]; then
        started=$(date +%s)
        unpack_result "$archive"
        echo "$name unpacked in $(($(date +%s) - started)) s" >&2
        echo "$2"
        exit 0
    fi
}
