#pragma once

#include "editing/window/PageDescription.h"

#include <span>
#include <vector>

// The pieces of page description that the crediting and the debiting orders'
// pages hold alike: the securities lookup, the operation basis with its name,
// the encumbrances, the section identifier's lookup columns and the help.

// The columns of the securities lookup.
extern const std::span<const PageBuilder::TLookupColumn> kTransferSecurityColumns;
// The columns of the section identifier's lookup.
extern const std::span<const PageBuilder::TLookupColumn> kTransferIdentifierColumns;

// The operation-basis code on its row ("pnBasis").
extern const std::span<const TPanelDesc> kTransferBasisPanels;
extern const std::span<const TFieldDesc> kTransferBasisFields;
// The basis name on a row of its own ("pnBasisName"), wide enough for its text.
extern const std::span<const TPanelDesc> kTransferBasisNamePanels;
extern const TFieldDesc kTransferBasisNameField;
// The encumbrance mark and the encumbrances' list under it.
extern const std::span<const TPanelDesc> kTransferEncumbrancePanels;
extern const std::span<const TFieldDesc> kTransferEncumbranceFields;

// The button that shows the database's help page of the topic.
QWidget* MakeTransferHelpButton(QWidget* parent, const QString& topic);

// The rows of two tables as one, for a version that adds both.
template <class Row>
std::vector<Row> JoinRows(std::span<const Row> first, std::span<const Row> second)
{
    std::vector<Row> joined(first.begin(), first.end());
    joined.insert(joined.end(), second.begin(), second.end());
    return joined;
}
