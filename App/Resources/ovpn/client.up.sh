#!/bin/sh
# openvpn's --up command: applies the DNS servers of the tunnel.
exec "$(dirname "$0")/client.dns.sh" up "$@"
