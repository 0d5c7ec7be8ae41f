#pragma once

#include "editing/forms/DirectoryItemBase.h"

#include <QString>

class QLabel;
class QLineEdit;
class QListWidget;
class QToolButton;
class TTransformationChoice;

// The dialog "Сохранить, используя преобразование": the user picks one of the
// document type's transformations (or "Без преобразований") and the file to
// write. The file name edit has a button that opens the save dialog offering
// the chosen transformation's extension. OK keeps the dialog open until the
// name is one that may be written (TTransformationChoice.h decides).
class TfrmTransformationDialog : public TfrmDirectoryItemBase
{
    Q_OBJECT

public:
    // The choice (not owned) holds the transformations listed.
    TfrmTransformationDialog(QWidget* parent, const TTransformationChoice& choice);

    // The transform_id of the selected item (0: "Без преобразований").
    int SelectedId() const;
    // The save dialog's filter and default extension for the selected item.
    const QString& SaveFilter() const { return FSaveFilter; }
    const QString& SaveDefaultExt() const { return FSaveDefaultExt; }

    // The file name edit's button: a name with a blank is quoted first, then
    // the save dialog runs; True when the user chose a file (put into FNEdit).
    bool FNEditButtonClick();
    // The list's click: the save dialog follows the item's extension.
    void lbTransformationsClick();
    // The save dialog over the name in FNEdit; True when a file was chosen.
    bool RunSaveDialog();

    QLabel* Label1 = nullptr;
    QListWidget* lbTransformations = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* FNEdit = nullptr;
    QToolButton* FNEditButton = nullptr;

protected:
    bool FormCloseQuery(int& result) override;

private:
    const TTransformationChoice& FChoice;
    QString FSaveFilter;
    QString FSaveDefaultExt;
};

// Asks which transformation to save a document of the type through and the
// file to write: True with the file name and the transform_id (-1 for none)
// when the user chose; False (both unchanged) when cancelled. A type without
// transformations shows only the save dialog.
bool ChooseTransformation(const QString& docTypeCode, QString& fileName, int& transformId);
