/*
 * Answers the questionnaire's questions with one small query each and turns a missing row into a
 * neutral value: an invalid date, 0, an empty string or an empty list. Each function holds its
 * pooled query in a local variable and copies the values out before returning, since the row
 * reference is obtained from that query.
 */
#include "repository/pages/QuestionnaireLookups.h"

#include "core/data/DataSet.h"
#include "core/data/KvbTable.h"
#include "core/data/PooledQuery.h"
#include "repository/pages/QuestionnaireRules.h"

QDate RegistryDate(const QString& number)
{
    if (IsNoReference(number))
        return {};
    TPooledQuery pooled;
    // Should several questionnaires carry the number, the one with the lowest doc_id gives the
    // date.
    TKVBQuery& rows = pooled.Open(QStringLiteral("select a.reg_date from repozit_ankets a join documents d on d.doc_id = "
                                                 "a.doc_id where d.doc_num = :P0 and d.doc_status in ('ONREGRCHN', "
                                                 "'REGISTERED') order by a.doc_id limit 1"),
                                  {number});
    if (rows.IsEmpty())
        return {};
    return rows.FieldByName(QStringLiteral("reg_date")).AsDateTime().date();
}

bool RepozitNumberTaken(const QString& number, int docId)
{
    TPooledQuery pooled;
    // The document's own doc_id is left out, so a document that already holds the number does not
    // collide with itself.
    return !pooled
                .Open(QStringLiteral("select 1 from documents where doc_type = 'REPOZIT' and doc_num = :P0 and "
                                     "doc_id <> :P1"),
                      {number, docId})
                .IsEmpty();
}

int RegisterDocId(int docId)
{
    TPooledQuery pooled;
    TKVBQuery& rows =
        pooled.Open(QStringLiteral("select register_doc_id from repozit_ankets where doc_id = :P0"), {docId});
    return rows.IsEmpty() ? 0 : rows.FieldByName(QStringLiteral("register_doc_id")).AsInteger();
}

QString RepozitMsgAction(int docId)
{
    TPooledQuery pooled;
    TKVBQuery& rows = pooled.Open(QStringLiteral("select msgaction from repozit_docs where doc_id = :P0"), {docId});
    return rows.IsEmpty() ? QString() : rows.FieldByName(QStringLiteral("msgaction")).AsString().trimmed();
}

QList<QPair<QString, QString>> RepozitDictEntries(const QString& dictId)
{
    TPooledQuery pooled;
    TKVBQuery& rows = pooled.Open(QStringLiteral("select code, display_value from v_repozit_dicts where dict_id = :P0 "
                                                 "and code is not null order by code"),
                                  {dictId});
    QList<QPair<QString, QString>> entries;
    for (rows.First(); !rows.Eof(); rows.Next()) {
        // The statement drops NULL codes but not those made of spaces, which are empty only after
        // trimming. A code "A1 " with the display value "Swap" gives the pair "A1" and "A1 -
        // Swap".
        const QString code = rows.FieldByName(QStringLiteral("code")).AsString().trimmed();
        if (code.isEmpty())
            continue;
        entries.append({code, code + QStringLiteral(" - ") + rows.FieldByName(QStringLiteral("display_value")).AsString()});
    }
    return entries;
}
