#pragma once

#include <QString>
#include <QVariant>

#include <vector>

// The layouts of an order's securities lines: which grid columns the list
// shows and which panels its line editor shows.
enum TSecListType
{
    slNormal,
    slDepo,
    slFor35,
    slZalog,
    slSection,
    slCertificate,
    slOr93,
    SlOr18,
    SlOr18Y,
    SlOr18Z
};

// The rule for the quantity entered in a line.
enum TQuantityRestriction
{
    qrPositive,         // > 0
    qrNotNegative,      // >= 0
    qrNotPositive,      // <= 0
    qrNegative,         // < 0
    qrAll,              // any
    qrNotNegativeWarn,  // >= 0, asking about a basket code for a 0 coming in
    qrOnlyZero          // = 0
};

// The panels of the line editor one layout shows, top to bottom, and what
// the layout changes in them. The defaults are the editor's own: code, depo
// account, pledge and quantity.
struct TSecLinePanels
{
    bool SecurityCode = true;
    bool Depo = true;
    bool Zalog = true;
    bool Quantity = true;
    bool Section = false;
    bool Certificate = false;
    bool ChangeParams = false;
    bool ColoColi = false;
    bool Obligation = false;
    bool SectionIdent = false;
    bool Discount = false;
    bool PriceTypesPriority = false;
    // Only whole positive numbers can be typed into the quantity.
    bool WholePositiveQuantity = false;
    // Empty: the editor's own caption.
    QString Caption;
};

// A lookup the list sets on one of the editor's code edits: its query with
// bound values, and whether the edit has its dialog button and fast find.
struct TSecLineLookup
{
    QString Sql;
    std::vector<QVariant> Params;
    bool ButtonAndFastFind = true;
};
