#pragma once

#include <QDialog>

#include <memory>

class QCheckBox;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class TCertificateFilterCollection;
class TLdapCertList;
class TRovuriroCertificates;
class TVcertWrapper;

// The certificate list window ("Справочники открытых ключей"): the
// certificates the crypto library knows, narrowed by the switchable filters,
// and on a further page those of the configured LDAP directory. Opened only
// through the selection operations below; the chosen certificates come back
// as their subjects.
class TfrmRovuriroCertList final : public QDialog
{
public:
    explicit TfrmRovuriroCertList(QWidget* parent = nullptr);
    ~TfrmRovuriroCertList() override;

    // The facade's wrapper, set before showing; not owned.
    void SetVCertWrapper(TVcertWrapper* value) { FVCertWrapper = value; }
    void SetOnlyEnciphermentKeys(bool value) { FOnlyEnciphermentKeys = value; }
    bool ShowLdapKeys() const { return FShowLdapKeys; }
    // Removes the LDAP pages; with Value adds the configured directory's page
    // when the directory answers, else warns why there is none.
    void SetShowLdapKeys(bool Value);
    // What showing the window does: the check boxes from the settings, then
    // the list read anew.
    void FormShow();
    // Lists the certificates (obtained anew from the wrapper with Reload)
    // that the filters let through.
    void FillCertList(bool Reload);
    // Sets NotExpired of every LDAP page's frame.
    void SetLdapNotExpired(bool Value);
    // The LDAP page's frame shown now, or null.
    TLdapCertList* ActiveLdapFrame() const;
    // The subjects of the selected rows, in the order they were selected.
    QStringList SelectedSubjects() const;
    // The focused row's subject (empty without one).
    QString FocusedSubject() const;

    QTabWidget* pcVerbaKeys;
    QTreeWidget* tlCertList;
    QCheckBox* cbxShowOnlyValidCerts;
    QCheckBox* cbxShowOnlyTheseCerts;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    QPushButton* btnClose;

private:
    void ShowOnlyValidCertsClick(bool checked);
    void ShowOnlyTheseCertsClick(bool checked);
    void UpdateOkButton();
    TCertificateFilterCollection& Filters();

    TVcertWrapper* FVCertWrapper = nullptr;
    std::unique_ptr<TRovuriroCertificates> FCerts;
    bool FOnlyEnciphermentKeys = false;
    bool FShowLdapKeys = false;
    std::unique_ptr<TCertificateFilterCollection> FCertificateFilterCollection;
    int FLdapFrames = 0;
};

// The recipients of an encryption: several of the certificates meant for
// encipherment. True with their subjects in Keys (joined by CR LF).
bool SelectRecipientCerts(TVcertWrapper& Wrapper, QString& Keys);
// The depository's keys: several certificates, no LDAP page.
bool SelectKVBCerts(TVcertWrapper& Wrapper, QString& Keys);
// Certificates under the caption: several or one, with or without the LDAP
// page. False when not confirmed, or with single choice and no focused row.
bool SelectCerts(TVcertWrapper& Wrapper, const QString& Caption, QString& Keys, bool AllowMultiSelect,
                 bool UseLdapDicts);
// The certificate directory of the crypto menu: the certificates the crypto
// library knows, to look through; only "Закрыть" ends it.
void ShowCertificateDirectory(TVcertWrapper& Wrapper);
