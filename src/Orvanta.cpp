#include <cstdio>

int main() {
    std::fputs("Orvanta: the window is not built yet.\n", stderr);
    return 1;
}
