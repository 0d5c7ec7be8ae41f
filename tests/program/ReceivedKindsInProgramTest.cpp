// What the depository sends, received through the program as InstallProgram()
// installs it: the main window's "Получить документы" takes a package of each
// kind from the exchange folder (signed by the depository's key and encrypted
// for the participant's), the package becomes its document, and the main
// window's list shows that document in the category that lists its kind. A
// transit document is answered in the same run with the recipient's receipt.
#include "../import/CoveringLetter.h"
#include "DepositoryPackages.h"
#include "DepositoryReports.h"
#include "KeyProfileSupport.h"
#include "KeyedProgramWalk.h"

#include "core/settings/ParamStores.h"
#include "core/text/CodePages.h"
#include "coreui/DialogRunner.h"

#include <QDialog>
#include <QDir>
#include <QLineEdit>

namespace {

const QString kPassword_ReceivedKindsInProgramTest = QStringLiteral("ключ-1");
const QString kDepositoryKey_ReceivedKindsInProgramTest = QStringLiteral("C=RU, O=Депозитарий, CN=Депозитарий, ключ 1");

using TPackageFiles = TReportFiles;

// An information letter of the depository.
TPackageFiles Letter(const TempDir&)
{
    return {{QStringLiteral("i_letter.htm"),
             UnicodeToAnsi(QStringLiteral("<html><head><meta name=\"KVB_DOCTYPE\" content=\"NEWS\"></head>"
                                          "<body><h1>О сроках</h1></body></html>"))}};
}

// An NFX report in its XML archive.
TPackageFiles XmlReport(const TempDir&)
{
    return {{QStringLiteral("nfx35.zip"),
             ZippedFiles({{QStringLiteral("repxml.xml"),
                            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<report><header><doc_type>NFX35</doc_type>"
                            "<doc_num>I-35</doc_num><doc_date>2026-12-10</doc_date><sender>NDC000000000</sender>"
                            "<receiver>MC0000000000</receiver></header><body><row><account>MS0123456789</account>"
                            "</row></body></report>"}})}};
}

// A report archive of DBF tables: its header table, in the depository's code page.
TPackageFiles DbfReport(const TempDir&)
{
    return {{QStringLiteral("report.zip"),
             ZippedFiles({ReportHeadTable({.form = QStringLiteral("GS101"), .reportId = 9001,
                                           .orderTypeName = QStringLiteral("Перевод ценных бумаг")})})}};
}

// A transit document of another participant under the depository's covering letter.
TPackageFiles TransitDocument(const TempDir&)
{
    return {{QStringLiteral("winf.xml"), TLetter().Xml()}, {QStringLiteral("data.txt"), "body"}};
}

struct TReceivedKind
{
    const char* name;
    TPackageFiles (*files)(const TempDir&);
    // "kind|status" of the document it becomes.
    const char* document;
    // Whether the run answers the package with the recipient's receipt, a
    // covering letter of the state "RECIP_TO_KVB" in a package of its own.
    bool receipt;
};

const TReceivedKind kKinds[] = {
    {"Letter", Letter, "INFOLET|RCVD", false},
    {"XmlReport", XmlReport, "REPORT|RCVD", false},
    {"DbfReport", DbfReport, "REPORT|RCVD", false},
    {"TransitReceipt", TransitDocument, "TRANZIT|RECEIVED", true},
};

class ReceivedKindsInProgram : public KeyedProgramWalk, public ::testing::WithParamInterface<TReceivedKind>
{
protected:
    void SetUp() override
    {
        KeyedProgramWalk::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        MakeExchangeKeyProfile(kPassword_ReceivedKindsInProgramTest);
        // The depository's key its packages are signed with, named by its certificate's subject.
        Exec(QStringLiteral("insert into sig_keys (key_id, person_code) values ('%1', 'KVB000000000')").arg(kDepositoryKey_ReceivedKindsInProgramTest));
        // The kinds the depository's directory updates register, which an
        // installation has: the reports of the transfer orders.
        Exec(QStringLiteral("insert into doc_type_code_reference (doc_type, order_type_id) values ('REPORT', '13/0') "
                            "on conflict do nothing;"
                            "insert into s_users_doc_rights (group_id, doc_type_code_rec_id) select g.group_id, r.rec_id "
                            "from s_groups g, doc_type_code_reference r where g.group_name = 'Все разрешения' "
                            "on conflict do nothing"));
    }

    TempDir m_exchange;
};

TEST_P(ReceivedKindsInProgram, APackageBecomesItsDocumentWhichTheListShows)
{
    const TReceivedKind& kind = GetParam();
    const TempDir work;
    QDir().mkpath(m_exchange.file(QStringLiteral("in")));
    QDir().mkpath(m_exchange.file(QStringLiteral("out")));
    WriteDepositoryPackage(m_exchange.file(QStringLiteral("in/P0001.CRY")), kind.files(work));
    const int before = LastDocId();
    QStringList unexpected;
    ScopedDialogRunner runner([&](QDialog& dialog) {
        if (auto* password = dialog.findChild<QLineEdit*>(QStringLiteral("edPassword"))) {
            password->setText(kPassword_ReceivedKindsInProgramTest);
            return int(QDialog::Accepted);
        }
        unexpected << QString::fromLatin1(dialog.metaObject()->className());
        return int(QDialog::Rejected);
    });
    int received = 0;
    int category = 0;
    bool listed = false;
    Walk([&](TfrmMain& window) {
        ParamStore()->SetPBNS(QStringLiteral("ExchangeMethod"), QStringLiteral("CommFolders"));
        ParamStore()->SetPBNS(QStringLiteral("COMMFOLDERS_EXPORTDIR"), m_exchange.file(QStringLiteral("out")));
        ParamStore()->SetPBNS(QStringLiteral("COMMFOLDERS_IMPORTDIR"), m_exchange.file(QStringLiteral("in")));
        Trigger(window, "acReceiveDocs");
        received = LastDocId() > before ? LastDocId() : 0;
        if (!received)
            return;
        category = ListingCategory(received);
        listed = ShowInList(window, received, category);
    });
    const QString texts = MessageTexts().join(QLatin1Char('/'));
    ASSERT_GT(received, 0) << texts.toStdString();
    EXPECT_EQ(Column(QStringLiteral("select doc_type || '|' || doc_status from documents where doc_id > %1").arg(before))
                  .toStdString(),
              kind.document)
        << texts.toStdString();
    EXPECT_FALSE(texts.contains(QStringLiteral("Неизвестный документ"))) << texts.toStdString();
    EXPECT_GT(category, 0);
    EXPECT_TRUE(listed);
    EXPECT_TRUE(unexpected.isEmpty()) << unexpected.join(QLatin1Char('/')).toStdString();
    EXPECT_TRUE(QDir(m_exchange.file(QStringLiteral("in"))).entryList(QDir::Files).isEmpty());
    QStringList receipts;
    for (const QString& package : QDir(m_exchange.file(QStringLiteral("out"))).entryList(QDir::Files)) {
        const QMap<QString, QByteArray> entries = OpenDepositoryPackage(m_exchange.file(QStringLiteral("out/") + package));
        if (entries.value(QStringLiteral("WINF.XML")).contains("STATE=\"RECIP_TO_KVB\""))
            receipts << package;
    }
    EXPECT_EQ(receipts.size(), kind.receipt ? 1 : 0) << receipts.join(QLatin1Char(',')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(EachKind, ReceivedKindsInProgram, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<TReceivedKind>& info) { return std::string(info.param.name); });

} // namespace
