#pragma once

// Ends the application with `status`: every event loop returns, so main()
// tears the shared objects down in order and the process ends with that
// status. The caller returns without doing anything more.
void endApplication(int status);
