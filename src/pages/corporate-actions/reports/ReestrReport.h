#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class TDbfTable;

// The first of the names that exists in the folder (compared without regard
// to case: the archives are made where names have none), as a path; when none
// exists raises "Файлы не найдены: \r" and the names separated by "\r".
QString FindFirstExistingFile(const QString& folder, const QStringList& names);

// A folder under the parent named as the base name, or the base name
// followed by "-1", "-2" ... when that exists; not created.
QString FreeFolderName(const QString& parent, const QString& baseName);

// Writes "owners1.dbf" into the folder: the fields of the owners table in
// their order, then one quantity field "fld<n>" (F, 20 wide, 4 decimals) per
// accrued security in the order of the codes. An owner's quantities are the
// rows of the quantity table with its owner_id and depo_acc_c, whatever their
// order in either table; of two rows of one owner and security the later
// counts; an owner without rows has empty quantity fields. A quantity of a
// security that is not accrued raises naming it. Answers the written file.
QString BuildOwnersTable(const QString& folder, const QString& ownersFile, const QString& quantityFile,
                         const QStringList& securityCodes);

// The tables of a registrar report unpacked into a folder, opened: the
// accrued issues with their issuer, the owners with a quantity field per
// accrued security, the base issues with theirs, and the crediting order's
// registration. Raises when a table is missing or cannot be read.
class TReestrReport
{
public:
    explicit TReestrReport(QString folder);
    ~TReestrReport();

    void Open();

    TDbfTable& Securities() const { return *m_securities; }
    TDbfTable& Owners() const { return *m_owners; }
    TDbfTable& BaseIssues() const { return *m_baseIssues; }
    // The accrued securities' codes (cod_stock) in the issues' order and the
    // captions of their quantity columns.
    const QStringList& SecurityCodes() const { return m_codes; }
    const QStringList& SecurityCaptions() const { return m_captions; }
    const QString& IssuerLine() const { return m_issuerLine; }
    const QString& BaseIssuerLine() const { return m_baseIssuerLine; }
    const QString& RegNo() const { return m_regNo; }
    const QString& RegDate() const { return m_regDate; }

private:
    QString m_folder;
    std::unique_ptr<TDbfTable> m_securities;
    std::unique_ptr<TDbfTable> m_owners;
    std::unique_ptr<TDbfTable> m_baseIssues;
    QStringList m_codes;
    QStringList m_captions;
    QString m_issuerLine;
    QString m_baseIssuerLine;
    QString m_regNo;
    QString m_regDate;
};

// The text of a "ЦБ списаны" value: "Да" for Y, "Нет" for N, any other as it is.
QString WithdrawnText(const QString& stored);
