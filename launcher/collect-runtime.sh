#!/bin/bash
# Lists the files of the carried runtime: the player, the Qt plugins it uses
# and every library they need that the host does not provide
# (host-libraries.txt). Walks each file's direct needs only, so libraries that
# only host libraries need stay out.
#
#   collect-runtime.sh PLAYER PLUGIN_DIR QT_CONF OUT_LIST OUT_HOST OUT_NEEDS
#
# OUT_LIST: "archive name<TAB>source path" lines, the player first.
# OUT_HOST: the sonames the player's libraries take from the host.
# OUT_NEEDS: the sonames the player needs directly.
set -euo pipefail
player=$1 plugins=$2 qtconf=$3 out=$4 outHost=$5 outNeeds=$6
here=$(cd "$(dirname "$0")" && pwd)
mapfile -t patterns < <(grep -v '^#' "$here/host-libraries.txt" | grep -v '^$')

isHost() {
    local p
    for p in "${patterns[@]}"; do
        # shellcheck disable=SC2053
        [[ $1 == $p ]] && return 0
    done
    return 1
}
needs() { readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'; }

# The plugins an output uses: the xcb and Wayland platforms (and offscreen for
# headless runs), the image formats of its pictures and icons, printing, and
# compose-key input.
pluginFiles=()
for f in platforms/libqxcb.so platforms/libqwayland-generic.so platforms/libqoffscreen.so \
         wayland-shell-integration/libxdg-shell.so wayland-decoration-client/libbradient.so \
         imageformats/libqjpeg.so imageformats/libqgif.so imageformats/libqico.so \
         printsupport/libcupsprintersupport.so \
         platforminputcontexts/libcomposeplatforminputcontextplugin.so; do
    if [ -f "$plugins/$f" ]; then pluginFiles+=("$f"); fi
done

declare -A bundled=() host=() where=()
queue=()
# Where the loader finds each soname for these files.
resolve() {
    local line name path
    while read -r line; do
        name=${line%% =>*}
        path=${line#*=> }
        path=${path%% (*}
        [ "$path" = "not found" ] && { echo "collect-runtime: $name (for $1) is not installed" >&2; exit 1; }
        where[$name]=$path
    done < <(ldd "$1" | grep '=>' | sed 's/^[[:space:]]*//')
}
visit() { # file that is being bundled
    local n
    resolve "$1"
    for n in $(needs "$1"); do
        if isHost "$n"; then
            if [ "$2" = player ]; then host[$n]=1; fi
        elif [ -z "${bundled[$n]:-}" ]; then
            bundled[$n]=${where[$n]}
            queue+=("$n")
        fi
    done
}

{
    printf '%s\t%s\n' folioforge-player "$player"
    printf '%s\t%s\n' qt.conf "$qtconf"
} > "$out"
visit "$player" player
needs "$player" | while read -r n; do isHost "$n" || echo "$n"; done > "$outNeeds"
# The player's libraries first (their host needs count), then the plugins'.
while [ ${#queue[@]} -gt 0 ]; do
    n=${queue[0]}; queue=("${queue[@]:1}")
    visit "${bundled[$n]}" player
done
for f in "${pluginFiles[@]}"; do
    printf 'plugins/%s\t%s\n' "$f" "$plugins/$f" >> "$out"
    visit "$plugins/$f" plugin
    while [ ${#queue[@]} -gt 0 ]; do
        n=${queue[0]}; queue=("${queue[@]:1}")
        visit "${bundled[$n]}" plugin
    done
done
for n in $(printf '%s\n' "${!bundled[@]}" | sort); do
    printf 'lib/%s\t%s\n' "$n" "$(readlink -f "${bundled[$n]}")" >> "$out"
done
printf '%s\n' "${!host[@]}" | sort > "$outHost"
