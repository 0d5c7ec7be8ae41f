#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QSortFilterProxyModel>
#include <QString>

#include <vector>

class TCertificateFilterCollection;
class TLDAPDictionaryCertList;
class TRovuriroCertificate;
class TRovuriroCertificates;
class TVcertWrapper;

// What the certificate windows decide, apart from their widgets.

// The holder's surname and initials from the subject's alternative name
// (empty when the certificate carries none).
QString CertHolderSurname(const TRovuriroCertificate& Cert);

// The indices, in the list's order, of the certificates the certificate list
// shows: only those meant for encipherment when asked, and only those the
// filters accept.
QList<int> ShownCertIndices(TVcertWrapper& Wrapper, const TRovuriroCertificates& Certs, bool OnlyEnciphermentKeys,
                            TCertificateFilterCollection& Filters);

// One subject of an LDAP directory.
struct TLdapCertRow
{
    QString name;        // the subject
    QString surname;     // the holder's surname and initials
    QString not_expired; // "Y" when any certificate of the subject is valid, else "N"
    QString keyid;       // the key id of the first certificate of the subject
};

// The rows of an LDAP directory's certificate list: one per subject, sorted
// on the subject without regard to case. Columns: name, surname, not_expired,
// keyid. "Closed" until filled once.
class TLdapCertRows final : public QAbstractTableModel
{
public:
    enum Column { colName, colSurname, colNotExpired, colKeyId, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    // Reopens the rows empty.
    void Open();
    bool Active() const { return FActive; }
    // Reads the list's certificates (from the directory when forced or never
    // read) and folds them into rows; what was read before a failure stays.
    void Fill(TLDAPDictionaryCertList& List, bool ForceReload);
    // Whether a row has exactly this subject.
    bool IsSubjectListed(const QString& Subject) const { return RowOf(Subject) >= 0; }
    const TLdapCertRow& Row(int index) const { return FRows.at(size_t(index)); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    int RowOf(const QString& Subject) const;

    std::vector<TLdapCertRow> FRows;
    bool FActive = false;
};

// The rows shown: with NotExpired only the subjects with a valid certificate,
// and those whose subject or surname holds the text of the filter line
// (without regard to case). Sorting ignores case.
class TLdapCertFilter final : public QSortFilterProxyModel
{
public:
    explicit TLdapCertFilter(QObject* parent = nullptr);

    bool NotExpired() const { return FNotExpired; }
    void SetNotExpired(bool value);
    const QString& Text() const { return FText; }
    void SetText(const QString& value);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    bool FNotExpired = false;
    QString FText;
};

// The chosen subjects: with multiple selection those of the selected rows in
// the order given, else the focused row's (-1: none); empty while the rows are
// closed or empty.
QString LdapCertKeys(const TLdapCertRows& Rows, const QList<int>& SelectedRows, int FocusedRow, bool MultiSelect);
