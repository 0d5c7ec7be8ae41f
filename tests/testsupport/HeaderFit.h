#pragma once

#include <QAbstractItemView>
#include <QHeaderView>
#include <QStringList>

#include "QStringPrinter.h"

// The captions of a shown view's columns that do not fit their columns: each
// visible section narrower than its caption (every line of it) needs.
inline QStringList CutColumnCaptions(const QHeaderView* header)
{
    QStringList cut;
    for (int section = 0; section < header->count(); ++section)
        if (!header->isSectionHidden(section) && header->sectionSize(section) < header->sectionSizeHint(section))
            cut << header->model()->headerData(section, header->orientation()).toString();
    return cut;
}
