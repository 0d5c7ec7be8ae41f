#pragma once

#include "editing/forms/DirectoryItemBase.h"

#include <QSqlDatabase>
#include <QString>

class QLineEdit;
class TCodeEdit;

// Links one of the participant's sections of the KRVH register to a client:
// the user picks the section, OK writes the link at once.
class TfrmDirectoryItemSubSection : public TfrmDirectoryItemBase
{
    Q_OBJECT

public:
    // db: the connection the link is written on (none: the thread's).
    explicit TfrmDirectoryItemSubSection(QWidget* parent = nullptr, QSqlDatabase db = QSqlDatabase());
    ~TfrmDirectoryItemSubSection() override;

    // The person id of the client to link; the directory window sets it.
    QString personId;

    TCodeEdit* CodeEdit1 = nullptr;
    QLineEdit* edAccount = nullptr;

protected:
    // OK with a section of the list links it; any other section is refused
    // with a warning and the dialog stays open.
    bool FormCloseQuery(int& result) override;
    // Writes the link.
    void UpdateEdit() override;

private:
    QSqlDatabase FDb;
};
