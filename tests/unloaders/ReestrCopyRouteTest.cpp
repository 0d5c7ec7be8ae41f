// Copying a registrar document: the body goes through the unloader the
// document's file is written by (its format version), not through the last
// one registered for its descriptor, and the base copy gives every detail row
// a new id.

#include "ReestrTestSupport.h"

#include "core/data/ZeltTrans.h"
#include "documents/manager/OrderCopies.h"
#include "documents/ports/UnloaderRegistry.h"
#include "unloaders/DocumentModelPorts.h"
#include "unloaders/registrar/ReestrDeliveryUnloaders.h"

namespace {

// Records which class was asked to copy which transit versions.
class TRecordingCopier : public TCustomDocUnloader
{
public:
    using TCustomDocUnloader::TCustomDocUnloader;
    void CopyBody(int sourceId, int destinationId) override
    {
        Copies << QStringLiteral("%1 %2 -> %3").arg(ClassName()).arg(sourceId).arg(destinationId);
    }
    static QStringList Copies;
};
QStringList TRecordingCopier::Copies;

QVector<TUnloaderRegistration> RecordingRows()
{
    QVector<TUnloaderRegistration> rows = UnloaderRegistrationTable();
    for (TUnloaderRegistration& row : rows)
        row.Factory = MakeUnloader<TRecordingCopier>;
    return rows;
}

// Copies as the version-1.1 instruction does and then fails, as a copy that
// meets a database error after its first rows would.
class TFailingCopier : public TREESTR01v1_1Unloder
{
public:
    using TREESTR01v1_1Unloder::TREESTR01v1_1Unloder;
    void CopyBody(int sourceId, int destinationId) override
    {
        TREESTR01v1_1Unloder::CopyBody(sourceId, destinationId);
        throw Exception(QStringLiteral("copy failed"));
    }
};

} // namespace

class ReestrCopyRouteTest : public ReestrTest
{
protected:
    void TearDown() override
    {
        SetUnloaderRegistry(m_previous);
        ReestrTest::TearDown();
    }

    // The registry port over the registry is the document model's for the test.
    void Install(const TUnloaderCollection& registry)
    {
        m_port = MakeUnloaderRegistryPort(registry);
        IUnloaderRegistry* previous = SetUnloaderRegistry(m_port.get());
        if (!m_installed)
            m_previous = previous;
        m_installed = true;
    }

    // A copy of the transit document as the document manager makes one; its new current version.
    int Copy(int source, int orderDescId)
    {
        const int target = AddDocument(QStringLiteral("TRANZIT"));
        CopyTranzitDoc(source, target,
                       Bound(QStringLiteral("select order_type_id from order_descriptors where order_desc_id = ?"),
                             {orderDescId})
                           .toString()
                           .trimmed(),
                       orderDescId);
        return CurrentVersion(target);
    }

    std::unique_ptr<IUnloaderRegistry> m_port;
    IUnloaderRegistry* m_previous = nullptr;
    bool m_installed = false;
};

TEST_F(ReestrCopyRouteTest, ABodyIsCopiedByTheClassOfItsDocumentsFormatVersion)
{
    const TUnloaderCollection registry(RecordingRows());
    Install(registry);
    const struct
    {
        int orderDescId;
        int docVersionId; // 0: none, the template's version
        const char* className;
    } cases[] = {
        {126, 0, "TREESTR01Unloder"},
        {127, 0, "TREESTR02Unloder"},
        {139, 1, "TREESTR01v1_1Unloder"},
        {139, 26, "TREESTR01vFRD_07_01Unloder"},
        {140, 5, "TREESTR02v1_2Unloder"},
        {411, 124, "TREESTR10vFRD_11_01Unloder"},
        // the template's own version "1.2-" is no unloader's: the descriptor's last registration copies
        {139, 0, "TREESTR01vFCDR_17_02Unloder"},
        {140, 0, "TREESTR02vFCDR_17_02Unloder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.className);
        TRecordingCopier::Copies.clear();
        int version = 0;
        const int source = AddRegistrarDoc(c.orderDescId, c.docVersionId, version);
        const int copied = Copy(source, c.orderDescId);
        EXPECT_EQ(TRecordingCopier::Copies,
                  QStringList{QStringLiteral("%1 %2 -> %3").arg(QLatin1String(c.className)).arg(version).arg(copied)});
        EXPECT_TRUE(UnloaderRegistry().FindByOrderType(c.orderDescId, source));
    }
}

TEST_F(ReestrCopyRouteTest, TheCopyHasTheBodyPersonsDocumentsAndBasedOnRowsUnderNewIds)
{
    Install(UnloaderCollection());
    int version = 0;
    const int source = AddRegistrarDoc(139, 1, version);
    FillInstruction(version);
    const int copied = Copy(source, 139);

    EXPECT_EQ(Details(copied), QStringLiteral("2 persons, 3 documents, 1 based, 0 owners"));
    const QString rows = QStringLiteral(
        "select concat_ws(' / ', (select concat_ws('|', issuer_name, quantity_bcd, deal_amount, add_info) "
        "from pg_InstToDeliver where tranzit_doc_id = :v), "
        "(select string_agg(concat_ws('|', p.person_type, p.person_name, p.firm_or_person, d.doc_type, d.doc_num), ',' "
        "order by p.person_type, d.person_reg_doc_id) from pg_person_dtl_info p left join person_reg_docs d "
        "on d.person_id = p.person_dtl_id where p.tranzit_doc_id = :v), "
        "(select string_agg(concat_ws('|', contract_code, narrative, doc_num, doc_date), ',') from pg_based_info "
        "where tranzit_doc_id = :v))");
    auto of = [&](int id) { return Bound(QString(rows).replace(QLatin1String(":v"), QString::number(id))).toString(); };
    EXPECT_EQ(of(copied), of(version));
    EXPECT_FALSE(of(copied).isEmpty());
    // no id of the source is reused
    EXPECT_EQ(Bound(QStringLiteral("select count(*) from pg_person_dtl_info a join pg_person_dtl_info b "
                                   "on a.person_dtl_id = b.person_dtl_id where a.tranzit_doc_id = ? and b.tranzit_doc_id = ?"),
                    {copied, version})
                  .toInt(),
              0);
    EXPECT_EQ(Bound(QStringLiteral("select count(distinct person_reg_doc_id) from person_reg_docs d "
                                   "join pg_person_dtl_info p on p.person_dtl_id = d.person_id "
                                   "where p.tranzit_doc_id in (?, ?)"),
                    {copied, version})
                  .toInt(),
              6);
    EXPECT_EQ(Bound(QStringLiteral("select count(distinct based_info_id) from pg_based_info where tranzit_doc_id in (?, ?)"),
                    {copied, version})
                  .toInt(),
              2);
}

TEST_F(ReestrCopyRouteTest, AFailingCopyLeavesEveryTableAsItWas)
{
    QVector<TUnloaderRegistration> rows = UnloaderRegistrationTable();
    for (TUnloaderRegistration& row : rows)
        if (row.ClassName == QLatin1String("TREESTR01v1_1Unloder"))
            row.Factory = MakeUnloader<TFailingCopier>;
    const TUnloaderCollection registry(rows);
    Install(registry);
    int version = 0;
    const int source = AddRegistrarDoc(139, 1, version);
    FillInstruction(version);
    const QString before = Written();
    // the document manager copies inside a transaction of the thread
    EXPECT_EQ(ErrorOf([&] { InThreadTransaction([&] { Copy(source, 139); }); }), QStringLiteral("copy failed"));
    EXPECT_EQ(Written(), before);
}
