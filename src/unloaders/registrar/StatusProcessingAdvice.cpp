/*
 * Writes, reads and copies the advice that reports the processing status of an earlier document.
 * The status and the additional information are columns of one row in pg_status_processing_advice,
 * and the reasons are rows of pg_spa_reason, both tied to the document by tranzit_doc_id. The link
 * to the document answered is written into the header and read back by LoadBody. The first class
 * does all the work, and the later versions replace nothing but the version text.
 */
#include "unloaders/registrar/StatusProcessingAdvice.h"

#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/data/RecordUtils.h"
#include "core/locks/CounterList.h"
#include "core/text/MiscUtil.h"
#include "unloaders/XMLNodeFieldUpdater.h"
#include "xml/XMLDocHelper.h"
#include "xml/XmlNames.h"

#include <QDateTime>

#include <memory>

namespace {

const QString BodyTable_StatusProcessingAdvice = QStringLiteral("pg_status_processing_advice");
const QString ReasonTable = QStringLiteral("pg_spa_reason");
// The name serves twice: it is the key column of pg_spa_reason and the counter that LoadBody takes
// new ids from.
const QString ReasonId = QStringLiteral("spa_reason_id");

// The column's text; empty when the row has no such column or no row is there.
QString Col_StatusProcessingAdvice(const TDataSet& row, const QString& name)
{
    const TField* field = row.FindField(name);
    return field ? field->AsString() : QString();
}

// The element with the column's text, only for a text that is not empty.
void AppendSet(TXMLDocHelper& doc, xmlNodePtr parent, const QString& name, const TDataSet& row)
{
    // Element and column share one name, so this helper fits just those fields that are called the
    // same in the XML and in the table.
    const QString text = Col_StatusProcessingAdvice(row, name);
    if (!text.isEmpty())
        doc.AppendChild(parent, name, text);
}

} // namespace

TREESTR10vFRD_07_01Unloder::TREESTR10vFRD_07_01Unloder(const TUnloaderRegistration& registration)
    : TCustomReestrDocUnloader(registration)
{
    FDocType = QStringLiteral("STATUS_PROCESSING_ADVICE");
    FOrderDescIds = {411};
    FTableName = BodyTable_StatusProcessingAdvice;
    FVersionInRootAttr = false;
    FVersion = QStringLiteral("FRD_07_01");
}

void TREESTR10vFRD_07_01Unloder::SaveHeaderExtra(xmlNodePtr header)
{
    const xmlNodePtr link = FXMLDoc->AppendChild(header, QStringLiteral("link"));
    // LoadBody passes the same four names in the same order to LoadDocLink; a change in one call
    // has to be made in the other.
    SaveDocLinkFields(link, QStringLiteral("out_doc_num"), QStringLiteral("in_doc_num"), QStringLiteral("out_doc_date"),
                      QStringLiteral("in_reg_date"));
}

void TREESTR10vFRD_07_01Unloder::SaveBody()
{
    TCustomReestrDocUnloader::SaveBody();
    const TDataSet& body = *FBodyQuery;
    const xmlNodePtr root = FXMLDoc->Root();
    const xmlNodePtr status = FXMLDoc->AppendChild(root, QStringLiteral("status"));
    AppendSet(*FXMLDoc, status, QStringLiteral("status_code"), body);
    AppendSet(*FXMLDoc, status, QStringLiteral("xtnded_status_code"), body);
    const TField* when = body.FindField(QStringLiteral("status_datetime"));
    // The date and time are converted to ISO form, so AppendSet, which writes the column's text as
    // it is, cannot be used. A null value leaves the element out, while the status element itself
    // is written even when it stays empty.
    if (when && !when->IsNull())
        FXMLDoc->AppendChild(status, QStringLiteral("status_datetime"), DateTimeToIsoXml(when->AsDateTime()));
    // The reasons are appended to the root between the status and add_info, so this order of calls
    // sets the order of the elements.
    SaveReasons(root);
    AppendSet(*FXMLDoc, root, QStringLiteral("add_info"), body);
}

void TREESTR10vFRD_07_01Unloder::SaveReasons(xmlNodePtr parent)
{
    // Sorting by the codes makes the order in the file independent of the order in which the
    // reasons were stored. A document read and written again may therefore list them differently.
    const std::unique_ptr<TKVBQuery> reasons =
        OpenParamQuery(QStringLiteral("select * from pg_spa_reason where tranzit_doc_id = :P0 "
                                      "order by reason_code, xtnded_reason_code"),
                       {FTranzitDocId});
    // Each row gives one reason element, even if both of its codes are empty; without rows no
    // element is written.
    for (reasons->First(); !reasons->Eof(); reasons->Next()) {
        const xmlNodePtr reason = FXMLDoc->AppendChild(parent, QStringLiteral("reason"));
        AppendSet(*FXMLDoc, reason, QStringLiteral("reason_code"), *reasons);
        AppendSet(*FXMLDoc, reason, QStringLiteral("xtnded_reason_code"), *reasons);
    }
}

void TREESTR10vFRD_07_01Unloder::LoadBody()
{
    TCustomReestrDocUnloader::LoadBody();
    const xmlNodePtr root = FXMLDoc->Root();
    const xmlNodePtr status = FXMLDoc->NodeByNameDepth(root, QStringLiteral("status"), 1);
    const xmlNodePtr link = FXMLDoc->NodeByNameDepth(root, QStringLiteral("header/link"), 1);
    LoadDocLink(link, QStringLiteral("out_doc_num"), QStringLiteral("in_doc_num"), QStringLiteral("out_doc_date"),
                QStringLiteral("in_reg_date"), 254, 254);
    // a null parent would mean the whole document: without a status nothing of it is read
    if (status) {
        LoadStrField(status, QStringLiteral("status_code"), QStringLiteral("status_code"), 12);
        LoadStrField(status, QStringLiteral("xtnded_status_code"), QStringLiteral("xtnded_status_code"), 254);
        StoreNodeDateTimeToField(*FXMLDoc, status, QStringLiteral("status_datetime"), FWhere,
                                 QStringLiteral("status_datetime"), FTableName);
    }
    LoadStrField(root, QStringLiteral("add_info"), QStringLiteral("add_info"), 254);

    const QString reasonName = QStringLiteral("reason");
    // Direct children of the root are walked, so reasons need not stand next to each other.
    for (xmlNodePtr reason = FirstChildElement(root); reason; reason = NextElement(reason)) {
        if (NodeName(reason) != reasonName)
            continue;
        const int id = GetCounterList()->GetNextID(ReasonId);
        // The row is inserted with its keys first, because the two codes are then stored through a
        // where clause on the new id.
        ExecParamSQL(QStringLiteral("insert into pg_spa_reason (spa_reason_id, tranzit_doc_id) values (:P0, :P1)"),
                     {id, FTranzitDocId});
        const QString where = QStringLiteral("where spa_reason_id = %1").arg(id);
        LoadStrField(reason, QStringLiteral("reason_code"), QStringLiteral("reason_code"), 254, where, ReasonTable);
        LoadStrField(reason, QStringLiteral("xtnded_reason_code"), QStringLiteral("xtnded_reason_code"), 0, where,
                     ReasonTable);
    }
}

void TREESTR10vFRD_07_01Unloder::CopyBody(int sourceId, int destinationId)
{
    const QString select = QStringLiteral("select * from pg_status_processing_advice where tranzit_doc_id = :P0");
    const std::unique_ptr<TKVBQuery> source = OpenParamQuery(select, {sourceId});
    // Without a source row no body row is made, but the reasons are still copied below.
    if (!source->IsEmpty()) {
        // The query on the destination supplies the dataset with the table's columns to which the
        // new row is appended.
        const std::unique_ptr<TKVBQuery> body = OpenParamQuery(select, {destinationId});
        body->Append();
        CopyRecord(*body, *source);
        // The key is set after CopyRecord, which would otherwise put the source's id over it, and
        // before Post, which writes the row.
        body->FieldByName(QStringLiteral("tranzit_doc_id")).SetValue(destinationId);
        body->Post();
    }
    CopyTableRows(sourceId, destinationId, ReasonTable, ReasonId);
}

TREESTR10vFRD_11_01Unloder::TREESTR10vFRD_11_01Unloder(const TUnloaderRegistration& registration)
    : TREESTR10vFRD_07_01Unloder(registration)
{
    // The base constructor has already set its own version, so this assignment must stay in the
    // body to replace it. Each later class does the same.
    FVersion = QStringLiteral("FRD_11_01");
}

TREESTR10vFCDR_12_01Unloder::TREESTR10vFCDR_12_01Unloder(const TUnloaderRegistration& registration)
    : TREESTR10vFRD_11_01Unloder(registration)
{
    // the format's own name of this version, not the class's
    FVersion = QStringLiteral("FCDR_2012_01");
}

TREESTR10vFCDR_12_02Unloder::TREESTR10vFCDR_12_02Unloder(const TUnloaderRegistration& registration)
    : TREESTR10vFCDR_12_01Unloder(registration)
{
    FVersion = QStringLiteral("FCDR_12_02");
}

TREESTR10vFCDR_13_01Unloder::TREESTR10vFCDR_13_01Unloder(const TUnloaderRegistration& registration)
    : TREESTR10vFCDR_12_02Unloder(registration)
{
    FVersion = QStringLiteral("FCDR_13_01");
}

TREESTR10vFCDR_17_02Unloder::TREESTR10vFCDR_17_02Unloder(const TUnloaderRegistration& registration)
    : TREESTR10vFCDR_13_01Unloder(registration)
{
    // Last of six chained constructors: the earlier version texts are overwritten in turn, and the
    // object ends up with this one.
    FVersion = QStringLiteral("FCDR_17_02");
}
