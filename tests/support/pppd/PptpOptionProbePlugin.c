/* A pppd plug-in named like the PPTP one, for checking option files with the
 * real pppd on a machine without PPP: it adds the "remoteaddress" option and,
 * when pppd exits (as "dryrun" makes it do once the options are read), prints
 * the host, name and password that pppd read, as hexadecimal, to stderr. */
#include <pppd/patchlevel.h>
#include <pppd/pppd.h>

#include <stdio.h>
#include <string.h>

char pppd_version[] = VERSION;

static char* remoteAddress;

static option_t probeOptions[] = {
    {.name = "remoteaddress",
     .type = o_string,
     .addr = &remoteAddress,
     .description = "PPTP server to connect to",
     .flags = OPT_PRIO},
    {.name = NULL},
};

static void printHex(const char* label, const char* value) {
    fprintf(stderr, "probe %s ", label);
    for (const char* c = value ? value : ""; *c; ++c) {
        fprintf(stderr, "%02x", (unsigned char)*c);
    }
    fprintf(stderr, "\n");
}

static void reportOptions(void* unused, int status) {
    (void)unused;
    (void)status;
    printHex("remoteaddress", remoteAddress);
    printHex("name", user);
    printHex("password", passwd);
}

void plugin_init(void) {
    add_options(probeOptions);
    add_notifier(&exitnotify, reportOptions, NULL);
}
