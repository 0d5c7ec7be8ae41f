#pragma once

#include <QString>
#include <QStringList>

class QCheckBox;
class QFileDialog;

// The workstation's open-file dialog: a file dialog with, when asked, an
// additional check box under the file list. The dialog is made anew for each
// Execute and run through ExecDialog; what the user chose comes back in
// FileName and AdditionalCheckValue.
class TabOpenDialog
{
public:
    // The filter in the "Caption (*.a)|*.a;*.b|All files (*.*)|*.*" form.
    QString Filter;
    QString InitialDir;
    QString FileName;
    bool FileMustExist = false;
    bool ShowAdditionalCheck = false;
    QString AdditionalCheckCaption;
    bool AdditionalCheckValue = false;

    // Shows the dialog; true when a file was chosen.
    bool Execute();

    // The dialog as Execute shows it, for the caller that runs it itself: the
    // file list on InitialDir, FileName selected, the filter's first entry
    // chosen, the check box made and ticked as asked (null when not shown).
    QFileDialog* CreateDialog(QCheckBox*& additionalCheck) const;

    // The filter's pairs as file-dialog name filters: "Caption (*.a *.b)".
    static QStringList NameFilters(const QString& filter);
};
