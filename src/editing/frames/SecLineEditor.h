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
// was closed with OK. The caller posts or cancels the row.
bool ShowSecLineEditor(QWidget* parent, const TSecLineEditRequest& request);
