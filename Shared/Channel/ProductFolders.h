#pragma once

// The product's own names and folders, decided here once. The Platform layers
// know none of them: each program hands them over.

// The application's name (its alerts' title) and the helper's program name.
inline constexpr char kProductName[] = "Kavrin";
inline constexpr char kHelperProgramName[] = "KavrinHelper";

// The helper's root-only stores.
inline constexpr char kSystemKeychainPath[] = "/var/lib/kavrin/System.keychain";
inline constexpr char kNetworkPreferencesPath[] = "/var/lib/kavrin/preferences.json";

// Below a bundle's root: the resources and the helper the application installs.
struct BundleFolders {
    const char* resources;
    const char* helper;
};
inline constexpr BundleFolders kBundleFolders{"share/kavrin", "libexec/kavrin/KavrinHelper"};

// Below the root of a helper installation ("/" on a real system): installed
// helpers, and the job records and run files of a helper started without systemd.
struct HelperJobFolders {
    const char* privilegedHelpers;
    const char* jobs;
    const char* jobsRun;
};
inline constexpr HelperJobFolders kHelperJobFolders{"usr/local/libexec/PrivilegedHelperTools",
                                                    "etc/kavrin/jobs", "run/kavrin-jobs"};
