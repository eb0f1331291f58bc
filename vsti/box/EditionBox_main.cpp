// EditionBox CAPTION TEXT [warning|error]: the edition's message box in a
// process of its own, so that no thread or descriptor of the host waits on
// it. It leaves its parent at once (the edition does not wait for the box)
// and shows the box until it is answered.
#include <unistd.h>

#include <cstring>

#include "platform/dialog/MessageBox.h"

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const pid_t pid = fork();
    if (pid < 0) return 1;
    if (pid > 0) return 0;
    setsid();
    plat::BoxIcon icon = plat::BoxIcon::Information;
    if (argc > 3 && std::strcmp(argv[3], "warning") == 0) icon = plat::BoxIcon::Warning;
    if (argc > 3 && std::strcmp(argv[3], "error") == 0) icon = plat::BoxIcon::Error;
    plat::ShowMessageBox(argv[1], argv[2], plat::BoxButtons::Ok, icon);
    return 0;
}
