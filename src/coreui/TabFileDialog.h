#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QFileDialog;

// The Cyrillic code pages a file may be written in: DOS (cp866) and Windows (cp1251).
enum TCodePage { cpDOS, cpWindows };

// What the workstation's open and save dialogs share: the file dialog with,
// when asked, a panel under the file list holding the "Кодовая страница:"
// choice and one check box whose caption the caller gives. Without either
// extra the dialog is the plain file dialog. The dialog is made anew for each
// Execute and run through ExecDialog; what the user chose comes back in the
// fields: FileName when a file was chosen, the extras as the user left them.
class TabFileDialog
{
public:
    virtual ~TabFileDialog();

    // The filter in the "Caption (*.a)|*.a;*.b|All files (*.*)|*.*" form.
    QString Filter;
    QString InitialDir;
    QString FileName;
    TCodePage CodePage = cpDOS;
    bool ShowCodePage = false;
    bool ShowAdditionalCheck = false;
    QString AdditionalCheckCaption;
    bool AdditionalCheckValue = false;

    // Shows the dialog; true when a file was chosen.
    virtual bool Execute();

    // The dialog as Execute shows it: the file list on InitialDir (or the
    // folder of an absolute FileName), FileName selected, the filter's first
    // entry chosen, and the panel "aPanel" of the extras when one is shown.
    std::unique_ptr<QFileDialog> CreateDialog() const;

    // The filter's pairs as file-dialog name filters: "Caption (*.a *.b)".
    static QStringList NameFilters(const QString& filter);

protected:
    TabFileDialog() = default;

    // Open or save, and which files may be chosen.
    virtual void SetUpMode(QFileDialog& dialog) const = 0;
    // Runs the made dialog; ExecDialog here.
    virtual int Run(QFileDialog& dialog);
};
