#pragma once

#include "editing/forms/BaseDialog.h"

class QComboBox;
class QLineEdit;

// "Настройки параметров соединения с криптосервером": the crypto server's
// connection values, INI parameters all; the password is kept scrambled.
class TfrmPropertyCryptoServDialog : public TfrmBaseDialog
{
    Q_OBJECT

public:
    explicit TfrmPropertyCryptoServDialog(QWidget* parent = nullptr);

    // Loads, shows modally and saves on OK; True on OK.
    static bool Execute(QWidget* parent = nullptr);

    QComboBox* cbPKIType = nullptr;
    QLineEdit* edOwnSubject = nullptr;
    QLineEdit* edKVBExtKeyUsage = nullptr;
    QLineEdit* edServerString = nullptr;
    QLineEdit* edLDAPPath = nullptr;
    QLineEdit* edPassword = nullptr;
    QLineEdit* edAlias = nullptr;
    QComboBox* cbSessionIdentType = nullptr;

protected:
    void InitializeForm() override;
    void UpdateEdit() override;
};
