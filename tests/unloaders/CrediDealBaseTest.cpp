// What the credit-deal base gives the formats that have lists and coded
// values: sender and receiver, a code with its display name, list items
// found below their container and keyed, and list rows copied under new ids.

#include "CrediDealTestSupport.h"

#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "unloaders/creditdeals/CrediDealUnloader.h"
#include "xml/XMLDocHelper.h"

namespace {

// A format of its own over the participant form's header and buyer limits.
class TProbeUnloader : public TCrediDealUnloader
{
public:
    explicit TProbeUnloader(const TUnloaderRegistration& registration)
        : TCrediDealUnloader(registration, QStringLiteral("rc_credi_form"))
    {
    }
    using TCrediDealUnloader::CrediDisplayName;

    void CopyBody(int sourceId, int destinationId) override
    {
        CopyHeaderRow(sourceId, destinationId, false);
        CopyCrediLists(sourceId, destinationId, {QStringLiteral("rc_buyer_limit")});
    }

protected:
    void SaveBody() override
    {
        SaveCrediHeader();
        SaveSenderReceiver();
        const QString code = GetParamValue(QStringLiteral("select default_type from rc_credi_form where tranzit_doc_id = :P0"),
                                           {FTranzitDocId})
                                 .toString();
        AppendCode(FXMLDoc->Root(), QStringLiteral("default_type"), code, CrediDisplayName(QStringLiteral("default_type"), code));
    }
    void LoadBody() override
    {
        for (const xmlNodePtr item : ListItems(QStringLiteral("limits/buyer_limits"), QStringLiteral("buyer_limit"))) {
            const int id = InsertListRow(QStringLiteral("rc_buyer_limit"), QStringLiteral("CREDIDEAL_ID"), item,
                                         QStringLiteral("buyer_code"), QStringLiteral("person_code"));
            LoadText(item, QStringLiteral("value"), QStringLiteral("value"), 20, ListRowWhere(id),
                     QStringLiteral("rc_buyer_limit"));
        }
    }
};

TUnloaderRegistration ProbeRegistration()
{
    TUnloaderRegistration registration;
    registration.ClassName = QStringLiteral("TProbeUnloader");
    registration.DocType = QStringLiteral("CREDI_PROBE");
    registration.Version = QStringLiteral("1.0");
    registration.OrderDescIds = {323};
    return registration;
}

} // namespace

class CrediDealBaseTest : public CrediDealTest
{
protected:
    TProbeUnloader probe{ProbeRegistration()};

    // A transit version of the participant form; its id.
    int AddForm()
    {
        int version = 0;
        AddTranzit(323, &version);
        return version;
    }

    QString Limits(int version)
    {
        return Bound(QStringLiteral("select string_agg(person_code || ':' || coalesce(value, '-'), ',' order by id) "
                                    "from rc_buyer_limit where tranzit_doc_id = ?"),
                     {version})
            .toString();
    }

    QString ProbeFile(const QString& name, const QString& body)
    {
        return File(name, QStringLiteral("CREDI_PROBE"), QStringLiteral("1.0"), body);
    }
};

// The header with sender and receiver of the transit version, and a code
// with the display name the dictionary has for it.
TEST_F(CrediDealBaseTest, SenderReceiverAndACodeWithItsDisplayName)
{
    int version = 0;
    const int doc = AddLetter(Letter10, version);
    Bound(QStringLiteral("insert into rc_credi_form (tranzit_doc_id, default_type) values (?, 'CNCL')"), {version});
    const QString file = m_dir.file(QStringLiteral("probe.xml"));
    probe.UnloadToFile(doc, file, false);
    EXPECT_EQ(Body(file), QStringLiteral("<CREDI_PROBE><version>1.0</version><header><doc_num>CL-%1</doc_num><doc_date>"
                                         "<date>2024-05-17</date></doc_date></header><sender>MC0001200000</sender>"
                                         "<receiver>NDC000000000</receiver><default_type name=\"Расторжение договора РЕПО\">"
                                         "CNCL</default_type></CREDI_PROBE>")
                          .arg(doc));
    EXPECT_EQ(TProbeUnloader::CrediDisplayName(QStringLiteral("default_type"), QStringLiteral("XXXX")), QString());
    EXPECT_EQ(TProbeUnloader::CrediDisplayName(QStringLiteral("rate_code"), QStringLiteral("CNCL")), QString());
}

// Items are the direct children of their container, itself found one step
// below the other (names without regard to case); each is a row keyed by its
// key element under the next id; a copy has the rows under new ids.
TEST_F(CrediDealBaseTest, ListItemsAreKeyedRowsAndCopiedUnderNewIds)
{
    const int version = AddForm();
    probe.LoadFromFile(ProbeFile(QStringLiteral("list.xml"),
                                 QStringLiteral("<Limits><BUYER_LIMITS>"
                                                "<buyer_limit><buyer_code>B-2</buyer_code><value>20</value></buyer_limit>"
                                                "<group><buyer_limit><buyer_code>NESTED</buyer_code></buyer_limit></group>"
                                                "<buyer_limit><value>10</value><buyer_code>B-1</buyer_code></buyer_limit>"
                                                "<Buyer_Limit><buyer_code>CASE</buyer_code></Buyer_Limit>"
                                                "</BUYER_LIMITS></Limits>")),
                       0, version);
    EXPECT_EQ(Limits(version), QStringLiteral("B-2:20,B-1:10"));

    // a container one step too deep is none
    const int deeper = AddForm();
    probe.LoadFromFile(ProbeFile(QStringLiteral("deep.xml"),
                                 QStringLiteral("<limits><x><buyer_limits><buyer_limit><buyer_code>B-1</buyer_code>"
                                                "</buyer_limit></buyer_limits></x></limits>")),
                       0, deeper);
    EXPECT_EQ(Limits(deeper), QString());
    EXPECT_EQ(Bound(QStringLiteral("select count(*) from rc_credi_form where tranzit_doc_id = ?"), {deeper}).toInt(), 1);

    const int copy = AddForm();
    probe.CopyBody(version, copy);
    EXPECT_EQ(Limits(copy), Limits(version));
    EXPECT_EQ(Bound(QStringLiteral("select count(distinct id) from rc_buyer_limit where tranzit_doc_id in (?, ?)"),
                    {version, copy})
                  .toInt(),
              4);
}

// An item without its key, or with a key longer than its column, stops the
// load; the caller's rollback leaves every table as it was.
TEST_F(CrediDealBaseTest, AnItemWithoutItsKeyIsRefused)
{
    const std::pair<const char*, const char*> cases[] = {
        {"<buyer_limit><value>10</value></buyer_limit>", "Не найден элемент XML buyer_limit/buyer_code"},
        {"<buyer_limit><buyer_code>B-1234567890123</buyer_code></buyer_limit>",
         "Количество символов в поле person_code превышает максимально допустимое значение 12"},
    };
    int n = 0;
    for (const auto& [item, error] : cases) {
        SCOPED_TRACE(item);
        const int version = AddForm();
        const QString file = ProbeFile(QStringLiteral("nokey%1.xml").arg(++n),
                                       QStringLiteral("<limits><buyer_limits><buyer_limit><buyer_code>B-0</buyer_code>"
                                                      "</buyer_limit>%1</buyer_limits></limits>")
                                           .arg(QString::fromUtf8(item)));
        const QString before = TablesDigest({"rc_credi_form", "rc_buyer_limit"});
        db().transaction();
        EXPECT_EQ(ErrorOf([&] { probe.LoadFromFile(file, 0, version); }), QString::fromUtf8(error));
        db().rollback();
        EXPECT_EQ(TablesDigest({"rc_credi_form", "rc_buyer_limit"}), before);
    }
}
