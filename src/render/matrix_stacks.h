// The matrix bracket every drawing pass opens and closes: both stacks saved and reset,
// then both restored, so a pass never leaves its projection behind.
#pragma once

// Pushes the modelview and the projection matrix, loads identity into both, and leaves
// the matrix mode on projection (the pass sets its projection next).
void PushIdentityMatrices();
// Pops the projection, then the modelview matrix; the matrix mode ends on modelview.
void PopMatrices();
