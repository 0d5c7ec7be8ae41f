#pragma once

#include <QApplication>
#include <QString>
#include <QWidget>

// A picture of the page as the edit window shows it, to look at, when asked
// for (ZELT_SCREENSHOT_DIR names the folder).
inline void PagePicture(QWidget& page, const QString& name, QSize size = QSize(1000, 760))
{
    const QString folder = qEnvironmentVariable("ZELT_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    page.resize(size);
    page.show();
    QApplication::processEvents();
    page.grab().save(folder + QLatin1Char('/') + name);
    page.hide();
}
