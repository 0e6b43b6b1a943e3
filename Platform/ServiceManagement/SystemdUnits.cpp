#include "Platform/ServiceManagement/SystemdUnits.h"

std::string helperSocketUnit(const std::string& label, const std::string& socketPath) {
    return "[Unit]\n"
           "Description=Kavrin privileged helper socket (" +
           label +
           ")\n\n"
           "[Socket]\n"
           "ListenStream=" +
           socketPath +
           "\n"
           // Any user may connect; the helper checks each peer's signature.
           "SocketMode=0666\n"
           "DirectoryMode=0755\n\n"
           "[Install]\n"
           "WantedBy=sockets.target\n";
}

std::string helperServiceUnit(const std::string& label, const std::string& program) {
    return "[Unit]\n"
           "Description=Kavrin privileged helper (" +
           label +
           ")\n"
           "Requires=" +
           label +
           ".socket\n\n"
           "[Service]\n"
           "ExecStart=" +
           program +
           "\n"
           "Environment=HOME=/root\n"
           // What openvpn and pppd need to build tunnels, and nothing more, but
           // CAP_SYS_PTRACE: without it the helper cannot read which program
           // another user's client runs (/proc/<pid>/exe, its namespaces).
           "NoNewPrivileges=yes\n"
           "CapabilityBoundingSet=CAP_NET_ADMIN CAP_NET_RAW CAP_NET_BIND_SERVICE CAP_SETUID "
           "CAP_SETGID CAP_SETPCAP CAP_CHOWN CAP_FOWNER CAP_DAC_OVERRIDE CAP_DAC_READ_SEARCH "
           "CAP_KILL CAP_IPC_LOCK CAP_AUDIT_WRITE CAP_SYS_PTRACE\n"
           "ProtectSystem=full\n"
           "PrivateTmp=yes\n";
}
