#pragma once

class QWidget;

// The height of a control's visible content, nested containers shrunk to
// theirs on the way: each visible child container (a widget holding widgets
// of its own, not a compound control such as a combo box, a spin box or a
// scrolled view) is fitted first, and when its content is lower than it, its
// height becomes the content's plus 2 (an emptied container keeps a height
// of 2); it counts with its top plus its content's height. Hidden containers
// count nothing; every other child counts with its top plus its height. The
// answer is the largest of these, 0 for a control without children. Depth
// is the nesting level of control (0 for the page itself).
int FitControlHeights(QWidget* control, int depth = 0);

// True for a widget whose child widgets are content laid out in it, not the
// parts of a compound control.
bool IsContentContainer(const QWidget* widget);
