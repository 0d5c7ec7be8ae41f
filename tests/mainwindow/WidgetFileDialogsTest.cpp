// The desktop's file dialog for one file to open: the title and filters the
// caller gives, the file chosen or nothing when cancelled.
#include "coreui/DialogRunner.h"
#include "mainwindow/ports/DocumentWindowPorts.h"

#include <QFileDialog>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(WidgetFileDialogs, AFileToOpenIsAskedUnderItsTitleAndFilters)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("clients.cds"));
    // Creates an empty file, so the folder really holds something to choose.
    QFile(file).open(QIODevice::WriteOnly);
    const struct
    {
        const char* name;
        bool accept;
        QString chosen;
    } cases[] = {{"chosen", true, file}, {"cancelled", false, QString()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString title;
        QStringList filters;
        // Receives the dialog in place of a user and returns the result it closes with. The title
        // and filters are copied out here, while the dialog is at hand, and checked after the
        // call.
        ScopedDialogRunner runner([&](QDialog& dialog) {
            auto* files = dynamic_cast<QFileDialog*>(&dialog);
            if (!files)
                return int(QDialog::Rejected);
            title = files->windowTitle();
            filters = files->nameFilters();
            if (!c.accept)
                return int(QDialog::Rejected);
            // The choice is made before accepting, because the returned path comes from the
            // dialog's selection.
            files->selectFile(file);
            return int(QDialog::Accepted);
        });
        TWidgetFileDialogs dialogs;
        // The filter text alternates captions and masks between bars: "файл cds|*.cds" must reach
        // the dialog as "файл cds (*.cds)". The cancelled case returns an empty string.
        EXPECT_EQ(dialogs.OpenFileTitled(QStringLiteral("Загрузить файл"), QStringLiteral("файл cds|*.cds|Все файлы|*.*"),
                                         folder.path()),
                  c.chosen);
        EXPECT_EQ(title, QStringLiteral("Загрузить файл"));
        EXPECT_EQ(filters, (QStringList{QStringLiteral("файл cds (*.cds)"), QStringLiteral("Все файлы (*.*)")}));
    }
}

} // namespace
