#pragma once

#include "editing/frames/SecListTypes.h"

#include <QString>

#include <bitset>

// The grid columns of a securities list, in the order the grid shows them.
enum TSecListColumn
{
    clSEC_CODE,
    clSHORT_NAME,
    clInOut,
    clQUANTITY,
    clDiscount,
    clDEPO_ACC_C,
    clDISCOUNT_I,
    clDISCOUNT_O,
    clMAX_COST,
    clSection,
    clCertificate,
    clObligationRef,
    clSectionIdent,
    clRegNo,
    clObligationType,
    clPriceTypesPriority,
    clSecListColumnCount
};

using TSecListColumns = std::bitset<clSecListColumnCount>;

// One grid column: its component name, caption and the field it shows.
struct TSecListColumnDef
{
    const char* Name;
    const char* Caption;
    const char* FieldName;
};

const TSecListColumnDef& SecListColumn(TSecListColumn column);

// One layout of the list: the grid columns it shows and the line editor's
// panels. The price-priority column is the page's to show; the layouts that
// offer its panel follow that column.
struct TSecListLayout
{
    TSecListType Type;
    TSecListColumns Columns;
    TSecLinePanels Panels;
    // The discount column and panel appear for the orders "19/4" and "19/5".
    bool DiscountForOrder19 = false;
    // The price-priority panel is shown when its grid column is.
    bool PriceTypesPriorityFollowsGrid = false;
};

const TSecListLayout& SecListLayout(TSecListType type);

// The grid columns a layout shows for the open document's order type
// (the price-priority column aside).
TSecListColumns SecListGridColumns(TSecListType type, const QString& orderType);
// The editor's panels for a layout, the order type and whether the page shows
// the price-priority column.
TSecLinePanels SecListLinePanels(TSecListType type, const QString& orderType, bool priceTypesPriorityShown);
