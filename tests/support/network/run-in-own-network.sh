#!/bin/sh
# Runs a command in a network namespace of its own with only a loopback
# interface, so a test can serve the development web service on its default
# port (and find nothing there that another test run serves) whatever else
# runs on this machine, other whole test suites included. Named namespaces
# (`ip netns`) are global, so tests can still make and enter their own from
# here. Needs root; without it the command runs as it is.
set -eu
if [ "$(id -u)" -ne 0 ]; then
    exec "$@"
fi
exec unshare --net sh -c 'ip link set lo up && exec "$@"' sh "$@"
