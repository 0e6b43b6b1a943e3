#pragma once

#include <string>
#include <sys/types.h>

// Files the helper reads or runs on someone's word must not lie on a FUSE or
// network file system: whoever serves it could change it between reads or
// hold every reader in uninterruptible sleep. These calls ask nothing of the
// file's own file system: the file is taken by an O_PATH descriptor and its
// mount looked up in the mount table of `mountNamespaceOf` (0: our own).

// Opens the O_PATH descriptor `pathDescriptor` for reading (non-blocking, no
// controlling terminal, close-on-exec) once it has been found a regular file
// on a local mount; -1 with `error` set otherwise.
int openLocalForReading(int pathDescriptor, pid_t mountNamespaceOf, const std::string& name,
                        std::string& error);

// Whether the open file lies on a local file system; `error` says why not.
bool isOnLocalFileSystem(int descriptor, pid_t mountNamespaceOf, const std::string& name,
                         std::string& error);
