/*
 * Uses the library through its public header, with a distinct exit code per failed check.
 */
#include <ttsengine.h>

#include <cstdio>

int main() {
    char bad[3] = {1, 0, 0};
    if (getKernelVersion() != "20190221") return 1;
    if (checkModelFile(bad, 3) != 1) return 2;
    sg_log_level = 0;
    std::puts("consumer ok");
    return 0;
}
