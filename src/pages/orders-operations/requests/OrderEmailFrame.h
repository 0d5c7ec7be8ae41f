#pragma once

#include "directories/requisites/CustomList.h"

class TPageRowList;

// The report addresses of a request ("Адреса отправки"), one row of
// order_emails each, edited one at a time in TOrderEmailForm; whether an
// address is required and how long it may be are handed to every editor.
class TOrderEmailFrame : public TfrmCustomList
{
    Q_OBJECT

public:
    explicit TOrderEmailFrame(QWidget* parent = nullptr);
    ~TOrderEmailFrame() override;

    bool EMailIsRequired() const { return FEMailIsRequired; }
    void SetEMailIsRequired(bool required) { FEMailIsRequired = required; }
    int EMailMaxLen() const { return FEMailMaxLen; }
    void SetEMailMaxLen(int length) { FEMailMaxLen = length; }

    // The base binding, then the address editor and the key field.
    void SetDataSet(TDataSet* DataSet) override;
    // The editor about to be shown told the length and whether an address is required.
    void UpdateEditDialog(TfrmDirectoryItemBase*& editor) override;
    void PrepareToSytaxCheck() override;

private:
    bool FEMailIsRequired = false;
    int FEMailMaxLen = 255;
};

// Saves the request's addresses after its body, in the window's one
// transaction; when that fails the rows and the frame's changed mark are put
// back as they were, and the error goes on.
void SaveRequestEmails(TPageRowList& emails, TOrderEmailFrame& frame);
