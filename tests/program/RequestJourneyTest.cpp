// The requests for reports 40 and for a report on operations 41 of the sixth
// format through InstallProgram(): the new-order dialog leaves both out, so
// the document is made as the program makes one; opened from the document
// list, it shows "regform" and its page; the kind, the e-mail output form
// with its addresses, the account and the report period are filled, the
// request is checked and saved, signed with the test PKI and sent over the
// exchange folder in a package whose XML keeps to the orders' schema, and
// printed from the list with its kind and addresses.
#include "EmailRequestJourney.h"

#include "core/data/KVBBatchQuery.h"
#include "core/files/ZipUtils.h"
#include "directories/requisites/CustomList.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "pages/orders-operations/requests/Order40BaseView.h"
#include "pages/orders-operations/requests/RequestRadioGroup.h"
#include "pages/orders-operations/requests/RequestRules.h"

#include <QAbstractButton>

#include <ostream>
#include <string>
#include <vector>

namespace {

// One request of the sixth format as the journey fills it.
struct TRequestCase
{
    const char* type;
    int descriptor;
    const char* operationName;
    const char* kindName;
    // Days before today the report period starts; 0 leaves the start empty.
    int startDaysAgo;
    std::vector<const char*> addresses;
    // What is stored: kind, output form, periodicity, securities list,
    // account, the period's start and end as days from today, the addresses.
    const char* stored;
};

const TRequestCase kRequests[] = {
    {"40", 193, "Запрос на получение отчета", "Выписка по счету депо", 0,
     {"reports@member.ru", "back.office@member.ru"}, "1/Y/0/A/MS0000000011/-1/reports@member.ru,back.office@member.ru"},
    {"41", 194, "Запрос на получение отчета об операциях", "Выписка об операциях по счету депо", 30,
     {"operations@member.ru"}, "1/Y/0/A/MS0000000011/-30/-1/operations@member.ru"},
};

void PrintTo(const TRequestCase& c, std::ostream* os)
{
    *os << "order " << c.type;
}

class RequestJourney : public EmailRequestJourney, public ::testing::WithParamInterface<TRequestCase>
{
protected:
    void SetUp() override
    {
        EmailRequestJourney::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // What an installation holds and the chain may lack: the operation
        // with the users' right to it, and the request's kind.
        const TRequestCase& c = GetParam();
        PutInUse(QLatin1String(c.type), QString::fromUtf8(c.operationName));
        Exec(QStringLiteral("insert into o_sec_list (sec_list, description) select 'A', 'Все ценные бумаги' where not "
                            "exists (select from o_sec_list where sec_list = 'A')"));
        Exec(QStringLiteral("insert into o_rep_forms (rep_form, order_type, description) select '1', '%1', '%2' where "
                            "not exists (select from o_rep_forms where rep_form = '1' and order_type = '%1')")
                 .arg(QLatin1String(c.type), QString::fromUtf8(c.kindName)));
    }

    QString Stored(int doc)
    {
        return Column(QStringLiteral("select concat_ws('/', rep_form, \"full\", period, sec_list, depo_acc_c, "
                                     "start_date::date - current_date, end_date::date - current_date, "
                                     "(select string_agg(email_name, ',' order by email_id) from order_emails e where "
                                     "e.doc_id = b.doc_id)) from order40 b where doc_id = %1")
                          .arg(doc));
    }
};

TEST_P(RequestJourney, TheRequestIsFilledCheckedSignedSentAndPrinted)
{
    const TRequestCase& c = GetParam();
    const QString type = QLatin1String(c.type);
    bool offered = true;
    QStringList pages;
    QString pageId;
    QStringList checked;
    QStringList errorLines;
    QStringList addressesRefused;
    QStringList statuses;
    QStringList sent;
    QString packageFault = QStringLiteral("(no package)");
    QString orderXml;
    QString printed;
    const QString kindName =
        Column(QStringLiteral("select description from o_rep_forms where rep_form = '1' and order_type = '%1'").arg(type));
    const int docId = AddOrder(c.descriptor, QStringLiteral("J-") + type);
    Journey([&](TfrmMain& window) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("CRL_UPDATE_MODE"), QStringLiteral("0"));
        ParamStore()->SetPBNS(QStringLiteral("ExchangeMethod"), QStringLiteral("CommFolders"));
        ParamStore()->SetPBNS(QStringLiteral("COMMFOLDERS_EXPORTDIR"), m_exchange.file(QStringLiteral("out")));
        ParamStore()->SetPBNS(QStringLiteral("COMMFOLDERS_IMPORTDIR"), m_exchange.file(QStringLiteral("in")));
        QDir().mkpath(m_exchange.file(QStringLiteral("out")));
        ScopedDialogRunner runner(AnswerJourneyKeyPassword);
        // The new-order dialog does not offer the request.
        {
            JourneyModalScript offer;
            offer.Then([&](QWidget& modal) {
                auto* dialog = dynamic_cast<TfrmNewOrder*>(&modal);
                ASSERT_NE(dialog, nullptr) << modal.metaObject()->className();
                dialog->ed_ORDER_T_ID->SetText(type);
                offered = dialog->ed_ORDER_T_ID->Find();
                dialog->reject();
            });
            Trigger(window, "acCreateNewOrder");
            EXPECT_TRUE(offer.Done());
        }
        OpenInWindow(window, docId, [&](TfrmEditOrder& edit) {
            auto* tabs = edit.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
            ASSERT_NE(tabs, nullptr);
            for (int i = 0; i < tabs->count(); ++i)
                pages << tabs->tabText(i);
            auto* page = ShownPage<TfrmOrder40BaseView>(edit);
            ASSERT_NE(page, nullptr);
            pageId = page->Description().id;
            Type(*page->edREP_FORM, QStringLiteral("1"));
            page->rgFULL->Button(oiEmail)->click();
            QApplication::processEvents();
            page->rgPERIOD->Button(piOnce)->click();
            QApplication::processEvents();
            Type(*page->Control<TDBCodeEdit>(QStringLiteral("edDEPO_ACC_C")), QStringLiteral("MS0000000011"));
            // A single request: the report period before the execution.
            if (c.startDaysAgo)
                TypeLine(*page->Control<QLineEdit>(QStringLiteral("edSTART_DATE")),
                         QDate::currentDate().addDays(-c.startDaysAgo).toString(QStringLiteral("dd.MM.yyyy")));
            TypeLine(*page->Control<QLineEdit>(QStringLiteral("edEND_DATE")),
                     QDate::currentDate().addDays(-1).toString(QStringLiteral("dd.MM.yyyy")));
            addressesRefused = AddAddresses(*page, c.addresses);
            Picture(edit, QStringLiteral("order%1_6-journey-filled.png").arg(type));
            checked = CheckAndSave(edit);
            errorLines = OrderSyntaxChecker().ErrorLines();
        });

        // Input and check finished, the request is signed and sent.
        const int category = ListingCategory(docId);
        ASSERT_TRUE(ShowInList(window, docId, category)) << "category " << category;
        JourneyModalScript script;
        statuses = SignedAndSent(window, docId, script, sent);
        ReadSentOrder(sent, c.descriptor, orderXml, packageFault);

        // Printed from the list.
        ASSERT_TRUE(ShowInList(window, docId, category));
        printed = PreviewedPdf(window, script, QStringLiteral("order%1-journey.pdf").arg(type));
    });
    EXPECT_FALSE(offered);
    EXPECT_EQ(pages.mid(0, 2), (QStringList{QStringLiteral("Рег. форма"), QStringLiteral("Поручение")}))
        << pages.join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(pageId, type + QStringLiteral("_6"));
    EXPECT_TRUE(addressesRefused.isEmpty()) << addressesRefused.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(checked, QStringList{QStringLiteral("Ошибок не обнаружено.")})
        << errorLines.join(QLatin1Char('\n')).toStdString() << "\n" << Texts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(Stored(docId).toStdString(), c.stored);
    EXPECT_EQ(sent.size(), 1) << statuses.join(QLatin1Char(' ')).toStdString() << "\n"
                              << Texts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(packageFault, QString()) << orderXml.toStdString();
    QStringList xmlParts{QStringLiteral("<rep_form>1</rep_form>"), QStringLiteral("<type_form>Y</type_form>"),
                         QStringLiteral("<depo_acc_c>MS0000000011</depo_acc_c>")};
    QStringList printedParts{kindName, QStringLiteral("MS0000000011")};
    for (const char* address : c.addresses) {
        xmlParts << QStringLiteral("<e_mail>%1</e_mail>").arg(QLatin1String(address));
        printedParts << QLatin1String(address);
    }
    for (const QString& part : xmlParts)
        EXPECT_TRUE(orderXml.contains(part)) << part.toStdString() << "\n" << orderXml.toStdString();
    for (const QString& part : printedParts)
        EXPECT_TRUE(printed.contains(part)) << part.toStdString() << "\n" << printed.toStdString();
}

INSTANTIATE_TEST_SUITE_P(SixthFormat, RequestJourney, ::testing::ValuesIn(kRequests),
                         [](const ::testing::TestParamInfo<TRequestCase>& info) {
                             return std::string("Order") + info.param.type;
                         });

} // namespace
