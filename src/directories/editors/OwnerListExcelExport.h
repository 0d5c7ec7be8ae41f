#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <functional>
#include <vector>

// The owner list written out to Excel workbooks: every active owner of the
// participant, one row per document and account set, with the main document
// marked. The rules are plain functions over the rows; the export that reads
// the database and fills the template lives beside the pay-order account
// editor.

// The depo account types an account set has a slot for, in slot order (the
// columns K to O).
inline constexpr std::array<const char*, 5> kOwnerAccountTypes{"02", "20", "01", "03", "22"};
// At most this many rows go into one workbook.
inline constexpr int kOwnerListRowsPerFile = 25000;
// The first row of worksheet 1 that the rows fill (rows 1 and 2 are the
// template's headings).
inline constexpr int kOwnerListFirstRow = 3;

// One output row.
struct TOwnerListRowRecord
{
    int owner_list_id = 0;
    QString name;
    QString index_address;
    QString reg_country;
    QString holder_code;
    QString holder_name;
    QString person_type;
    QString state;
    QString doc_num;
    QString doc_type;
    QString main_doc; // "Y" or "N"
    std::array<QString, 5> accounts; // by slot of kOwnerAccountTypes
};
using TOwnersArray = std::vector<TOwnerListRowRecord>;

struct TDocRecord
{
    QString doc_type;
    QString doc_num;
};
using TDocsArray = std::vector<TDocRecord>;

// One account set: an account code per slot of kOwnerAccountTypes.
struct TAccountRecord
{
    std::array<QString, 5> accounts;
};
using TAccountsArray = std::vector<TAccountRecord>;

// One row of the owners' query: the owner's fields (in the row's record), its
// INN and OGRN, and one of its accounts (both empty without one).
struct TOwnerListQueryRow
{
    TOwnerListRowRecord owner;
    QString inn;
    QString ogrn;
    QString account_type;
    QString account_code;
};

// The slot of the depo account type, -1 for any other type.
int OwnerAccountSlot(const QString& accountType);
// One account of the owner into its sets: a code already held in any slot is
// skipped; else it goes into the slot of its type in the first set where that
// slot is empty, a new set appended when none is. A type outside the five (a
// row without account) appends an empty set. A known type without a code
// brings nothing; an owner whose rows brought no set at all still gets one
// empty set, so that its documents are written.
void AddOwnerAccount(TAccountsArray& sets, const QString& accountType, const QString& accountCode);
// A document into the owner's list; a further "OGRN" once the list has one is
// skipped.
void AddOwnerDocument(TDocsArray& docs, const TDocRecord& doc);
// The owner's documents: "TXID" with the INN and "OGRN" with the OGRN when
// they are given, then its registered documents.
TDocsArray OwnerDocuments(const QString& inn, const QString& ogrn, const TDocsArray& registered);
// The main document type of an owner with these documents: for "LEGL" OGRN
// when there is one, else the first type alphabetically; for "INDV" CCPT,
// else TXID, else the first type alphabetically. Empty without documents.
// Raises Exception "Найден новый тип лица: \"<type>\"" for any other person
// type of an owner with documents.
QString MainDocumentType(const QString& personType, const TDocsArray& docs);
// The rows of one owner: one per document and account set (documents outer,
// sets inner), none without documents; the first row of the main document
// type marked "Y", the others "N".
TOwnersArray OwnerRows(const TOwnerListRowRecord& owner, const TDocsArray& docs, const TAccountsArray& sets);
// The rows of all owners from the owners' query rows (grouped by
// owner_list_id as they come); registeredDocs answers an owner's registered
// documents by its id.
TOwnersArray BuildOwnerListRows(const std::vector<TOwnerListQueryRow>& queryRows,
                                const std::function<TDocsArray(int ownerListId)>& registeredDocs);

// The 15 cells of a row, columns A to O: the id as a number, the rest as text.
QVariantList OwnerListRowCells(const TOwnerListRowRecord& row);
// The number of workbooks the rows need (one at least: an empty list still
// gives the template).
int OwnerListFileCount(qsizetype rowCount);
// The name of workbook j: the chosen name for 0, else the name without its
// extension, "_", j and the extension.
QString OwnerListFileName(const QString& fileName, int j);
// The name of the template's copy for workbook j in the temporary folder.
QString OwnerListTemplateName(int j);

// Writes the rows into workbooks made from the template, at most
// kOwnerListRowsPerFile rows each, from row kOwnerListFirstRow of worksheet 1:
// for workbook j the template is written by writeTemplate into the folder
// under OwnerListTemplateName(j), filled there and copied to
// OwnerListFileName(fileName, j). Answers the workbooks written. A failure of
// writeTemplate reaches the caller before that workbook is written.
QStringList WriteOwnerListWorkbooks(const TOwnersArray& rows, const QString& fileName, const QString& folder,
                                    const std::function<void(const QString& templateFile)>& writeTemplate);
