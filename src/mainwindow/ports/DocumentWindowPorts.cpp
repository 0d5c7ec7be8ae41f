/*
 * Puts the Qt dialogs, the word processor and the main window behind the interfaces that document
 * code calls. The file dialogs take their filters through DialogFilter, use the active window as
 * parent and report cancelling as an empty result. The view host keeps a reference to the main
 * window, which must outlive it, and finds toolbars there by object name.
 */
#include "mainwindow/ports/DocumentWindowPorts.h"

#include "coreui/DialogRunner.h"
#include "coreui/ShellOpen.h"
#include "mainwindow/MainForm.h"
#include "coreui/WinWord.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolBar>

QString DialogFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList lines;
    // Parts are taken in pairs, so a trailing caption without masks is dropped.
    // "Word|*.doc;*.docx|All|*.*" becomes "Word (*.doc *.docx);;All (*.*)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList masks = parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        lines << QStringLiteral("%1 (%2)").arg(parts.at(i), masks.join(QLatin1Char(' ')));
    }
    return lines.join(QStringLiteral(";;"));
}

QStringList TWidgetFileDialogs::OpenFiles(const QString& filter, const QString& folder, bool several)
{
    if (several)
        return QFileDialog::getOpenFileNames(QApplication::activeWindow(), QString(), folder, DialogFilter(filter));
    const QString file = QFileDialog::getOpenFileName(QApplication::activeWindow(), QString(), folder, DialogFilter(filter));
    return file.isEmpty() ? QStringList() : QStringList{file};
}

QStringList TWidgetFileDialogs::OpenFilesWithFilter(const QString& filter, const QString& folder, bool several,
                                                    int& filterIndex)
{
    QFileDialog dialog(QApplication::activeWindow(), QString(), folder, DialogFilter(filter));
    dialog.setFileMode(several ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    const QStringList filters = dialog.nameFilters();
    // filterIndex counts from 1: 2 selects filters.at(1). A value out of range, such as 0, leaves
    // the dialog's own initial choice.
    if (filterIndex >= 1 && filterIndex <= filters.size())
        dialog.selectNameFilter(filters.at(filterIndex - 1));
    if (dialog.exec() != QDialog::Accepted)
        return {};
    // Reached only after OK, so cancelling leaves the caller's index as it was; a filter not found
    // in the list gives -1 + 1 = 0.
    filterIndex = filters.indexOf(dialog.selectedNameFilter()) + 1;
    return dialog.selectedFiles();
}

QString TWidgetFileDialogs::OpenFileTitled(const QString& title, const QString& filter, const QString& folder)
{
    QFileDialog dialog(QApplication::activeWindow(), title, folder, DialogFilter(filter));
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (ExecDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

QString TWidgetFileDialogs::SaveFile(const QString& proposedName, const QString& filter, const QString& defaultExt,
                                     const QString& folder, int& filterIndex)
{
    QFileDialog dialog(QApplication::activeWindow(), QString(), folder, DialogFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultExt);
    // Only the file name is passed on, since a path in the proposed name would move the dialog
    // away from the given folder.
    if (!proposedName.isEmpty())
        dialog.selectFile(QFileInfo(proposedName).fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    filterIndex = dialog.nameFilters().indexOf(dialog.selectedNameFilter()) + 1;
    return dialog.selectedFiles().first();
}

QString TWidgetFileDialogs::SelectFolder(const QString& caption, const QString& folder)
{
    return QFileDialog::getExistingDirectory(QApplication::activeWindow(), caption, folder);
}

void TDesktopWordProcessor::OpenDocument(const QString& fileName, bool print)
{
    TWinWord word;
    word.OpenDocument(fileName, true);
    if (print) {
        // Background printing goes off first: Word could otherwise return from Print while still
        // spooling, and the close below would come too early.
        word.DisablePrintBackground();
        word.Print();
        word.CloseDocument(false);
    }
}

TMainWindowViewHost::TMainWindowViewHost(QMainWindow& window, std::function<void(int)> fillFields)
    : m_window(window)
    , m_fillFields(std::move(fillFields))
{
}

void TMainWindowViewHost::ShowDocInMainView(int docId, int categoryId)
{
    // With a main window of another class the request is silently ignored.
    if (auto* main = qobject_cast<TfrmMain*>(&m_window))
        main->ShowDocInMainView(docId, categoryId);
}

QObject* TMainWindowViewHost::LentToolBar(const QString& name)
{
    return m_window.findChild<QToolBar*>(name);
}

void TMainWindowViewHost::CloseToolBarForm(const QString& name)
{
    // The search goes through all descendants, so it also finds a bar lent to a separate window
    // that is still a child of the main one.
    QToolBar* bar = m_window.findChild<QToolBar*>(name);
    if (!bar)
        return;
    // The bar is lent to a preview window while it shows a report form.
    QWidget* form = bar->window();
    // When the bar sits at home its window is the main window itself, which must not be closed
    // here.
    if (form && form != &m_window)
        form->close();
}

void TMainWindowViewHost::ShowFilePanel(const QString& fileName, QObject* host)
{
    auto* parent = qobject_cast<QWidget*>(host);
    if (!parent)
        return;
    auto* panel = new QWidget(parent);
    auto* layout = new QHBoxLayout(panel);
    layout->addWidget(new QLabel(QFileInfo(fileName).fileName(), panel));
    auto* open = new QPushButton(QStringLiteral("Открыть"), panel);
    // The name is captured by value because the click comes after this method has returned.
    QObject::connect(open, &QPushButton::clicked, panel, [fileName] { ShellOpenDocument(fileName); });
    layout->addWidget(open);
    layout->addStretch();
    if (parent->layout())
        parent->layout()->addWidget(panel);
    else
        panel->resize(parent->size());
    // A child added to an already visible parent stays hidden until shown.
    panel->show();
}

void TMainWindowViewHost::FillOrderListFields(int docId)
{
    if (m_fillFields)
        m_fillFields(docId);
}

void TMainWindowViewHost::SetWaitCursor(bool on)
{
    // Qt stacks override cursors, so each call with true needs its own call with false.
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}
