// Resource and control numbers shared by the resource script, the dialog procedure and
// the tests. Plain #defines: the resource compiler reads this file too.
#pragma once

#define GLIMMERWING_DIALOG_CONFIG 2003
#define GLIMMERWING_STRING_DESCRIPTION 1
#define GLIMMERWING_ICON 100    // the first icon group: Explorer's picture
#define GLIMMERWING_MANIFEST 1  // the process's application manifest

#define GLIMMERWING_CONTROL_QUANTITY 1000  // trackbar, "Few" to "Many"
#define GLIMMERWING_CONTROL_RESET 1009     // "Reset" button
#define GLIMMERWING_CONTROL_QUANTITY_LABEL 1010
#define GLIMMERWING_CONTROL_COLORS_LABEL 1011
#define GLIMMERWING_CONTROL_FEW_LABEL 1013
#define GLIMMERWING_CONTROL_MANY_LABEL 1014
#define GLIMMERWING_CONTROL_GLOW 1021    // check box
#define GLIMMERWING_CONTROL_COLORS 1022  // drop-down list of the colour schemes
