// The configuration dialog's template and control numbers, written once: plain #defines,
// because the Windows resource script reads this file as well as the C++ code (which
// uses the typed names of dialog_logic.h).
#pragma once

#define GLIMMERWING_DIALOG_CONFIG 2003

#define GLIMMERWING_CONTROL_QUANTITY 1000  // trackbar, "Few" to "Many"
#define GLIMMERWING_CONTROL_RESET 1009     // "Reset" button
#define GLIMMERWING_CONTROL_QUANTITY_LABEL 1010
#define GLIMMERWING_CONTROL_COLORS_LABEL 1011
#define GLIMMERWING_CONTROL_FEW_LABEL 1013
#define GLIMMERWING_CONTROL_MANY_LABEL 1014
#define GLIMMERWING_CONTROL_GLOW 1021    // check box
#define GLIMMERWING_CONTROL_COLORS 1022  // drop-down list of the colour schemes
