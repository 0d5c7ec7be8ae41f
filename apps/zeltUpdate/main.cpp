// The updater program. It does not install anything yet; it says so and
// fails, so that no script mistakes it for a finished update.
#include <cstdio>

int main()
{
    std::fputs("zeltUpdate: обновление программы ещё не реализовано\n", stderr);
    return 1;
}
