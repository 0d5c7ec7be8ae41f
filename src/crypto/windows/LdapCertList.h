#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;
class QTableView;
class TLDAPDictionaryCertList;
class TLdapCertFilter;
class TLdapCertRows;

// The certificates of one LDAP directory to choose from: its address, the
// grid of subjects with their holders (one row per subject, its validity in
// a hidden column), the grid's filter line and "Обновить" (also F5 in the
// grid), which reads the directory again. The grid stays disabled until it
// is filled.
class TLdapCertList final : public QWidget
{
public:
    explicit TLdapCertList(QWidget* parent = nullptr);
    ~TLdapCertList() override;

    // The directory's list shown; the owner keeps it.
    TLDAPDictionaryCertList* Dictionary() const { return FDictionary; }
    void SetDictionary(TLDAPDictionaryCertList* value) { FDictionary = value; }
    // Only the subjects with a valid certificate.
    bool NotExpired() const;
    void SetNotExpired(bool value);
    bool AllowMultiSelect() const;
    void SetAllowMultiSelect(bool value);
    // The subjects chosen: the selected rows' joined by CR LF with multiple
    // selection, else the focused row's; empty before filling or with no rows.
    QString Keys() const;

    // Fills the grid from the directory's list, read from the directory when
    // forced or never read; the wait cursor is shown meanwhile.
    void GetCertList(bool ForceReload);
    // Both visible columns get half the grid's width (once the grid has its
    // size, when it is not laid out yet).
    void SetDefaultColumnWidths();

    QLineEdit* mmAddress;
    QLineEdit* edFilter;
    QTableView* grdCertList;
    QPushButton* btnRefresh;
    // The hidden filter on not_expired: "Y" or empty.
    QLineEdit* edNotExpired;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Refresh();
    void ApplyDefaultColumnWidths();

    TLDAPDictionaryCertList* FDictionary = nullptr;
    TLdapCertRows* mdCertList;
    TLdapCertFilter* FFilter;
    bool FDefaultWidthsPending = false;
};
