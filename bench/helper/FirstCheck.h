#pragma once

// The helper's check of a client executable it has never seen, on a copy of
// the application itself, against the whole-file SHA-256 of the same file
// (what the check hashed before it hashed only the loaded code). Prints
// medians and ratios; false when the check refused the application.
bool printFirstCheckOfTheApplication();
