#pragma once

// A stand-in openvpn. The host of the "remote" line in its --config picks
// what it does; it records its arguments, working folder and pid in
// "invocation" next to the --cd folder, whole when it appears.
inline constexpr char kStandInOpenVPNScript[] = R"(#!/bin/sh
{ printf '%s\n' "$@"; pwd; echo $$; } > "$4/../invocation.part"
mv "$4/../invocation.part" "$4/../invocation"
host=$(sed -n 's/^remote \([^ ]*\) .*/\1/p' "$2")
case "$host" in
split.test)
    printf 'Initialization Sequence '
    sleep 0.3
    printf 'Completed\n'
    exec sleep 600 ;;
silent.test)
    exec sleep 600 ;;
auth-failed.test)
    echo 'AUTH: Received control message: AUTH_FAILED'
    exit 1 ;;
auth-failure.test)
    echo 'SIGTERM[soft,auth-failure] received, process exiting'
    exit 0 ;;
*)
    echo 'TCP: connect to [AF_INET]10.77.0.1:1194 failed: Connection refused'
    exit 1 ;;
esac
)";
