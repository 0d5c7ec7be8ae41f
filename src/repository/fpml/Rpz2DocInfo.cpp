#include "repository/fpml/Rpz2DocInfo.h"

#include "core/settings/ParamStores.h"
#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/files/FileUtils.h"
#include "documents/files/StoredFiles.h"
#include "repository/fpml/XsdCache.h"
#include "xml/GarbageFileList.h"
#include "xml/XMLDocHelper.h"
#include "xml/XPathSelect.h"

#include <QDir>
#include <QFileInfo>

#include <memory>

namespace {


// The product a message type implies when its format names none.
QString ProductOfType(const QString& orderType)
{
    if (orderType == QLatin1String("CM011"))
        return QStringLiteral("kvbext:masterAgreementTermination");
    if (orderType == QLatin1String("CM092"))
        return QStringLiteral("kvbext:transfersAndExecution");
    if (orderType == QLatin1String("CM093"))
        return QStringLiteral("kvbext:executionStatus");
    if (orderType == QLatin1String("CM094"))
        return QStringLiteral("kvbext:markToMarketValuation");
    return {};
}

// The paths of the answered reports, in the order of TAnswerDocAnketaType from adatTransfersAndExecution.
const char* const kAnswerPaths[] = {
    "//originalMessage/kvbext:agreedInformation/kvbext:transfersAndExecution",
    "//originalMessage/kvbext:agreedInformation/kvbext:reportAmendment/kvbext:transfersAndExecution",
    "//originalMessage/kvbext:agreedInformation/kvbext:markToMarketValuation",
    "//originalMessage/kvbext:agreedInformation/kvbext:reportAmendment/kvbext:markToMarketValuation",
};

// Deletes the work file and its signature when it goes out of scope.
class TWorkFile
{
public:
    explicit TWorkFile(const QString& name) : FName(name) {}
    ~TWorkFile()
    {
        DeleteFileSafe(FName);
        // Its signature, in either spelling of the extension.
        const QFileInfo info(FName);
        const QString stem = info.path() + QLatin1Char('/') + info.completeBaseName();
        DeleteFileSafe(stem + QStringLiteral(".SGN"));
        DeleteFileSafe(stem + QStringLiteral(".sgn"));
    }
    TWorkFile(const TWorkFile&) = delete;
    TWorkFile& operator=(const TWorkFile&) = delete;

private:
    QString FName;
};

} // namespace

void SplitRpz2ProductName(TRpz2DocInfo& info)
{
    const qsizetype colon = info.ProductName.indexOf(QLatin1Char(':'));
    const QString prefix = colon < 0 ? QString() : info.ProductName.left(colon);
    info.ProductNodeName = info.ProductName.mid(colon + 1);
    info.ProductNodeNameNS = GetRpz2NamespaceUri(prefix);
    info.ProductNodeTypeNS = info.ProductNodeNameNS;
    info.ProductNodeType = info.ProductNodeName.isEmpty()
                               ? QString()
                               : info.ProductNodeName.left(1).toUpper() + info.ProductNodeName.mid(1);
}

void ReadRpz2DocInfo(int docId, TRpz2DocInfo& info)
{
    // A message under a client questionnaire takes the questionnaire's format.
    std::unique_ptr<TKVBQuery> q = OpenParamQuery(
        QStringLiteral("select r.events_model, r.non_standard_terms, v.out_form, v.xml_template_name, "
                       "pt.code as product_type, v.order_type_id, v.order_desc_id from rpz2_docs r "
                       "join order_descriptors od on od.order_desc_id = r.order_desc_id "
                       "join doc_doc dd on dd.doc2_id = r.doc_id and dd.relation_type = 'RPZA_DOC' "
                       "join rpz2_ankets a on a.doc_id = dd.doc1_id "
                       "join v_doc_version_xml v on v.order_type_id = case when a.anketa_type = 'CM010' "
                       "and r.events_model = 'kvbext:masterAgreementTermination' then 'CM011' else a.anketa_type end "
                       "left join rpz2_product_type pt on pt.id = r.product_type_id "
                       "where r.doc_id = :P0 and od.order_type_id = 'RM005' order by v.doc_version_id desc limit 1"),
        {docId});
    if (q->IsEmpty())
        q = OpenParamQuery(QStringLiteral("select r.events_model, r.non_standard_terms, v.out_form, v.xml_template_name, "
                                          "pt.code as product_type, v.order_type_id, v.order_desc_id from rpz2_docs r "
                                          "join v_doc_version_xml v on v.doc_version_id = r.doc_version_id "
                                          "left join rpz2_product_type pt on pt.id = r.product_type_id "
                                          "where r.doc_id = :P0 limit 1"),
                           {docId});
    const bool found = !q->IsEmpty();
    const auto text = [&](const char* column) {
        return found ? q->FBNS(QString::fromLatin1(column)).trimmed() : QString();
    };
    info.DocId = docId;
    info.OrderDescId = found && !q->FBNIsNull(QStringLiteral("order_desc_id")) ? q->FBNI(QStringLiteral("order_desc_id")) : -1;
    info.OrderType = text("order_type_id");
    info.RootName = text("xml_template_name");
    info.ProductType = text("product_type");
    info.EventModel = text("events_model");
    info.NonStandardTerms = text("non_standard_terms") == QLatin1String("Y");
    info.ProductName = text("out_form");
    if (info.ProductName.isEmpty())
        info.ProductName = info.EventModel;
    if (info.ProductName.isEmpty())
        info.ProductName = ProductOfType(info.OrderType);
    SplitRpz2ProductName(info);
}

TAnswerDocAnketaType GetAnswerDocAnketaType(int docId)
{
    const std::unique_ptr<TKVBQuery> q = OpenParamQuery(
        QStringLiteral("select f.file_id from doc_file df join files f on f.file_id = df.file_id "
                       "where df.doc_id = :P0 and df.relation_type = 'REPOZIT_FILE' and f.file_type = 'RPZT_PRM' "
                       "order by f.file_id limit 1"),
        {docId});
    if (q->IsEmpty())
        return adatAny;
    QString tempDir = ParamStore() ? ParamStore()->GetPBNS(QStringLiteral("TempDir")) : QString();
    if (tempDir.isEmpty())
        tempDir = QDir::tempPath();
    const QString fileName =
        GetUniqueFileName(QDir(tempDir).filePath(QStringLiteral("temprpztfile.xml")));
    const TWorkFile work(fileName);
    SaveStoredFile(q->FBNI(QStringLiteral("file_id")), fileName, true, false);
    TXMLDocHelper doc;
    doc.LoadFromFile(fileName, false);
    if (!doc.Root())
        return adatAny;
    for (int i = 0; i < 4; ++i)
        if (!SelectNodes(doc.Root(), QString::fromLatin1(kAnswerPaths[i])).empty())
            return TAnswerDocAnketaType(adatTransfersAndExecution + i);
    return adatAny;
}
