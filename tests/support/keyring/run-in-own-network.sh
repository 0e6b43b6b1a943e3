#!/bin/sh
# Runs a command in a network namespace of its own with only a loopback
# interface, so a test can serve the development web service on its default
# port whatever else runs on this machine. Needs root; without it the command
# runs as it is.
set -eu
if [ "$(id -u)" -ne 0 ]; then
    exec "$@"
fi
exec unshare --net sh -c 'ip link set lo up && exec "$@"' sh "$@"
