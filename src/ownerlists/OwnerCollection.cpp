/*
 * Looks in the stored directory for other owners who share the edited owner's requisites, and adds
 * one warning for each owner a query returns. Numbers are compared column by column, while
 * identity documents are compared as a whole of type, series and number. The owner's own id is
 * excluded from every search, so stored data of the same owner raises no warning.
 */
#include "ownerlists/OwnerCollection.h"

#include "core/data/DBLib.h"
#include "core/data/DataSet.h"
#include "core/data/KvbTable.h"
#include "editing/checks/ControlText.h"
#include "editing/checks/SyntaxChecker.h"

#include <memory>

QString TOwnerCollection::GetHolderCodeSQL()
{
    return QStringLiteral("select person_code as holder_code, short_name as holder_name from rd_owner_list "
                          "where person_type = 'LEGL' order by person_code");
}

// A blank value is never searched for, so owners without the number do not clash with each other.
// The column name is inserted into the statement as text, because an identifier cannot be bound;
// it must come from a literal in the code, as it does in RequisitesAreUnique.
bool TOwnerCollectionValidator::ColumnIsUnique(const QString& column, const QString& caption, QWidget* edit)
{
    const QString value = CheckedControlText(edit).trimmed();
    if (!edit || value.isEmpty())
        return true;
    // The value is the user's: it is bound, never written into the statement.
    const std::unique_ptr<TKVBQuery> others = OpenParamQuery(
        QStringLiteral("select person_code from rd_owner_list where owner_list_id <> :P0 and trim(%1) = :P1 "
                       "order by person_code")
            .arg(column),
        {m_ownerListId, value}, {ftInteger, ftString});
    bool unique = true;
    for (; !others->Eof(); others->Next()) {
        // This form of arg replaces all the markers in one pass, so a "%1" typed by the user is
        // not itself replaced.
        OrderSyntaxChecker().AddErrorInList(
            etWarning,
            QStringLiteral("%1 \"%2\" указан также у владельца \"%3\"")
                .arg(caption, value, others->FBNS(QStringLiteral("person_code"))),
            -1, edit);
        unique = false;
    }
    return unique;
}

bool TOwnerCollectionValidator::RequisitesAreUnique(const QString& kind, QWidget* innEdit, TDataSet* personRegDocs,
                                                    QWidget* regDocsGrid, QWidget* ogrnEdit, QWidget* iinEdit)
{
    // In this and the next two checks the call stands to the left of &&. The other way round, a
    // duplicate INN would short-circuit the later checks and their warnings would be missing.
    bool unique = ColumnIsUnique(QStringLiteral("inn"), QStringLiteral("ИНН"), innEdit);
    unique = ColumnIsUnique(QStringLiteral("iin"), QStringLiteral("ИИН"), iinEdit) && unique;
    if (ogrnEdit)
        unique = ColumnIsUnique(QStringLiteral("ogrn"), QStringLiteral("ОГРН"), ogrnEdit) && unique;
    // Documents are compared for natural persons only; for other kinds, or with a closed dataset,
    // the result of the number checks stands.
    if (kind != QLatin1String("INDV") || !personRegDocs || !personRegDocs->Active())
        return unique;
    const TField* type = personRegDocs->FindField(QStringLiteral("doc_type"));
    const TField* series = personRegDocs->FindField(QStringLiteral("doc_ser"));
    const TField* number = personRegDocs->FindField(QStringLiteral("doc_num"));
    if (!type || !series || !number)
        return unique;
    // Rows are read by index, with no call here that moves the dataset's current row.
    for (int row = 0; row < personRegDocs->RecordCount(); ++row) {
        const QString docType = personRegDocs->ValueAt(row, type->Index()).toString().trimmed();
        const QString docSer = personRegDocs->ValueAt(row, series->Index()).toString().trimmed();
        const QString docNum = personRegDocs->ValueAt(row, number->Index()).toString().trimmed();
        // A row is skipped only when both type and number are blank; a series alone does not make
        // it a document.
        if (docType.isEmpty() && docNum.isEmpty())
            continue;
        // The coalesce makes a stored null series compare as an empty one. Distinct names an owner
        // once per questionnaire row, even if he holds the same document twice.
        const std::unique_ptr<TKVBQuery> others = OpenParamQuery(
            QStringLiteral("select distinct o.person_code from rd_owner_list o join person_reg_docs d "
                           "on d.person_id = o.owner_list_id and d.person_type = 'DO' "
                           "where o.owner_list_id <> :P0 and o.person_type = 'INDV' and trim(d.doc_type) = :P1 "
                           "and coalesce(trim(d.doc_ser), '') = :P2 and trim(d.doc_num) = :P3 order by o.person_code"),
            {m_ownerListId, docType, docSer, docNum}, {ftInteger, ftString, ftString, ftString});
        for (; !others->Eof(); others->Next()) {
            OrderSyntaxChecker().AddErrorInList(
                etWarning,
                QStringLiteral("Документ \"%1 %2 %3\" указан также у владельца \"%4\"")
                    .arg(docType, docSer, docNum, others->FBNS(QStringLiteral("person_code"))),
                -1, regDocsGrid);
            unique = false;
        }
    }
    return unique;
}
