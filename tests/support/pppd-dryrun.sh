#!/bin/sh
# Usage: pppd-dryrun.sh <option file> <plug-in>
# Runs Debian's pppd as "pppd file <option file> dryrun" in a private mount
# namespace, where <plug-in> sits in pppd's plug-in folder, /dev/ppp is an
# openable node and /etc/ppp/options is empty: pppd then reads every option,
# checks them and exits before it would open a link. Its messages go to stdout.
# Exits 77 when pppd is missing or the namespace cannot be made.
set -eu
options=$1
plugin=$2
pppd=/usr/sbin/pppd
[ -x "$pppd" ] || { echo "no $pppd"; exit 77; }
version=$("$pppd" --version 2>&1 | sed -n 's/^pppd version \([0-9.]*\).*/\1/p')
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir "$stage/plugins" "$stage/dev"
cp "$plugin" "$stage/plugins/PPTP.ppp"
unshare --mount --propagation private true 2>/dev/null || { echo "no mount namespace"; exit 77; }

status=0
unshare --mount --propagation private sh -eu -c '
    stage=$1; version=$2; pppd=$3; options=$4
    mkdir -p "/usr/lib/pppd/$version"
    mount --bind "$stage/plugins" "/usr/lib/pppd/$version"
    mount -t tmpfs tmpfs "$stage/dev"
    for node in null zero random urandom; do
        touch "$stage/dev/$node"
        mount --bind "/dev/$node" "$stage/dev/$node"
    done
    # Opening /dev/ppp is all that pppd asks of the kernel before a link.
    for node in tty ppp; do
        touch "$stage/dev/$node"
        mount --bind /dev/null "$stage/dev/$node"
    done
    mount --bind "$stage/dev" /dev
    [ -e /etc/ppp/options ] && mount --bind /dev/null /etc/ppp/options
    exec "$pppd" file "$options" dryrun notty logfd 2 2>&1
' sh "$stage" "$version" "$pppd" "$options" || status=$?
exit $status
