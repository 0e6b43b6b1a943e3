#pragma once

// Status codes of the network configuration calls. The last failure of the
// calling thread is kept and read back with SCError().
inline constexpr int kSCStatusOK = 0;
inline constexpr int kSCStatusFailed = 1001;
inline constexpr int kSCStatusInvalidArgument = 1002;
inline constexpr int kSCStatusAccessError = 1003;
inline constexpr int kSCStatusNoKey = 1004;
inline constexpr int kSCStatusKeyExists = 1005;
inline constexpr int kSCStatusNeedLock = 1007;
inline constexpr int kSCStatusStale = 3005;

int SCError();
void setSCError(int status);
