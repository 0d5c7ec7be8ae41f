// The deponent's W8TX clients fetched page by page into deponent_clients on a
// copy of the chain's database: both pages kept with one request time, the
// person kind by the caller's rule, a client without a W8TX form stored but
// not offered, a failing page leaving the previous list whole, and the dialog
// that offers the clients.
#include "core/MsgDialogs.h"
#include "core/Exceptions.h"
#include "core/data/KvbTable.h"
#include "core/settings/ParamStores.h"
#include "coreui/DialogRunner.h"
#include "exchange/web/DepoClientsFetch.h"
#include "pages/corporate-actions/beneficiary/ChooseDeponentClientDialog.h"
#include "pages/corporate-actions/beneficiary/DeponentClientsRecord.h"
#include "pages/corporate-actions/beneficiary/DeponentClientsRequest.h"

#include "../pages/OrderPageTestSupport.h"

#include <QDialog>
#include <QTemporaryDir>

namespace {

QString Client_DeponentClientsRequestTest(const char* code, const char* kind, const char* w8tx)
{
    QString xml = QStringLiteral("<depoClntDtls><kvbCode>%1</kvbCode><name>Клиент %1</name>").arg(QLatin1String(code));
    if (*kind)
        xml += QStringLiteral("<prsnTp>%1</prsnTp>").arg(QLatin1String(kind));
    if (*w8tx)
        xml += QStringLiteral("<w8txRegDt>%1</w8txRegDt>").arg(QLatin1String(w8tx));
    return xml + QStringLiteral("<cntry>US</cntry></depoClntDtls>");
}

QString Page_DeponentClientsRequestTest(const QString& clients)
{
    return QStringLiteral("<depoClntDtls>") + clients + QStringLiteral("</depoClntDtls>");
}

class DeponentClientsRequestTest : public OrderPageTest
{
protected:
    // The fetch replaces the list in a transaction of its own.
    bool sharesDatabase() const override { return false; }

    void SetUp() override
    {
        OrderPageTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Exec(QStringLiteral("delete from deponent_clients"));
    }

    // The pages answered in turn, the last flagged; a page "throw" fails the call.
    TDepoClientsPage Pages(QStringList pages)
    {
        return [pages](int number, bool& lastPage) {
            lastPage = number >= pages.size();
            const QString page = pages.value(number - 1);
            if (page == QLatin1String("throw"))
                throw Exception(QStringLiteral("Сервис недоступен"));
            return page;
        };
    }

    QString Stored()
    {
        return Scalar(QStringLiteral("select string_agg(code || ':' || coalesce(f_or_p, '-') || ':' || "
                                     "(w8tx_reg_date is not null), ',' order by code) from deponent_clients"))
            .toString();
    }

    RecordingMessageService messages;
    ScopedMessageService messageScope{messages};
};

TEST_F(DeponentClientsRequestTest, BothPagesAreKeptWithOneRequestTimeAndThePersonKindByTheRule)
{
    const QStringList pages = {
        Page_DeponentClientsRequestTest(Client_DeponentClientsRequestTest("C1", "1", "2026-01-10")
                                        + Client_DeponentClientsRequestTest("C2", "2", "")),
        Page_DeponentClientsRequestTest(Client_DeponentClientsRequestTest("C3", "", "2026-02-11")),
    };
    EXPECT_EQ(FetchDepoClients(Pages(pages), TPersonKindRule::LeglElseIndv), 3);
    EXPECT_EQ(Stored(), QStringLiteral("C1:LEGL:true,C2:INDV:false,C3:INDV:true"));
    EXPECT_EQ(Scalar(QStringLiteral("select count(distinct request_date) from deponent_clients")).toInt(), 1);
    EXPECT_TRUE(DeponentClientsRequestedToday());
    EXPECT_FALSE(DeponentClientHasW8TX(QStringLiteral("C2"))) << "stored without a W8TX form";

    // The online clients window keeps its own rule: an unknown kind is none.
    FetchDepoClients(Pages(pages), TPersonKindRule::LeglIndvOrNone);
    EXPECT_EQ(Stored(), QStringLiteral("C1:LEGL:true,C2:INDV:false,C3:-:true"));
}

TEST_F(DeponentClientsRequestTest, AFailingPageLeavesThePreviousListWhole)
{
    FetchDepoClients(Pages({Page_DeponentClientsRequestTest(Client_DeponentClientsRequestTest("OLD", "1", "2026-01-10"))}),
                     TPersonKindRule::LeglElseIndv);
    Exec(QStringLiteral("update deponent_clients set request_date = current_date - 1"));
    const QString first = Page_DeponentClientsRequestTest(Client_DeponentClientsRequestTest("NEW", "1", "2026-01-10"));
    // The service fails, its XML is broken, the database refuses a value (a
    // country longer than the list keeps, refused as the list is rewritten).
    for (const QString& second :
         {QStringLiteral("throw"), QStringLiteral("<depoClntDtls><depoClntDtls>"),
          QStringLiteral("<depoClntDtls><depoClntDtls><kvbCode>LONG</kvbCode><cntry>USAX</cntry></depoClntDtls>"
                         "</depoClntDtls>")}) {
        SCOPED_TRACE(second.toStdString());
        EXPECT_THROW(FetchDepoClients(Pages({first, second}), TPersonKindRule::LeglElseIndv), std::exception);
        EXPECT_EQ(Stored(), QStringLiteral("OLD:LEGL:true"));
        EXPECT_FALSE(DeponentClientsRequestedToday()) << "yesterday's list stands";
    }
}

TEST_F(DeponentClientsRequestTest, ARequestThatCannotReachTheServiceWarnsAndKeepsTheList)
{
    QTemporaryDir dir;
    SetParamStore(std::make_unique<TZELTParamStore>(dir.filePath(QStringLiteral("zelt.ini")), QStringLiteral("Params")));
    ParamStore()->SetPBNS(QStringLiteral("ExchangeMethod"), QStringLiteral("CommFolders"));
    Exec(QStringLiteral("insert into deponent_clients (code, f_or_p, w8tx_reg_date, request_date) values "
                        "('OLD', 'LEGL', timestamp '2026-01-10', now())"));
    RequestDeponentClients();
    SetParamStore(nullptr);
    EXPECT_EQ(messages.Texts(), QStringList{QStringLiteral("Параметр Web-канал должен быть установлен.")});
    EXPECT_EQ(Stored(), QStringLiteral("OLD:LEGL:true"));
}

TEST_F(DeponentClientsRequestTest, TheDialogGivesTheCodeOfTheRowChosenWithOkOnly)
{
    // Cancel, and OK on an empty list, give nothing.
    for (const int answer : {int(QDialog::Rejected), int(QDialog::Accepted)}) {
        ScopedDialogRunner runner([answer](QDialog&) { return answer; });
        EXPECT_EQ(ChooseDeponentClient(), QString());
    }
    Exec(QStringLiteral("insert into deponent_clients (code, short_name, f_or_p, w8tx_reg_date, request_date) values "
                        "('C1', 'Первый', 'LEGL', timestamp '2026-01-10', timestamp '2026-12-15 09:05:07'), "
                        "('C2', 'Второй', 'INDV', timestamp '2026-01-11', timestamp '2026-12-15 09:05:07'), "
                        "('C3', 'Без W8TX', 'INDV', null, timestamp '2026-12-15 09:05:07')"));
    QString caption;
    QStringList offered;
    ScopedDialogRunner runner([&](QDialog& dialog) {
        auto& choose = dynamic_cast<TChooseDeponentClientDlg&>(dialog);
        TKVBQuery& rows = choose.tblDeponentClients();
        for (rows.First(); !rows.Eof(); rows.Next())
            offered << rows.FieldByName(QStringLiteral("code")).AsString().trimmed() + QLatin1Char('/')
                           + rows.FieldByName(QStringLiteral("f_or_p")).AsString();
        rows.Locate(QStringLiteral("code"), QStringLiteral("C1"));
        caption = choose.windowTitle();
        // A picture to look at, when asked for.
        if (const QString folder = qEnvironmentVariable("ZELT_SCREENSHOT_DIR"); !folder.isEmpty()) {
            choose.show();
            QApplication::processEvents();
            choose.grab().save(folder + QStringLiteral("/choose-deponent-client.png"));
        }
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(ChooseDeponentClient(), QStringLiteral("C1"));
    EXPECT_EQ(offered, (QStringList{QStringLiteral("C2/Физ. лицо"), QStringLiteral("C1/Юр. лицо")}));
    EXPECT_EQ(caption, QStringLiteral("Результат запроса клиентов депонента с W8TX из КВБ от 15.12.2026 09:05:07"));
}

} // namespace
