#!/bin/sh
# openvpn's --down command: restores DNS as it was before the tunnel.
exec "$(dirname "$0")/client.dns.sh" down "$@"
