/*
 * Prepares the data the certificate windows show and turns the user's choice back into text.
 * Certificates from an LDAP list are folded into one row per subject, and a proxy model narrows
 * those rows by validity and by the typed text. Changes to the rows are wrapped in a model reset,
 * so attached views reread them as a whole. Row numbers given to LdapCertKeys belong to the
 * unfiltered rows, so a caller holding proxy indexes must map them first.
 */
#include "crypto/windows/CertListModels.h"

#include "core/text/CodePages.h"
#include "crypto/LDAPDictionaryCertLists.h"
#include "crypto/RovuriroCertificate.h"
#include "crypto/VcertWrapper.h"
#include "crypto/windows/CertificateFilters.h"

#include <algorithm>

// The surname is stored as ANSI bytes and converted here. A missing alternative name and a missing
// surname both give an empty string.
QString CertHolderSurname(const TRovuriroCertificate& Cert)
{
    const TAltNameLegacy* names = Cert.SubjectAltName();
    return names != nullptr && names->surname != nullptr ? AnsiToUnicode(QByteArray(names->surname)) : QString();
}

// The key usage is tested first, so a certificate refused there never reaches the filters, nor the
// log line their Accept writes.
QList<int> ShownCertIndices(TVcertWrapper& Wrapper, const TRovuriroCertificates& Certs, bool OnlyEnciphermentKeys,
                            TCertificateFilterCollection& Filters)
{
    QList<int> shown;
    for (int i = 0; i < Certs.Count(); ++i) {
        const TRovuriroCertificate* cert = Certs.CertAt(i);
        if (OnlyEnciphermentKeys && !Wrapper.IntendedForEncipherment(cert))
            continue;
        if (!Filters.Accept(cert))
            continue;
        shown << i;
    }
    return shown;
}

// Active with no rows is a valid state: LdapCertKeys answers it with an empty string.
void TLdapCertRows::Open()
{
    beginResetModel();
    FRows.clear();
    FActive = true;
    endResetModel();
}

// Existing rows aren't cleared, so new certificates merge into them and a "Y" already there is
// never lowered to "N". Call Open first for a fresh list.
void TLdapCertRows::Fill(TLDAPDictionaryCertList& List, bool ForceReload)
{
    beginResetModel();
    // The rows are sorted whatever interrupts the filling.
    struct Sort {
        TLdapCertRows& rows;
        ~Sort()
        {
            // Runs on normal exit and when an exception leaves Fill, so the reset begun above is
            // always ended. Sorting comes before endResetModel because views reread the rows at
            // that point. Subjects differing only in case, such as "CN=A" and "cn=a", are separate
            // rows and keep their relative order.
            std::stable_sort(rows.FRows.begin(), rows.FRows.end(), [](const TLdapCertRow& a, const TLdapCertRow& b) {
                return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
            });
            rows.endResetModel();
        }
    } sort{*this};
    FActive = true;
    List.ReadCertList(ForceReload);
    TVcertWrapper* wrapper = List.VcertWrapper();
    for (int i = 0; i < List.CertCount(); ++i) {
        const TRovuriroCertificate* cert = List.GetCertificate(i);
        const bool valid = wrapper->CertAndPrivateKeyNotExpired(cert);
        const QString subject = cert->Subject();
        // Later certificates of a listed subject can only raise its validity. For one subject with
        // an expired certificate followed by a valid one, the result is a single row with "Y", but
        // with the surname and key id of the expired one.
        const int listed = RowOf(subject);
        if (listed >= 0) {
            // A subject counts as valid when any of its certificates is.
            if (valid)
                FRows[size_t(listed)].not_expired = QStringLiteral("Y");
            continue;
        }
        FRows.push_back(TLdapCertRow{subject, CertHolderSurname(*cert), valid ? QStringLiteral("Y") : QStringLiteral("N"),
                                     cert->KeyId()});
    }
}

// Compares with case and scans linearly, because the rows are unsorted while Fill is adding to
// them.
int TLdapCertRows::RowOf(const QString& Subject) const
{
    for (size_t i = 0; i < FRows.size(); ++i)
        if (FRows[i].name == Subject)
            return int(i);
    return -1;
}

// The table is flat, so a valid parent, meaning a cell, has no children.
int TLdapCertRows::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(FRows.size()); }

int TLdapCertRows::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant TLdapCertRows::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(FRows.size()))
        return {};
    const TLdapCertRow& row = FRows[size_t(index.row())];
    // This must precede the role test below, which would turn the check state role away.
    if (index.column() == colNotExpired && role == Qt::CheckStateRole)
        return row.not_expired == QLatin1String("Y") ? Qt::Checked : Qt::Unchecked;
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (index.column()) {
    case colName:
        return row.name;
    case colSurname:
        return row.surname;
    case colNotExpired:
        return row.not_expired;
    case colKeyId:
        return row.keyid;
    default:
        return {};
    }
}

QVariant TLdapCertRows::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case colName:
        return QStringLiteral("Идентификатор владельца");
    case colSurname:
        return QStringLiteral("Фамилия И.О.");
    case colNotExpired:
        return QStringLiteral("not_expired");
    case colKeyId:
        return QStringLiteral("keyid");
    default:
        return {};
    }
}

TLdapCertFilter::TLdapCertFilter(QObject* parent) : QSortFilterProxyModel(parent)
{
    setSortCaseSensitivity(Qt::CaseInsensitive);
}

void TLdapCertFilter::SetNotExpired(bool value)
{
    // An unchanged value returns early, which saves testing the rows again.
    if (FNotExpired == value)
        return;
    FNotExpired = value;
    invalidateFilter();
}

void TLdapCertFilter::SetText(const QString& value)
{
    if (FText == value)
        return;
    FText = value;
    invalidateFilter();
}

bool TLdapCertFilter::filterAcceptsRow(int sourceRow, const QModelIndex&) const
{
    // The cast is unchecked: the source model must be a TLdapCertRows. An empty filter text
    // accepts any row that passes the validity test; the text "cn=a" finds "CN=Alpha".
    const auto* rows = static_cast<const TLdapCertRows*>(sourceModel());
    const TLdapCertRow& row = rows->Row(sourceRow);
    if (FNotExpired && row.not_expired != QLatin1String("Y"))
        return false;
    return FText.isEmpty() || row.name.contains(FText, Qt::CaseInsensitive) ||
           row.surname.contains(FText, Qt::CaseInsensitive);
}

// Selected rows 2 and 0 give the subject of row 2, a line break, then that of row 0. With multiple
// selection the focused row is ignored, even when nothing is selected. A row number out of range
// throws, because Row uses a checked access.
QString LdapCertKeys(const TLdapCertRows& Rows, const QList<int>& SelectedRows, int FocusedRow, bool MultiSelect)
{
    if (!Rows.Active() || Rows.rowCount() == 0)
        return QString();
    QStringList subjects;
    if (MultiSelect) {
        for (int row : SelectedRows)
            subjects << Rows.Row(row).name;
    } else if (FocusedRow >= 0) {
        subjects << Rows.Row(FocusedRow).name;
    }
    return subjects.join(QStringLiteral("\r\n"));
}
