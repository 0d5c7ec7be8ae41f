#pragma once

#include <QString>

// The three pages of the owner-list import wizard and the state of its four
// buttons on each.
enum TImportPage { ipSelectFile, ipVisibleField, ipViewResult };

// The window's caption on the page.
QString ImportPageCaption(TImportPage page);

struct TImportButtons
{
    bool backEnabled = false;
    bool nextVisible = true;
    bool nextEnabled = false;
    bool okVisible = false;
    bool okEnabled = false;
    bool cancelEnabled = true;
    bool operator==(const TImportButtons&) const = default;
};

// "Назад" except on the first page; "Вперед" while OK is hidden, when a file
// is named and the last page is not reached; OK only on the last page, once
// the data were converted; "Отмена" always; all four off while the import runs.
TImportButtons ImportButtons(TImportPage page, bool fileNamed, bool converted, bool running);
