#pragma once

#include "editing/forms/DirectoryItemBase.h"
#include "editing/frames/FfmListBase.h"

class TkvbDBEdit;

// The editor of one e-mail address of the registrar a free-format message describes.
class TFreeFormatMessageRegistrarEmailForm : public TfrmDirectoryItemBase
{
    Q_OBJECT

public:
    explicit TFreeFormatMessageRegistrarEmailForm(QWidget* parent = nullptr);
    ~TFreeFormatMessageRegistrarEmailForm() override;

    TkvbDBEdit* EmailEdit = nullptr;

    // The address is required.
    void SetChecks(TDataSet* DataSet) override;
};

// The registrar's e-mail addresses (pg_ffm_email).
class TFrameFreeFormatMessageRegistrarEmailList : public TFreeFormatMessageList
{
    Q_OBJECT

public:
    explicit TFrameFreeFormatMessageRegistrarEmailList(QWidget* parent = nullptr);
    ~TFrameFreeFormatMessageRegistrarEmailList() override;

    // The registrar's person type, as the page keeps it.
    QString RegistrarType;
};
