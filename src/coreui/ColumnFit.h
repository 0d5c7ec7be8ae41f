#pragma once

class QHeaderView;
class QWidget;

// Widens every shown section of the header that is narrower than its caption
// needs (its size hint) to that width; wider sections stay. A column header
// is then never cut mid-word, whatever widths a layout or a table gave.
void FitColumnsToCaptions(QHeaderView* header);
// The same for the horizontal headers of every grid inside the window.
void FitGridColumnsToCaptions(QWidget* window);
