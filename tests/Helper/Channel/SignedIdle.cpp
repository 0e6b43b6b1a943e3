// signed_idle: a signed program that does nothing of its own: it prints
// "ready" once running and ends when its standard input does.
#include <cstdio>
#include <unistd.h>

int main() {
    std::puts("ready");
    std::fflush(stdout);
    char byte = 0;
    while (read(STDIN_FILENO, &byte, 1) > 0) {
    }
    return 0;
}
