/*
 * Takes the code out of an information letter's HTML and keeps it in docs_info, where last_info
 * 'Y' marks the current row. ReadLetterDocCode exports the file, replaces the code and, for two of
 * the codes, lets UpdateCrediFormStatus read the same temporary file and record the state of a
 * credit form. HasRepoLetter looks at the recorded codes and not at the files, so it sees a
 * letter's code only once that is stored.
 */
#include "transit/creditdeals/CrediDealLetters.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/data/DataSet.h"
#include "core/data/KvbTable.h"
#include "documents/codes/ZeltUtils.h"
#include "documents/files/FileRelations.h"
#include "documents/files/StoredFiles.h"
#include "documents/links/DocLinks.h"
#include "transit/creditdeals/CrediDealCodes.h"
#include "xml/GarbageFileList.h"
#include "xml/HtmlMeta.h"

#include <QDate>
#include <QDateTime>

#include <memory>

namespace {

const QString kCurrentMark = QStringLiteral("(действующая)");

// The one current credit form of the number and day; -1 when there is none or more than one.
int CrediFormOf(const QString& number, const QDate& day)
{
    const std::unique_ptr<TKVBQuery> rows = OpenParamQuery(
        QStringLiteral("select d.doc_id from documents d "
                       "join tranzit_docs td on td.is_current = 'Y' and td.doc_id = d.doc_id "
                       "join rc_credi_form cf on cf.tranzit_doc_id = td.tranzit_doc_id "
                       "where d.doc_num = :P0 and d.doc_date = :P1"),
        {number, QDateTime(day, QTime(0, 0))}, {ftString, ftDateTime});
    // Two matches are treated like none, because the state could not be given to one of them with
    // certainty.
    return rows->RecordCount() == 1 ? rows->FieldByName(QStringLiteral("doc_id")).AsInteger() : -1;
}

} // namespace

QString ReadLetterDocCode(int docId)
{
    const QVariant fileId =
        GetParamValue(QStringLiteral("select file_id from doc_file where doc_id = :P0 and relation_type = :P1 "
                                     "order by file_id limit 1"),
                      {docId, FileRelationTypeToCode(frtDocBinary)}, {ftInteger, ftString});
    if (fileId.isNull())
        return QString();
    const QString html = GetStoredFileTempName(fileId.toInt());
    // Removes the exported file on every way out, the early return and exceptions included. It is
    // declared before the file is saved, and it lives until UpdateCrediFormStatus has read the
    // file.
    struct TRemoved
    {
        QString file;
        ~TRemoved() { DeleteFileSafe(file); }
    } removed{html};
    SaveStoredFile(fileId.toInt(), html, true, false);
    const QString code = ReadHtmlMetaValue(html, QStringLiteral("DOC_CODE")).trimmed();
    if (code.isEmpty())
        return code;
    // The former code stays as history with 'N'. This must come before the insert, or the new row
    // would lose its mark too. A letter without a code has already returned, so its earlier code
    // remains current.
    ExecParamSQL(QStringLiteral("update docs_info set last_info = 'N' "
                                "where doc_id = :P0 and last_info = 'Y' and info_type = 'DOC_CODE'"),
                 {docId}, {ftInteger});
    ExecParamSQL(QStringLiteral("insert into docs_info (doc_id, info_type, info_date, info_text, last_info) "
                                "values (:P0, 'DOC_CODE', now(), :P1, 'Y')"),
                 {docId, code}, {ftInteger, ftString});
    if (code.compare(QLatin1String("RK2"), Qt::CaseInsensitive) == 0
        || code.compare(QLatin1String("RK3"), Qt::CaseInsensitive) == 0)
        UpdateCrediFormStatus(html, code);
    return code;
}

void UpdateCrediFormStatus(const QString& htmlFile, const QString& code)
{
    const QString number = ReadHtmlMetaValue(htmlFile, QStringLiteral("CREDIFORM_NUM")).trimmed();
    const QString dateText = ReadHtmlMetaValue(htmlFile, QStringLiteral("CREDIFORM_DATE")).trimmed();
    if (number.isEmpty() || dateText.isEmpty())
        return;
    QString status = ReadHtmlMetaValue(htmlFile, QStringLiteral("CREDIFORM_STATUS")).trimmed();
    const QDate day = QDate::fromString(dateText, QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid())
        throw Exception(QStringLiteral("'%1' is not a valid date").arg(dateText));
    const int form = CrediFormOf(number, day);
    if (form > 0 && code.compare(QLatin1String("RK2"), Qt::CaseInsensitive) == 0) {
        // The blank matters to the update below: after a six-letter state the mark starts at
        // position 8, and 8 - 2 = 6 characters keep the state alone. The floor of 0 covers a text
        // that begins with the mark.
        status += QLatin1Char(' ') + kCurrentMark;
        // Only one credit form is ever the current one: the mark, with the
        // blank before it, comes off every other.
        ExecParamSQL(QStringLiteral("update docs_info di "
                                    "set info_text = substring(di.info_text, 1, greatest(strpos(di.info_text, :P0) - 2, 0)) "
                                    "from tranzit_docs td "
                                    "join rc_credi_form cf on cf.tranzit_doc_id = td.tranzit_doc_id "
                                    "where td.is_current = 'Y' and td.doc_id = di.doc_id "
                                    "and di.info_type = 'INTR_STATUS' and di.last_info = 'Y' "
                                    "and strpos(di.info_text, :P1) > 0"),
                     {kCurrentMark, kCurrentMark}, {ftString, ftString});
    }
    // Comes after the marks are cleared: that update touches this form as well and would cut the
    // new mark off again.
    AddDocsInfoProc(form, QStringLiteral("INTR_STATUS"), status, 1);
}

bool HasRepoLetter(int dealDocId, const QString& code)
{
    return HasLinkedDocWithCode(dealDocId, dtInfoLetterRepo, code);
}
