#pragma once

#include "editing/frames/SecListTypes.h"

#include <optional>

class QWidget;
class TDataSet;

// What the securities list gives the line editor for one edit: its lines
// positioned on the row to edit (already appended for a new line), the
// layout's panels, the quantity rule, the deponent and the lookups the layout
// replaces.
struct TSecLineEditRequest
{
    TDataSet* Lines = nullptr;
    TSecListType ListType = slNormal;
    TSecLinePanels Panels;
    TQuantityRestriction Restriction = qrPositive;
    QString DeponentCode;
    bool ReadOnly = false;
    std::optional<TSecLineLookup> AccountLookup;
    std::optional<TSecLineLookup> SectionIdentLookup;
};

// Shows the line editor modally on the request's current row; True when it
// was closed with OK. Unless the request is read-only the editor puts a
// browsing row into edit state itself; the caller posts or cancels the row
// afterwards (cancels it whatever closed a read-only editor).
//
// A lookup's statement names its values as parameters (":p0", ":p1" ...),
// bound in the order the statement first names them; without a statement
// the editor keeps its own. The editor paints the colours of the layout
// (the order 93 layout's account required, its section not).
bool ShowSecLineEditor(QWidget* parent, const TSecLineEditRequest& request);
