/*
 * Derives the window caption and the button states from the page and three flags alone, without
 * touching a window.
 */
#include "ownerlists/dbfimport/ImportSteps.h"

QString ImportPageCaption(TImportPage page)
{
    static const char* const steps[] = {"Выбор файла", "Отображение полей", "Просмотр результатов"};
    return QStringLiteral("Импорт информации о Списке владельцев - ") + QString::fromUtf8(steps[page]);
}

TImportButtons ImportButtons(TImportPage page, bool fileNamed, bool converted, bool running)
{
    TImportButtons buttons;
    // Back, Next and OK stay disabled through the structure's defaults, so only Cancel is switched
    // off here; which buttons are visible still follows the page.
    if (running) {
        buttons.cancelEnabled = false;
        buttons.nextVisible = page != ipViewResult;
        buttons.okVisible = page == ipViewResult;
        return buttons;
    }
    buttons.okVisible = page == ipViewResult;
    buttons.okEnabled = converted;
    buttons.nextVisible = !buttons.okVisible;
    buttons.nextEnabled = page != ipViewResult && fileNamed;
    buttons.backEnabled = page != ipSelectFile;
    return buttons;
}
