#include "Platform/ServiceManagement/SystemdUnits.h"

std::string helperSocketUnit(const std::string& product, const std::string& label,
                             const std::string& socketPath) {
    return "[Unit]\n"
           "Description=" +
           product + " privileged helper socket (" + label +
           ")\n\n"
           "[Socket]\n"
           "ListenStream=" +
           socketPath +
           "\n"
           // Any user may connect; the helper checks each peer's signature.
           "SocketMode=0666\n"
           "DirectoryMode=0755\n"
           // A socket file left behind would take connections nobody answers.
           "RemoveOnStop=yes\n\n"
           "[Install]\n"
           "WantedBy=sockets.target\n";
}

std::string helperServiceUnit(const std::string& product, const std::string& label,
                              const std::string& program) {
    return "[Unit]\n"
           "Description=" +
           product + " privileged helper (" + label +
           ")\n"
           "Requires=" +
           label +
           ".socket\n\n"
           "[Service]\n"
           "ExecStart=" +
           program +
           "\n"
           "Environment=HOME=/root\n"
           // The helper ends a live tunnel before it exits on SIGTERM.
           "TimeoutStopSec=30\n"
           // What openvpn and pppd need to build tunnels, and CAP_SYS_PTRACE,
           // without which /proc/<pid>/exe of a peer cannot be opened to check it.
           "NoNewPrivileges=yes\n"
           "CapabilityBoundingSet=CAP_NET_ADMIN CAP_NET_RAW CAP_NET_BIND_SERVICE CAP_SETUID "
           "CAP_SETGID CAP_SETPCAP CAP_CHOWN CAP_FOWNER CAP_DAC_OVERRIDE CAP_DAC_READ_SEARCH "
           "CAP_KILL CAP_IPC_LOCK CAP_AUDIT_WRITE CAP_SYS_PTRACE\n"
           "ProtectSystem=full\n"
           // What pppd writes for peer DNS, and the IPsec secrets NetworkManager's
           // L2TP plug-in leaves, which the L2TP road clears in place.
           "ReadWritePaths=-/etc/ppp -/etc/ipsec.d -/etc/ipsec.secrets\n"
           // Users' homes read-only, not hidden: clients may run from there and
           // the helper reads their signature files. Not ProtectHome=, which
           // would take root's home too, where the helper keeps its files.
           "ReadOnlyPaths=-/home -/run/user\n"
           "PrivateTmp=yes\n"
           "ProtectKernelTunables=yes\n"
           "ProtectKernelModules=yes\n"
           "ProtectKernelLogs=yes\n"
           "ProtectControlGroups=yes\n"
           // Its socket, polkit's and NetworkManager's bus, the roads'
           // networks, routes (netlink) and pppd's PPTP and L2TP sockets.
           "RestrictAddressFamilies=AF_UNIX AF_INET AF_INET6 AF_NETLINK AF_PPPOX\n"
           "RestrictNamespaces=yes\n"
           "RestrictRealtime=yes\n"
           "RestrictSUIDSGID=yes\n"
           "ProtectHostname=yes\n"
           "LockPersonality=yes\n"
           "MemoryDenyWriteExecute=yes\n"
           "SystemCallArchitectures=native\n";
}
