#pragma once

// The process a peer connection was admitted for, watched for the life of the
// connection: bytes and replies belong to the checked program only while it
// runs in that same process.
class XpcAdmittedProcess {
public:
    virtual ~XpcAdmittedProcess() = default;

    // Readable once the process has ended.
    virtual int endedDescriptor() const = 0;
    // Whether the process is alive and still runs the program it ran when
    // checked (it has not executed another since).
    virtual bool unchanged() const = 0;
};
