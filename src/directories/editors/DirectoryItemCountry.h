#pragma once

#include "editing/forms/DirectoryItemBase.h"

class TkvbDBEdit;

// The editor of one country of the countries' directory: its two-letter code
// (the key), short name, three-letter and digital codes, all codes in capitals.
class TfrmDirectoryItemCountry : public TfrmDirectoryItemBase
{
    Q_OBJECT

public:
    explicit TfrmDirectoryItemCountry(QWidget* parent = nullptr);
    ~TfrmDirectoryItemCountry() override;

    void SetDataSet(TDataSet* DataSet) override;
    // Only the two-letter code is required: an empty one is reported and
    // answers False; nothing else of the editor is checked.
    bool SyntaxCheck() override;

    TkvbDBEdit* edCountryCode = nullptr;
    TkvbDBEdit* edShortName = nullptr;
    TkvbDBEdit* edCountryCodeA3 = nullptr;
    TkvbDBEdit* edCountryCodeNum = nullptr;
};
