// The dialog as the saver's dialog mode runs it, for the keyboard test until it can
// drive the saver itself: dialog_runner [PARENT-WINDOW-ID].
#include <cstdlib>

#include "host/gtk/config_dialog.h"

int main(int argc, char** argv)
{
    unsigned long parent = argc > 1 ? std::strtoul(argv[1], nullptr, 0) : 0;
    return RunConfigDialog(parent);
}
