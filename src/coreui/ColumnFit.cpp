/*
 * Grows header sections to their size hints, either for one header or for those found under a
 * window.
 */
#include "coreui/ColumnFit.h"

#include <QAbstractItemView>
#include <QHeaderView>

void FitColumnsToCaptions(QHeaderView* header)
{
    if (!header || !header->model() || header->orientation() != Qt::Horizontal)
        return;
    for (int section = 0; section < header->count(); ++section) {
        if (header->isSectionHidden(section) || header->sectionResizeMode(section) == QHeaderView::Stretch)
            continue;
        const int need = header->sectionSizeHint(section);
        if (header->sectionSize(section) < need)
            header->resizeSection(section, need);
    }
}

void FitGridColumnsToCaptions(QWidget* window)
{
    if (!window)
        return;
    // isVisibleTo also accepts headers of a window not yet shown, so the fit can run before
    // display; vertical headers are turned away by FitColumnsToCaptions.
    for (QHeaderView* header : window->findChildren<QHeaderView*>())
        if (header->isVisibleTo(window))
            FitColumnsToCaptions(header);
}
