#!/bin/sh
# DNS servers of an OpenVPN tunnel. openvpn runs client.up.sh and client.down.sh,
# which both lead here, as root, with the tunnel device in $dev and the options
# the server pushed in foreign_option_1, foreign_option_2, ...: untrusted text,
# so only well-formed addresses are taken and nothing is evaluated.
#
#   client.dns.sh up|down [-d] [-f] [-m] [-w] [-p<letters>] [openvpn's arguments]
#
# Applies the servers through systemd-resolved (resolvectl) or resolvconf,
# whichever is present; with neither it logs that and succeeds.
set -u

action=${1:-}
[ $# -gt 0 ] && shift
# The helper's option letters: accepted; none changes what happens on Linux.
while [ $# -gt 0 ]; do
    case "$1" in
    -d | -f | -m | -w | -p*) shift ;;
    *) break ;;
    esac
done

log() {
    logger -t kavrin-openvpn -- "$*"
}

is_ipv4() {
    case "$1" in
    "" | *[!0-9.]* | .* | *. | *..*) return 1 ;;
    esac
    saved_ifs=$IFS
    IFS=.
    # Split on dots only: the value holds nothing but digits and dots.
    # shellcheck disable=SC2086
    set -- $1
    IFS=$saved_ifs
    [ $# -eq 4 ] || return 1
    for part in "$@"; do
        case "$part" in
        0?* | ????*) return 1 ;;
        esac
        [ "$part" -le 255 ] || return 1
    done
}

is_ipv6() {
    case "$1" in
    "" | *[!0-9a-fA-F:]*) return 1 ;;
    *:*:*) [ ${#1} -le 39 ] ;;
    *) return 1 ;;
    esac
}

# The DNS servers among the pushed options, separated by blanks.
dns_servers() {
    servers=""
    i=1
    while option=$(printenv "foreign_option_$i"); do
        case "$option" in
        "dhcp-option DNS "* | "dhcp-option DNS6 "*)
            address=${option#dhcp-option DNS* }
            if is_ipv4 "$address" || is_ipv6 "$address"; then
                servers="$servers $address"
            else
                log "ignoring malformed DNS option foreign_option_$i"
            fi
            ;;
        esac
        i=$((i + 1))
    done
    echo "${servers# }"
}

has_resolved() {
    command -v resolvectl >/dev/null 2>&1 && resolvectl status >/dev/null 2>&1
}

apply() { # device servers
    if has_resolved; then
        # shellcheck disable=SC2086
        resolvectl dns "$1" $2 && resolvectl domain "$1" "~."
    elif command -v resolvconf >/dev/null 2>&1; then
        # shellcheck disable=SC2086
        printf 'nameserver %s\n' $2 | resolvconf -a "$1.openvpn"
    else
        log "neither systemd-resolved nor resolvconf: DNS servers $2 of $1 not applied"
    fi
}

restore() { # device
    if has_resolved; then
        resolvectl revert "$1"
    elif command -v resolvconf >/dev/null 2>&1; then
        resolvconf -d "$1.openvpn"
    else
        log "neither systemd-resolved nor resolvconf: nothing to restore for $1"
    fi
}

device=${dev:-}
case "$device" in
"" | *[!A-Za-z0-9_.-]* | ????????????????*)
    log "refusing tunnel device name '$device'"
    [ "$action" = down ] && exit 0
    exit 1
    ;;
esac

servers=$(dns_servers)
if [ -z "$servers" ]; then
    log "$action $device: no DNS servers offered"
    exit 0
fi

case "$action" in
up)
    if apply "$device" "$servers"; then
        log "up $device: DNS servers $servers"
    else
        log "up $device: failed to apply DNS servers $servers"
        exit 1
    fi
    ;;
down)
    if restore "$device"; then
        log "down $device: DNS restored"
    else
        log "down $device: failed to restore DNS"
    fi
    ;;
*)
    log "unknown action '$action'"
    exit 2
    ;;
esac
