#pragma once

// The helper's label (socket name, service name, identifier) and the common
// name of the certificate that signs both programs, for the code that does not
// read the build settings itself (the installer).
const char* helperLabel();
const char* signingCertificateCommonName();
